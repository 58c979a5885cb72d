#include "platform/messagepump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace platform {
namespace {

class TQtMessagePump final : public IMessagePump {
public:
    void ProcessMessages() override {
        if (!QCoreApplication::instance())
            return;
        if (FTimer.isValid() && FTimer.elapsed() < IntervalMs)
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FTimer.start();
    }

private:
    static constexpr qint64 IntervalMs = 10;
    QElapsedTimer FTimer;
};

} // namespace

IMessagePump& ApplicationMessagePump() {
    static TQtMessagePump pump;
    return pump;
}

} // namespace platform
