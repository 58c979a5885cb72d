// SPDX-License-Identifier: GPL-3.0-or-later
#include "look.h"

#include "programinfo.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// Kept outside the namespace, because Q_INIT_RESOURCE cannot be used inside one.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace Varnolt {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QIcon programIcon() {
    // Resources of a static library must be registered by hand.
    static const bool registered = (initResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/varnolt/varnolt.png"));
}

QLabel* makeIconLabel(QWidget* parent, const char* name) {
    QLabel* l = makeLabel(parent, name);
    // Sharp at every scale factor.
    l->setPixmap(programIcon().pixmap(QSize(32, 32), parent->devicePixelRatioF()));
    l->setFixedSize(32, 32);
    return l;
}

QLabel* makeAppNameLabel(QWidget* parent) {
    QLabel* l = makeLabel(parent, "lblAppName", appName());
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    // The palette's link colour: readable on a light desktop and a dark one.
    l->setForegroundRole(QPalette::Link);
    return l;
}

void makeSmall(QLabel* label) {
    QFont small = label->font();
    // A font set in pixels has no point size, so its pixel size is scaled instead, never below 1:
    // 13 px becomes 117 / 10 = 11 px.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);
    else
        small.setPixelSize(std::max(1, small.pixelSize() * 9 / 10));
    label->setFont(small);
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    // Every box made here starts checked.
    box->setChecked(true);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        bool bold) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // Only a bold request changes the font; otherwise the button keeps the inherited one.
    if (bold) {
        QFont boldFont = button->font();
        boldFont.setBold(true);
        button->setFont(boldFont);
    }
    return button;
}

} // namespace Varnolt
