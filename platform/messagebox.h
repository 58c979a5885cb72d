#pragma once

// Modal message boxes. Every box of the program goes through the service
// returned by MessageBoxes(), so tests can answer them from a script.

#include <QString>

#include <cstdint>

namespace platform {

// Boxes are captioned "Warning", "Error", "Information" and "Confirm".
enum class TMsgDlgType { Warning, Error, Information, Confirmation };

// Buttons in their fixed order of appearance, captioned "&Yes", "&No",
// "&OK", "&Cancel", "Abort", "&Retry", "&Ignore", "&All", "&Help".
enum TMsgDlgBtn : std::uint16_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbHelp = 1 << 8,
};
using TMsgDlgButtons = std::uint16_t;

// The answers; mrNone when a box could not be shown.
enum class TModalResult { None, Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help };

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows Text with the type's caption and icon and Buttons. Default is
    // the button that Enter presses; Escape (and closing the box) answers
    // EscapeResult.
    virtual TModalResult MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                    TMsgDlgBtn Default, TModalResult EscapeResult) = 0;
    // The default error box for an error that escaped a command: the text
    // followed by ".", the application title as caption, a stop icon, OK.
    virtual void ShowException(const QString& Text) = 0;
};

IMessageBoxes& MessageBoxes();
// Replaces the service (tests); nullptr restores the real one. Returns the
// replacement that was in place (nullptr for the real one), so that a nested
// replacement can put it back.
IMessageBoxes* SetMessageBoxes(IMessageBoxes* Boxes);

} // namespace platform
