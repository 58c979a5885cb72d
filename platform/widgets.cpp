#include "platform/widgets.h"

#include <QDialog>
#include <QScreen>

namespace platform {

QFont ArialFont(int Pixels, bool Bold) {
    QFont f(QStringLiteral("Arial"));
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(Pixels);
    f.setBold(Bold);
    return f;
}

Qt::WindowFlags DialogFlags() {
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void SetUpDialog(QDialog& Dialog, const char* Name, const QString& Caption, int Width, int Height) {
    Dialog.setObjectName(QString::fromLatin1(Name));
    Dialog.setAttribute(Qt::WA_DeleteOnClose);
    Dialog.setWindowTitle(Caption);
    Dialog.setFont(ArialFont(13));
    Dialog.setFixedSize(Width, Height);
    Dialog.setModal(true);
}

void CenterOnScreen(QWidget& Window) {
    if (QScreen* s = Window.screen())
        Window.move(s->availableGeometry().center() - Window.rect().center());
}

} // namespace platform
