// SPDX-License-Identifier: GPL-3.0-or-later
#include "guard.h"

#include "messageboxes.h"
#include "texts.h"

#include <QString>

#include <exception>
#include <new>

namespace Varnolt {

void runGuarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::bad_alloc&) {
        // Out-of-memory is caught before its base, std::exception, so it shows its own translated
        // text rather than the library's what() string.
        Varnolt::messageBoxes().showError(Varnolt::Texts::tr("Out of memory"));
    } catch (const std::exception& e) {
        Varnolt::messageBoxes().showError(QString::fromUtf8(e.what()));
    }
}

} // namespace Varnolt
