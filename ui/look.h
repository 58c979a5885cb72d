// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces of the windows' look that the main window and the About box share.

#include <QIcon>
#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace Varnolt {

// The program icon.
QIcon programIcon();

// A label named Name at a fixed place.
QLabel* makeLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                  const QString& Text = QString());
// The program icon, 32 x 32.
QLabel* makeIconLabel(QWidget* Parent, const char* Name, int Left, int Top);
// The program name as it is shown: navy and bold.
QLabel* makeAppNameLabel(QWidget* Parent, int Left, int Top);
// A check box named Name at a fixed place, ticked, with its caption and hint.
QCheckBox* makeCheckBox(QWidget* Parent, const char* Name, int Left, int Top, int Width,
                        const char* Text, const char* Hint);
// A push button named Name at a fixed place, in Arial of Pixels.
QPushButton* makeButton(QWidget* Parent, const char* Name, QRect Geometry, const char* Text,
                        const char* Hint, int Pixels, bool Bold = false);

// Places a counter that shows a number after its Heading: it starts at Left
// and takes the width its number needs. A number too long for the room up to
// Right moves left, up to its heading's text, and failing that is drawn at
// the headings' size, so that every digit shows.
void fitCounter(QLabel* Counter, const QLabel* Heading, int Left, int Right);

} // namespace Varnolt
