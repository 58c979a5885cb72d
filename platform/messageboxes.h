// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Modal message boxes. Every box of the program goes through the service
// returned by messageBoxes(), so tests can answer them from a script.

#include <QString>

#include <cstdint>

namespace Varnolt {

// Boxes are captioned "Warning", "Error", "Information" and "Confirm".
enum class DialogType { Warning, Error, Information, Confirmation };

// Buttons in their fixed order of appearance, captioned "&Yes", "&No",
// "&OK", "&Cancel", "Abort", "&Retry", "&Ignore", "&All", "&Skip All",
// "&Help".
enum DialogButton : std::uint16_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbHelp = 1 << 8,
    mbSkipAll = 1 << 9,
};
using DialogButtons = std::uint16_t;

// The answers; mrNone when a box could not be shown.
enum class ModalResult { None, Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help, SkipAll };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows Text with the type's caption and icon and Buttons. Default is
    // the button that Enter presses; Escape (and closing the box) answers
    // EscapeResult.
    virtual ModalResult ask(const QString& Text, DialogType Type, DialogButtons Buttons,
                            DialogButton Default, ModalResult EscapeResult) = 0;
    // The default error box for an error that escaped a command: the text
    // followed by ".", the application title as caption, a stop icon, OK.
    virtual void showError(const QString& Text) = 0;
};

MessageBoxes& messageBoxes();
// Replaces the service (tests); nullptr restores the real one. Returns the
// replacement that was in place (nullptr for the real one), so that a nested
// replacement can put it back.
MessageBoxes* setMessageBoxes(MessageBoxes* Boxes);

} // namespace Varnolt
