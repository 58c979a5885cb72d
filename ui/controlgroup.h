// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A group box of the windows' controls: screen readers are told only about
// the controls it shows (accessibility.h), and the caption's mnemonic goes
// to one control of the group chosen for it, whatever had the focus there
// last.

#include <QGroupBox>
#include <QPointer>

namespace Varnolt {

class ControlGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit ControlGroup(QWidget* parent = nullptr);
    explicit ControlGroup(const QString& title, QWidget* parent = nullptr);

    // The control the caption's mnemonic gives the focus to.
    void setMnemonicTarget(QWidget* target) { m_target = target; }
    // What the controls need, whatever the caption: a caption that names a
    // folder is shortened to the group's width by its window, and must never
    // widen the window.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_target;
};

} // namespace Varnolt
