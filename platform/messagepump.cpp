#include "platform/messagepump.h"

#include <QCoreApplication>

#include <chrono>

namespace platform {

TThrottledPump::TThrottledPump(std::function<void()> BeforeProcessing, int IntervalMs)
    : FBeforeProcessing(std::move(BeforeProcessing)), FIntervalMs(IntervalMs) {}

void TThrottledPump::ProcessMessages() {
    using namespace std::chrono;
    const std::int64_t now =
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    if (FLast >= 0 && now - FLast < FIntervalMs)
        return;
    if (FBeforeProcessing)
        FBeforeProcessing();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    FLast = now;
}

IMessagePump& ApplicationMessagePump() {
    static TThrottledPump pump;
    return pump;
}

} // namespace platform
