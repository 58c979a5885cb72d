#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace platform {

QString DlgCaption(TMsgDlgType Type) {
    switch (Type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    }
    return {};
}

QString ButtonCaption(TMsgDlgBtn Button) {
    switch (Button) {
    case mbYes:
        return QStringLiteral("&Yes");
    case mbNo:
        return QStringLiteral("&No");
    case mbOK:
        return QStringLiteral("&OK");
    case mbCancel:
        return QStringLiteral("&Cancel");
    case mbAbort:
        return QStringLiteral("Abort");
    case mbRetry:
        return QStringLiteral("&Retry");
    case mbIgnore:
        return QStringLiteral("&Ignore");
    case mbAll:
        return QStringLiteral("&All");
    case mbHelp:
        return QStringLiteral("&Help");
    }
    return {};
}

TModalResult ResultOf(TMsgDlgBtn Button) {
    switch (Button) {
    case mbYes:
        return TModalResult::Yes;
    case mbNo:
        return TModalResult::No;
    case mbOK:
        return TModalResult::OK;
    case mbCancel:
        return TModalResult::Cancel;
    case mbAbort:
        return TModalResult::Abort;
    case mbRetry:
        return TModalResult::Retry;
    case mbIgnore:
        return TModalResult::Ignore;
    case mbAll:
        return TModalResult::All;
    case mbHelp:
        return TModalResult::Help;
    }
    return TModalResult::None;
}

namespace {

QMessageBox::Icon IconOf(TMsgDlgType Type) {
    switch (Type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class TQtMessageBoxes final : public IMessageBoxes {
public:
    TModalResult MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                            TMsgDlgBtn Default, TModalResult EscapeResult) override {
        QMessageBox box(IconOf(Type), DlgCaption(Type), Text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        std::vector<std::pair<QPushButton*, TModalResult>> made;
        QPushButton* escape = nullptr;
        for (std::uint16_t bit = 1; bit <= mbHelp; bit <<= 1) {
            if (!(Buttons & bit))
                continue;
            const auto b = static_cast<TMsgDlgBtn>(bit);
            // A custom button with a text caption: no picture on it, and it
            // keeps the fixed order of the button set.
            auto* button = new QPushButton(ButtonCaption(b));
            box.addButton(button, QMessageBox::ActionRole);
            made.emplace_back(button, ResultOf(b));
            if (b == Default)
                box.setDefaultButton(button);
            if (ResultOf(b) == EscapeResult)
                escape = button;
        }
        if (escape)
            box.setEscapeButton(escape);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const auto& [button, result] : made)
            if (button == clicked)
                return result;
        return EscapeResult;
    }

    void ShowException(const QString& Text) override {
        QString text = Text;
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

void SetMessageBoxes(IMessageBoxes* Boxes) {
    gOverride = Boxes;
}

} // namespace platform
