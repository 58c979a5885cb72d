/*
 * Implements the message-box service on QMessageBox. Tables map each dialog type to a caption and
 * icon, and each button bit to a caption and result. MessageDlg builds a modal box with one custom
 * push button per requested bit, in kButtons' order, and marks the default and escape buttons. It
 * then runs the box and maps the clicked button back to its result. ShowException shows a critical
 * box with a single OK. MessageBoxes() returns the override installed by SetMessageBoxes, or else
 * one Qt-backed instance built on first use.
 */
#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace platform {

namespace {

struct TBoxType {
    const char* Caption;
    QMessageBox::Icon Icon;
};

// Indexed by TMsgDlgType.
const TBoxType kBoxTypes[] = {
    {"Warning", QMessageBox::Warning},
    {"Error", QMessageBox::Critical},
    {"Information", QMessageBox::Information},
    {"Confirm", QMessageBox::Question},
};

struct TButton {
    TMsgDlgBtn Bit;
    const char* Caption;
    TModalResult Result;
};

// In the fixed order in which boxes show them.
const TButton kButtons[] = {
    {mbYes, "&Yes", TModalResult::Yes},
    {mbNo, "&No", TModalResult::No},
    {mbOK, "&OK", TModalResult::OK},
    {mbCancel, "&Cancel", TModalResult::Cancel},
    {mbAbort, "Abort", TModalResult::Abort},
    {mbRetry, "&Retry", TModalResult::Retry},
    {mbIgnore, "&Ignore", TModalResult::Ignore},
    {mbAll, "&All", TModalResult::All},
    {mbHelp, "&Help", TModalResult::Help},
};

class TQtMessageBoxes final : public IMessageBoxes {
public:
    TModalResult MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            TMsgDlgBtn Default, TModalResult EscapeResult) override {
        // Type indexes kBoxTypes directly, so the enum's values must match the table's order:
        // Warning, Error, Information, Confirm.
        const TBoxType& type = kBoxTypes[static_cast<int>(Type)];
        QMessageBox box(type.Icon, QString::fromLatin1(type.Caption), Text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        std::vector<std::pair<QPushButton*, TModalResult>> made;
        QPushButton* escape = nullptr;
        for (const TButton& b : kButtons) {
            if (!(Buttons & b.Bit))
                continue;
            // A custom button with a text caption: no picture on it, and it
            // keeps the fixed order of the button set.
            auto* button = new QPushButton(QString::fromLatin1(b.Caption));
            // The box takes ownership of the button, so the new push button is deleted along with
            // the box.
            box.addButton(button, QMessageBox::ActionRole);
            made.emplace_back(button, b.Result);
            if (b.Bit == Default)
                box.setDefaultButton(button);
            if (b.Result == EscapeResult)
                escape = button;
        }
        if (escape)
            box.setEscapeButton(escape);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const auto& [button, result] : made)
            if (button == clicked)
                return result;
        // Closing the box without clicking a button answers EscapeResult, even when no button
        // carried that result.
        return EscapeResult;
    }

    void ShowException(const QString& Text) override {
        QString text = Text;
        // A period is added only when missing, so "Disk full." is shown unchanged.
        if (!text.endsWith('.'))
            text += '.';
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text,
                        QMessageBox::NoButton, QApplication::activeWindow());
        auto* ok = new QPushButton(QStringLiteral("OK"));
        box.addButton(ok, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }
};

IMessageBoxes* gOverride = nullptr;

} // namespace

IMessageBoxes& MessageBoxes() {
    static TQtMessageBoxes real;
    return gOverride ? *gOverride : real;
}

IMessageBoxes* SetMessageBoxes(IMessageBoxes* Boxes) {
    // Returns the previous override so that a nested replacement can put it back.
    return std::exchange(gOverride, Boxes);
}

} // namespace platform
