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

// Handles pending events at most once every IntervalMs; BeforeProcessing
// runs first each time, so a caller can bring its windows up to date. When
// that work grows (a long list to refresh), the pause after it grows with
// it, so that it never takes more than a fifth of the time.
class TThrottledPump final : public IMessagePump {
public:
    explicit TThrottledPump(std::function<void()> BeforeProcessing = {}, int IntervalMs = 10);
    void ProcessMessages() override;

private:
    std::function<void()> FBeforeProcessing;
    int FIntervalMs;
    std::int64_t FNext = -1; // earliest next run, microseconds on a steady clock
};

// The application's pump, a TThrottledPump. It handles pending events at most once every few
// milliseconds: a walk that reports a million files would otherwise spend
// most of its time in the event loop. Input that arrives is still handled at
// the first call after it, so a Cancel stops a walk right after a file.
IMessagePump& ApplicationMessagePump();

} // namespace platform
