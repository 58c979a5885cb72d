#include "platform/guard.h"

#include "platform/messagebox.h"

#include <QString>

#include <exception>
#include <new>

namespace platform {

void RunGuarded(const std::function<void()>& Command) {
    try {
        Command();
    } catch (const std::bad_alloc&) {
        platform::MessageBoxes().ShowException(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        platform::MessageBoxes().ShowException(QString::fromUtf8(e.what()));
    }
}

} // namespace platform
