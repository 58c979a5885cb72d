// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces of the windows' look that the main window and the About box share.
// Every control takes the desktop's font and palette; only the roles below
// change them.

#include <QIcon>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace Varnolt {

// The program icon.
QIcon programIcon();

// A label named name.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = QString());
// The program icon, 32 x 32 device-independent pixels.
QLabel* makeIconLabel(QWidget* parent, const char* name);
// The program name as it is shown: bold, in the palette's link colour.
QLabel* makeAppNameLabel(QWidget* parent);
// A small label: the copyright line, a counter's heading.
void makeSmall(QLabel* label);
// A check box named name, ticked, with its caption and hint.
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text,
                        const QString& hint);
// A push button named name with its caption and hint.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        bool bold = false);

} // namespace Varnolt
