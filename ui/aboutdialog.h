// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The About box: the program's name, version, copyright and credits, and a
// few words about it. Created on demand; frees itself when closed.

#include <QDialog>

namespace Varnolt {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString descriptionText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace Varnolt
