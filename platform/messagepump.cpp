/*
 * Throttles event handling: ProcessMessages returns at once until IntervalMs has passed since the
 * last event pass, then may run Refresh and handles Qt events.
 */
#include "platform/messagepump.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace platform {

TThrottledPump::TThrottledPump(std::function<void()> Refresh, int IntervalMs)
    : FRefresh(std::move(Refresh)), FIntervalMs(IntervalMs) {}

void TThrottledPump::ProcessMessages() {
    using namespace std::chrono;
    const auto micros = [] {
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const std::int64_t start = micros();
    if (FNextEvents >= 0 && start < FNextEvents)
        return;
    if (FRefresh && start >= FNextRefresh) {
        FRefresh();
        const std::int64_t end = micros();
        // The next refresh waits 40 ms or four times the refresh's own cost, whichever is longer:
        // a refresh taking 20 ms waits 80 ms after it ends.
        FNextRefresh = end + std::max<std::int64_t>(kRefreshMs * 1000, 4 * (end - start));
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    FNextEvents = micros() + std::int64_t(FIntervalMs) * 1000;
}

IMessagePump& ApplicationMessagePump() {
    static TThrottledPump pump;
    return pump;
}

} // namespace platform
