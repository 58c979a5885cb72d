#include "ui/look.h"

#include "platform/widgets.h"

#include <QIcon>
#include <QLabel>

static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace Varnolt {

QLabel* makeLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                  const QString& Text) {
    auto* l = Varnolt::place<QLabel>(Parent, Name, Left, Top, Width, Height);
    l->setText(Text);
    return l;
}

QIcon programIcon() {
    // Resources of a static library must be registered by hand.
    static const bool registered = (InitResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/varnolt/varnolt.png"));
}

QLabel* makeIconLabel(QWidget* Parent, const char* Name, int Left, int Top) {
    QLabel* l = makeLabel(Parent, Name, Left, Top, 32, 32);
    l->setPixmap(programIcon().pixmap(32, 32));
    return l;
}

QLabel* makeAppNameLabel(QWidget* Parent, int Left, int Top) {
    QLabel* l = makeLabel(Parent, "lblAppName", Left, Top, 149, 16);
    l->setFont(Varnolt::arialFont(13, true));
    // Navy on a light desktop; on a dark one navy would not be readable, so
    // a light blue of the same hue stands in for it.
    QPalette named = l->palette();
    const bool dark = named.color(QPalette::Window).lightness() < 128;
    named.setColor(QPalette::WindowText, dark ? QColor(150, 170, 255) : QColor(0, 0, 128));
    l->setPalette(named);
    return l;
}

} // namespace Varnolt
