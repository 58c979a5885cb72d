// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A group box of the windows' controls as a screen reader meets it: only
// the controls shown are in the accessibility tree (a hidden button, an
// option the file type does not offer, a label with nothing to say is not
// announced), and the caption's mnemonic goes to one control of the group
// chosen for it, whatever had the focus there last.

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

// Text with a mnemonic, as a screen reader or a tooltip says it: "&&" is
// "&", and a single "&" goes.
QString withoutMnemonic(const QString& text);
// Text shown as it is in a caption that has a mnemonic of its own.
QString escapeMnemonics(QString text);

} // namespace Varnolt
