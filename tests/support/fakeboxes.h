// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A message-box service that records every box and answers from a script,
// so no test ever waits on a real modal box.

#include "messageboxes.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace TestSupport {

struct ShownBox {
    QString text;
    QMessageBox::Icon type;
    QMessageBox::StandardButtons buttons;
    bool isError; // the default error box
};

class RecordingBoxes : public Varnolt::MessageBoxes {
public:
    // Installs itself; at its end, what it replaced comes back, so an outer
    // fixture's boxes keep recording after an inner fixture ends.
    RecordingBoxes() : m_previous(Varnolt::setMessageBoxes(this)) {}
    ~RecordingBoxes() override { Varnolt::setMessageBoxes(m_previous); }
    RecordingBoxes(const RecordingBoxes&) = delete;
    RecordingBoxes& operator=(const RecordingBoxes&) = delete;

    // Answers, in order; when the script runs out, the box's Escape answer.
    std::deque<QMessageBox::StandardButton> script;
    std::vector<ShownBox> shown;
    // Runs while a box is "open" (for example to look at the list).
    std::function<void(const ShownBox&)> whileShown;

    QMessageBox::StandardButton ask(const QString& text, QMessageBox::Icon type,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton,
                                    QMessageBox::StandardButton escapeResult) override {
        shown.push_back({text, type, buttons, false});
        if (whileShown)
            whileShown(shown.back());
        if (script.empty())
            return escapeResult;
        const auto r = script.front();
        script.pop_front();
        return r;
    }

    void showError(const QString& text) override {
        shown.push_back({text, QMessageBox::Critical, QMessageBox::Ok, true});
        if (whileShown)
            whileShown(shown.back());
    }

    QStringList texts() const {
        QStringList out;
        for (const auto& b : shown)
            out << b.text;
        return out;
    }

private:
    Varnolt::MessageBoxes* m_previous;
};

} // namespace TestSupport
