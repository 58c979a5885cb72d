// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace Varnolt {

// Lets the application handle the input waiting for its windows while a long
// operation runs on the user-interface thread.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    virtual void processMessages() = 0;
    // A new run begins: the next call lets input in whatever the pace.
    virtual void restart() {}
};

// Handles pending events at most once every IntervalMs. Before it does, it
// may run Refresh, so that a caller can bring its windows up to date: at most
// every kRefreshMs, and when that work grows (a long list to refresh) less
// often, so that it never takes more than a fifth of the time. Events
// themselves are handled at the same pace whatever Refresh costs.
class ThrottledPump final : public MessagePump {
public:
    explicit ThrottledPump(std::function<void()> Refresh = {}, int IntervalMs = 10);
    void processMessages() override;
    void restart() override {
        m_nextEvents = -1;
        m_nextRefresh = -1;
    }

    static constexpr std::int64_t kRefreshMs = 40;

private:
    std::function<void()> m_refresh;
    int m_intervalMs;
    // Earliest next runs, microseconds on a steady clock.
    std::int64_t m_nextEvents = -1;
    std::int64_t m_nextRefresh = -1;
};

// The application's pump, a ThrottledPump. It handles pending events at most once every few
// milliseconds: a walk that reports a million files would otherwise spend
// most of its time in the event loop. Input that arrives is still handled at
// the first call after it, so a Cancel stops a walk right after a file.
MessagePump& applicationMessagePump();

} // namespace Varnolt
