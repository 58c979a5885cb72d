// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets.h"

#include <QDialog>
#include <QLayout>
#include <QScreen>

namespace Varnolt {

Qt::WindowFlags dialogFlags() {
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void setUpDialog(QDialog& dialog, const char* name, const QString& caption) {
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.setWindowTitle(caption);
    dialog.setModal(true);
}

void centerOnScreen(QWidget& window) {
    if (QScreen* s = window.screen())
        window.move(s->availableGeometry().center() - window.rect().center());
}

} // namespace Varnolt
