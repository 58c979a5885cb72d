#include "platform/messagepump.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace platform {

TThrottledPump::TThrottledPump(std::function<void()> BeforeProcessing, int IntervalMs)
    : FBeforeProcessing(std::move(BeforeProcessing)), FIntervalMs(IntervalMs) {}

void TThrottledPump::ProcessMessages() {
    using namespace std::chrono;
    const auto micros = [] {
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const std::int64_t start = micros();
    if (FNext >= 0 && start < FNext)
        return;
    if (FBeforeProcessing)
        FBeforeProcessing();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::int64_t end = micros();
    FNext = end + std::max<std::int64_t>(std::int64_t(FIntervalMs) * 1000, 4 * (end - start));
}

IMessagePump& ApplicationMessagePump() {
    static TThrottledPump pump;
    return pump;
}

} // namespace platform
