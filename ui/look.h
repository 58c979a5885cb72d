#pragma once

// Pieces of the windows' look that the main window and the About box share.

#include <QIcon>
#include <QString>

class QLabel;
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

} // namespace Varnolt
