// SPDX-License-Identifier: GPL-3.0-or-later
#include "look.h"

#include "programinfo.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace Varnolt {

QLabel* makeLabel(QWidget* Parent, const char* Name, const QString& Text) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    return l;
}

QIcon programIcon() {
    // Resources of a static library must be registered by hand.
    static const bool registered = (InitResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/varnolt/varnolt.png"));
}

QLabel* makeIconLabel(QWidget* Parent, const char* Name) {
    QLabel* l = makeLabel(Parent, Name);
    // Sharp at every scale factor.
    l->setPixmap(programIcon().pixmap(QSize(32, 32), Parent->devicePixelRatioF()));
    l->setFixedSize(32, 32);
    return l;
}

QLabel* makeAppNameLabel(QWidget* Parent) {
    QLabel* l = makeLabel(Parent, "lblAppName", appName());
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    // The palette's link colour: readable on a light desktop and a dark one.
    l->setForegroundRole(QPalette::Link);
    return l;
}

void makeSmall(QLabel* Label) {
    QFont small = Label->font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);
    else
        small.setPixelSize(std::max(1, small.pixelSize() * 9 / 10));
    Label->setFont(small);
}

QCheckBox* makeCheckBox(QWidget* Parent, const char* Name, const QString& Text,
                        const QString& Hint) {
    auto* box = new QCheckBox(Text, Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->setToolTip(Hint);
    box->setChecked(true);
    return box;
}

QPushButton* makeButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint,
                        bool Bold) {
    auto* button = new QPushButton(Text, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setToolTip(Hint);
    if (Bold) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
    }
    return button;
}

} // namespace Varnolt
