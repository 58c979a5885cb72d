#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Lets the application handle the input waiting for its windows while a long
// operation runs on the user-interface thread.
class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    virtual void ProcessMessages() = 0;
};

// Handles pending events at most once every IntervalMs. Before it does, it
// may run Refresh, so that a caller can bring its windows up to date: at most
// every kRefreshMs, and when that work grows (a long list to refresh) less
// often, so that it never takes more than a fifth of the time. Events
// themselves are handled at the same pace whatever Refresh costs.
class TThrottledPump final : public IMessagePump {
public:
    explicit TThrottledPump(std::function<void()> Refresh = {}, int IntervalMs = 10);
    void ProcessMessages() override;

    static constexpr std::int64_t kRefreshMs = 40;

private:
    std::function<void()> FRefresh;
    int FIntervalMs;
    // Earliest next runs, microseconds on a steady clock.
    std::int64_t FNextEvents = -1;
    std::int64_t FNextRefresh = -1;
};

// The application's pump, a TThrottledPump. It handles pending events at most once every few
// milliseconds: a walk that reports a million files would otherwise spend
// most of its time in the event loop. Input that arrives is still handled at
// the first call after it, so a Cancel stops a walk right after a file.
IMessagePump& ApplicationMessagePump();

} // namespace platform
