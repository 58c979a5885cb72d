// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A message box as screen readers meet it: its text, its picture named by
// the kind of message, its buttons; its details are announced only once
// they are shown.

#include <QMessageBox>

namespace Varnolt {

class MessageBox final : public QMessageBox {
    Q_OBJECT
public:
    // caption names the kind of message ("Error", "Confirm", ...).
    MessageBox(Icon icon, const QString& title, const QString& caption);
};

} // namespace Varnolt
