// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Modal message boxes. Every box of the program goes through the service
// returned by messageBoxes(), so tests can answer them from a script.

#include <QMessageBox>
#include <QString>

namespace Varnolt {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows text with buttons, captioned by its icon: "Warning" (Warning),
    // "Error" (Critical), "Information" (Information) and "Confirm"
    // (Question). buttons keep a fixed order and captions: "&Yes", "&No",
    // "&OK", "&Cancel", "Abort", "&Retry", "&Ignore", "&All" (YesToAll),
    // "&Skip All" (NoToAll), "&Help". defaultButton is the one Enter
    // presses; Escape (and closing the box) answers escapeButton. NoButton
    // when the box could not be shown.
    virtual QMessageBox::StandardButton ask(const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            QMessageBox::StandardButton escapeButton) = 0;
    // The default error box for an error that escaped a command: the text
    // followed by ".", the application title as caption, a stop icon, OK.
    virtual void showError(const QString& text) = 0;
};

MessageBoxes& messageBoxes();
// Replaces the service (tests); nullptr restores the real one. Returns the
// replacement that was in place (nullptr for the real one), so that a nested
// replacement can put it back.
MessageBoxes* setMessageBoxes(MessageBoxes* boxes);

} // namespace Varnolt
