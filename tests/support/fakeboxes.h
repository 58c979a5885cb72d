#pragma once

// A message-box service that records every box and answers from a script,
// so no test ever waits on a real modal box.

#include "platform/messagebox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

struct TShownBox {
    QString Text;
    platform::TMsgDlgType Type;
    platform::TMsgDlgButtons Buttons;
    bool IsException; // the default error box
};

class TRecordingBoxes : public platform::IMessageBoxes {
public:
    // Installs itself; at its end, what it replaced comes back, so an outer
    // fixture's boxes keep recording after an inner fixture ends.
    TRecordingBoxes() : FPrevious(platform::SetMessageBoxes(this)) {}
    ~TRecordingBoxes() override { platform::SetMessageBoxes(FPrevious); }
    TRecordingBoxes(const TRecordingBoxes&) = delete;
    TRecordingBoxes& operator=(const TRecordingBoxes&) = delete;

    // Answers, in order; when the script runs out, the box's Escape answer.
    std::deque<platform::TModalResult> Script;
    std::vector<TShownBox> Shown;
    // Runs while a box is "open" (for example to look at the list).
    std::function<void(const TShownBox&)> WhileShown;

    platform::TModalResult MessageDlg(const QString& Text, platform::TMsgDlgType Type,
                                      platform::TMsgDlgButtons Buttons, platform::TMsgDlgBtn,
                                      platform::TModalResult EscapeResult) override {
        Shown.push_back({Text, Type, Buttons, false});
        if (WhileShown)
            WhileShown(Shown.back());
        if (Script.empty())
            return EscapeResult;
        const auto r = Script.front();
        Script.pop_front();
        return r;
    }

    void ShowException(const QString& Text) override {
        Shown.push_back({Text, platform::TMsgDlgType::Error, platform::mbOK, true});
    }

    QStringList Texts() const {
        QStringList out;
        for (const auto& b : Shown)
            out << b.Text;
        return out;
    }

private:
    platform::IMessageBoxes* FPrevious;
};

} // namespace testsupport
