// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxes.h"

#include "accessibility.h"
#include "messagebox.h"
#include "texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace Varnolt {

namespace {

// The caption of each icon.
const char* captionOf(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Warning:
        return QT_TRANSLATE_NOOP("Texts", "Warning");
    case QMessageBox::Critical:
        return QT_TRANSLATE_NOOP("Texts", "Error");
    case QMessageBox::Question:
        return QT_TRANSLATE_NOOP("Texts", "Confirm");
    case QMessageBox::Information:
    case QMessageBox::NoIcon:
        break;
    }
    return QT_TRANSLATE_NOOP("Texts", "Information");
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    const char* caption;
};

// In the fixed order in which boxes show them.
const ButtonSpec kButtons[] = {
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("Texts", "&Yes")},
    {QMessageBox::No, QT_TRANSLATE_NOOP("Texts", "&No")},
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("Texts", "&OK")},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("Texts", "&Cancel")},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("Texts", "Abort")},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("Texts", "&Retry")},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("Texts", "&Ignore")},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("Texts", "&All")},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("Texts", "&Skip All")},
    {QMessageBox::Help, QT_TRANSLATE_NOOP("Texts", "&Help")},
};

// A box must fit the screen with its buttons, whatever path it names: a
// line too long to read whole is shown with its middle left out, and the
// whole text is under Show Details, where it scrolls.
void fitText(QMessageBox& box, const QString& text) {
    constexpr qsizetype kMaxLine = 240;
    QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = false;
    for (QString& line : lines) {
        if (line.size() <= kMaxLine)
            continue;
        line = line.left(kMaxLine / 2) + QStringLiteral(" \u2026 ") + line.right(kMaxLine / 2);
        cut = true;
    }
    box.setText(lines.join(QLatin1Char('\n')));
    if (cut)
        box.setDetailedText(text);
}

class QtMessageBoxes final : public MessageBoxes {
public:
    QMessageBox::StandardButton ask(const QString& text, QMessageBox::Icon icon,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton escapeButton) override {
        const QString caption = Varnolt::Texts::tr(captionOf(icon));
        MessageBox box(icon, caption, caption);
        box.setTextFormat(Qt::PlainText);
        fitText(box, text);
        std::vector<std::pair<QPushButton*, QMessageBox::StandardButton>> made;
        for (const ButtonSpec& b : kButtons) {
            if (!buttons.testFlag(b.button))
                continue;
            // A custom button with a text caption: no picture on it, and it
            // keeps the fixed order of the button set (a standard button
            // would be placed by the platform's layout).
            auto* button = new QPushButton(Varnolt::Texts::tr(b.caption));
            box.addButton(button, QMessageBox::ActionRole);
            made.emplace_back(button, b.button);
            if (b.button == defaultButton)
                box.setDefaultButton(button);
            if (b.button == escapeButton)
                box.setEscapeButton(button);
        }
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const auto& [button, result] : made)
            if (button == clicked)
                return result;
        return escapeButton;
    }

    void showError(const QString& text) override {
        QString shown = text;
        if (!shown.endsWith('.'))
            shown += '.';
        MessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                       Varnolt::Texts::tr(captionOf(QMessageBox::Critical)));
        box.setTextFormat(Qt::PlainText);
        fitText(box, shown);
        auto* ok = new QPushButton(Varnolt::Texts::tr("OK"));
        box.addButton(ok, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }
};

MessageBoxes* gOverride = nullptr;

} // namespace

MessageBox::MessageBox(Icon icon, const QString& title, const QString& caption)
    : QMessageBox(icon, title, QString(), NoButton, QApplication::activeWindow()) {
    announceShownChildrenOnly(staticMetaObject, QAccessible::AlertMessage);
    // The picture is named by the kind of message.
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            label->setAccessibleName(caption);
}

MessageBoxes& messageBoxes() {
    static QtMessageBoxes real;
    return gOverride ? *gOverride : real;
}

MessageBoxes* setMessageBoxes(MessageBoxes* boxes) {
    return std::exchange(gOverride, boxes);
}

} // namespace Varnolt
