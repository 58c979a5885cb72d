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
    // A window not shown yet has its size only once its layout has run: a
    // dialog centred before that would be centred as a default-sized box.
    if (QLayout* layout = window.layout())
        layout->activate();
    if (QScreen* s = window.screen())
        window.move(s->availableGeometry().center() - window.rect().center());
}

} // namespace Varnolt
