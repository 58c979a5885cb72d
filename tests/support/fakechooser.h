// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file dialog that records every question and answers from a script, so
// no test ever waits on a real one.

#include "filechooser.h"

#include <QString>

#include <deque>
#include <vector>

namespace TestSupport {

struct SaveQuestion {
    QString caption, suggested, filter;
};

class RecordingChooser : public Varnolt::FileChooser {
public:
    // Installs itself; at its end, what it replaced comes back.
    RecordingChooser() : m_previous(Varnolt::setFileChooser(this)) {}
    ~RecordingChooser() override { Varnolt::setFileChooser(m_previous); }
    RecordingChooser(const RecordingChooser&) = delete;
    RecordingChooser& operator=(const RecordingChooser&) = delete;

    // Answers, in order; when the script runs out, the suggested file (as
    // Save pressed at once would give).
    std::deque<QString> script;
    std::vector<SaveQuestion> asked;

    QString saveFile(const QString& caption, const QString& suggested,
                     const QString& filter) override {
        asked.push_back({caption, suggested, filter});
        if (script.empty())
            return suggested;
        QString answer = script.front();
        script.pop_front();
        return answer;
    }

private:
    Varnolt::FileChooser* m_previous;
};

} // namespace TestSupport
