// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pieces every window is built from: the face, a control at a fixed
// place, the dialogs' set-up, centring.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

class QDialog;

namespace Varnolt {

// The windows' face at a size in pixels. Where Arial itself is missing,
// fontconfig stands a metric-compatible face (Liberation Sans) in for it,
// so captions keep their widths.
QFont arialFont(int Pixels, bool Bold = false);

// A control named Name at a fixed place in its parent.
template <typename W>
W* place(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
    auto* w = new W(Parent);
    w->setObjectName(QString::fromLatin1(Name));
    w->setGeometry(Left, Top, Width, Height);
    return w;
}

// Window flags of a dialog: a fixed border with a system menu and a close
// box, no minimise or maximise box.
Qt::WindowFlags dialogFlags();

// A modal dialog of a fixed client size in the windows' face that releases
// itself when it closes.
void setUpDialog(QDialog& Dialog, const char* Name, const QString& Caption, int Width, int Height);

void centerOnScreen(QWidget& Window);

} // namespace Varnolt
