// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pieces every window is built from: the dialogs' set-up and centring.

#include <QString>
#include <QWidget>

class QDialog;

namespace Varnolt {

// Window flags of a dialog: a border with a system menu and a close box, no
// minimise or maximise box.
Qt::WindowFlags dialogFlags();

// A modal dialog named name that releases itself when it closes; its size
// is what its layout needs.
void setUpDialog(QDialog& dialog, const char* name, const QString& caption);

// Puts window's centre on the centre of its screen's free area, at the size
// its layout gives it.
void centerOnScreen(QWidget& window);

} // namespace Varnolt
