// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look.h"

#include "core/programinfo.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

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
    QLabel* l = makeLabel(Parent, "lblAppName", Left, Top, 149, 16, appName());
    l->setFont(Varnolt::arialFont(13, true));
    // Navy on a light desktop; on a dark one navy would not be readable, so
    // a light blue of the same hue stands in for it.
    QPalette named = l->palette();
    const bool dark = named.color(QPalette::Window).lightness() < 128;
    named.setColor(QPalette::WindowText, dark ? QColor(150, 170, 255) : QColor(0, 0, 128));
    l->setPalette(named);
    return l;
}

QCheckBox* makeCheckBox(QWidget* Parent, const char* Name, int Left, int Top, int Width,
                        const char* Text, const char* Hint) {
    auto* box = place<QCheckBox>(Parent, Name, Left, Top, Width, 17);
    box->setText(QString::fromUtf8(Text));
    box->setToolTip(QString::fromUtf8(Hint));
    box->setChecked(true);
    // The captions must fit the classic sizes: a tight gap after the box.
    box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
    return box;
}

QPushButton* makeButton(QWidget* Parent, const char* Name, QRect Geometry, const char* Text,
                        const char* Hint, int Pixels, bool Bold) {
    auto* button = place<QPushButton>(Parent, Name, Geometry.x(), Geometry.y(), Geometry.width(),
                                      Geometry.height());
    button->setText(QString::fromUtf8(Text));
    button->setToolTip(QString::fromUtf8(Hint));
    button->setFont(arialFont(Pixels, Bold));
    return button;
}

void fitCounter(QLabel* Counter, const QLabel* Heading, int Left, int Right) {
    const int minLeft =
        Heading->x() + Heading->fontMetrics().horizontalAdvance(Heading->text()) + 3;
    for (const int pixels : {13, 12}) {
        const QFont font = arialFont(pixels);
        const int width = std::max(31, QFontMetrics(font).horizontalAdvance(Counter->text()) + 2);
        const int x = std::min(Left, Right - width);
        if (x >= minLeft || pixels == 12) {
            Counter->setFont(font);
            Counter->setGeometry(std::max(x, minLeft), Counter->y(), width, Counter->height());
            return;
        }
    }
}

} // namespace Varnolt
