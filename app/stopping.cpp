// SPDX-License-Identifier: GPL-3.0-or-later
#include "stopping.h"

#include "printdialog.h"

#include <QApplication>
#include <QTimer>

namespace Varnolt {

void closeWindowsForStop() {
    // A print dialog refuses to close while it prints and asks the user to
    // press Cancel; nobody may be there to press it, and the first window
    // that refuses would keep the rest open. The run is cancelled as Cancel
    // cancels it instead; the job then ends with the pages so far and the
    // dialog closes itself. Until then the windows wait.
    bool printing = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<PrintDialog*>(top); dialog && dialog->isPrinting()) {
            dialog->closeOrCancel();
            printing = true;
        }
    }
    if (printing) {
        QTimer::singleShot(10, qApp, closeWindowsForStop);
        return;
    }
    QApplication::closeAllWindows();
}

} // namespace Varnolt
