// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets.h"

#include <QDialog>
#include <QScreen>

namespace Varnolt {

QFont arialFont(int Pixels, bool Bold) {
    QFont f(QStringLiteral("Arial"));
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(Pixels);
    f.setBold(Bold);
    return f;
}

Qt::WindowFlags dialogFlags() {
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void setUpDialog(QDialog& Dialog, const char* Name, const QString& Caption, int Width, int Height) {
    Dialog.setObjectName(QString::fromLatin1(Name));
    Dialog.setAttribute(Qt::WA_DeleteOnClose);
    Dialog.setWindowTitle(Caption);
    Dialog.setFont(arialFont(13));
    Dialog.setFixedSize(Width, Height);
    Dialog.setModal(true);
}

void centerOnScreen(QWidget& Window) {
    if (QScreen* s = Window.screen())
        Window.move(s->availableGeometry().center() - Window.rect().center());
}

} // namespace Varnolt
