// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxes.h"

#include "texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace Varnolt {

namespace {

struct BoxType {
    const char* Caption;
    QMessageBox::Icon Icon;
};

// Indexed by DialogType.
const BoxType kBoxTypes[] = {
    {QT_TRANSLATE_NOOP("Texts", "Warning"), QMessageBox::Warning},
    {QT_TRANSLATE_NOOP("Texts", "Error"), QMessageBox::Critical},
    {QT_TRANSLATE_NOOP("Texts", "Information"), QMessageBox::Information},
    {QT_TRANSLATE_NOOP("Texts", "Confirm"), QMessageBox::Question},
};

struct ButtonSpec {
    DialogButton Bit;
    const char* Caption;
    ModalResult Result;
};

// In the fixed order in which boxes show them.
const ButtonSpec kButtons[] = {
    {mbYes, QT_TRANSLATE_NOOP("Texts", "&Yes"), ModalResult::Yes},
    {mbNo, QT_TRANSLATE_NOOP("Texts", "&No"), ModalResult::No},
    {mbOK, QT_TRANSLATE_NOOP("Texts", "&OK"), ModalResult::OK},
    {mbCancel, QT_TRANSLATE_NOOP("Texts", "&Cancel"), ModalResult::Cancel},
    {mbAbort, QT_TRANSLATE_NOOP("Texts", "Abort"), ModalResult::Abort},
    {mbRetry, QT_TRANSLATE_NOOP("Texts", "&Retry"), ModalResult::Retry},
    {mbIgnore, QT_TRANSLATE_NOOP("Texts", "&Ignore"), ModalResult::Ignore},
    {mbAll, QT_TRANSLATE_NOOP("Texts", "&All"), ModalResult::All},
    {mbSkipAll, QT_TRANSLATE_NOOP("Texts", "&Skip All"), ModalResult::SkipAll},
    {mbHelp, QT_TRANSLATE_NOOP("Texts", "&Help"), ModalResult::Help},
};

// A box must fit the screen with its buttons, whatever path it names: a
// line too long to read whole is shown with its middle left out, and the
// whole text is under Show Details, where it scrolls.
void fitText(QMessageBox& Box, const QString& Text) {
    constexpr qsizetype kMaxLine = 240;
    QStringList lines = Text.split(QLatin1Char('\n'));
    bool cut = false;
    for (QString& line : lines) {
        if (line.size() <= kMaxLine)
            continue;
        line = line.left(kMaxLine / 2) + QStringLiteral(" \u2026 ") + line.right(kMaxLine / 2);
        cut = true;
    }
    Box.setText(lines.join(QLatin1Char('\n')));
    if (cut)
        Box.setDetailedText(Text);
}

class QtMessageBoxes final : public MessageBoxes {
public:
    ModalResult ask(const QString& Text, DialogType Type, DialogButtons Buttons,
                    DialogButton Default, ModalResult EscapeResult) override {
        const BoxType& type = kBoxTypes[static_cast<int>(Type)];
        QMessageBox box(type.Icon, Varnolt::Texts::tr(type.Caption), QString(),
                        QMessageBox::NoButton, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        fitText(box, Text);
        std::vector<std::pair<QPushButton*, ModalResult>> made;
        QPushButton* escape = nullptr;
        for (const ButtonSpec& b : kButtons) {
            if (!(Buttons & b.Bit))
                continue;
            // A custom button with a text caption: no picture on it, and it
            // keeps the fixed order of the button set.
            auto* button = new QPushButton(Varnolt::Texts::tr(b.Caption));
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
        return EscapeResult;
    }

    void showError(const QString& Text) override {
        QString text = Text;
        if (!text.endsWith('.'))
            text += '.';
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString(),
                        QMessageBox::NoButton, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        fitText(box, text);
        auto* ok = new QPushButton(Varnolt::Texts::tr("OK"));
        box.addButton(ok, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }
};

MessageBoxes* gOverride = nullptr;

} // namespace

MessageBoxes& messageBoxes() {
    static QtMessageBoxes real;
    return gOverride ? *gOverride : real;
}

MessageBoxes* setMessageBoxes(MessageBoxes* Boxes) {
    return std::exchange(gOverride, Boxes);
}

} // namespace Varnolt
