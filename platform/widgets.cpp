// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets.h"

#include <QDialog>
#include <QLayout>
#include <QScreen>

namespace Varnolt {

Qt::WindowFlags dialogFlags() {
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void setUpDialog(QDialog& Dialog, const char* Name, const QString& Caption) {
    Dialog.setObjectName(QString::fromLatin1(Name));
    Dialog.setAttribute(Qt::WA_DeleteOnClose);
    Dialog.setWindowTitle(Caption);
    Dialog.setModal(true);
}

void centerOnScreen(QWidget& Window) {
    if (QScreen* s = Window.screen())
        Window.move(s->availableGeometry().center() - Window.rect().center());
}

} // namespace Varnolt
