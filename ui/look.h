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

// A label named Name.
QLabel* makeLabel(QWidget* Parent, const char* Name, const QString& Text = QString());
// The program icon, 32 x 32 device-independent pixels.
QLabel* makeIconLabel(QWidget* Parent, const char* Name);
// The program name as it is shown: bold, in the palette's link colour.
QLabel* makeAppNameLabel(QWidget* Parent);
// A small label: the copyright line, a counter's heading.
void makeSmall(QLabel* Label);
// A check box named Name, ticked, with its caption and hint.
QCheckBox* makeCheckBox(QWidget* Parent, const char* Name, const QString& Text,
                        const QString& Hint);
// A push button named Name with its caption and hint.
QPushButton* makeButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint,
                        bool Bold = false);

} // namespace Varnolt
