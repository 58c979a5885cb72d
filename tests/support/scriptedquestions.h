// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Delete All's questions answered from a script, recording what was asked,
// for tests of the cleanup session without a window.

#include "deletion/filedeleter.h"
#include "list/cleanupsession.h"
#include "list/runwording.h"
#include "qtprint.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class ScriptedQuestions : public Varnolt::DeletionQuestions {
public:
    bool all = true;
    Answer each = Answer::Yes;
    AfterFailure afterFailure = AfterFailure::GoOn;
    // Runs before a per-file question is answered, with its path.
    std::function<void(const QByteArray&)> beforeAnswer;
    // "all <text>", "inform <text>", "file <path>", "failed <path>: <reason>",
    // "changed <text>", "most <text>"
    QStringList asked;
    // How grave each confirmation said the deletion was, in order.
    std::vector<Gravity> gravities;

    bool confirmAll(const QString& text, Gravity gravity) override {
        asked << "all " + text;
        gravities.push_back(gravity);
        return all;
    }
    void inform(const QString& text) override { asked << "inform " + text; }
    Answer confirmFile(const QByteArray& path, const QString&, Gravity gravity) override {
        asked << "file " + QString::fromUtf8(path);
        gravities.push_back(gravity);
        if (beforeAnswer)
            beforeAnswer(path);
        return each;
    }
    AfterFailure failed(const QByteArray& path, std::error_code error, const QString&) override {
        asked << "failed " + QString::fromUtf8(path) + ": " +
                     QString::fromStdString(Varnolt::deleteFailureReason(error));
        return afterFailure;
    }
    void folderChanged(const QString& text) override { asked << "changed " + text; }
    // The brake's second question.
    bool most = true;
    bool confirmMost(const QString& text, Gravity gravity) override {
        asked << "most " + text;
        gravities.push_back(gravity);
        return most;
    }
};

// The overall question's last line, for a list built with filters.
inline QString filtersLine(const Varnolt::ListFilters& filters = Varnolt::ListFilters()) {
    return "\nFilters: " + Varnolt::filtersText(filters);
}

inline Varnolt::SearchRequest search(const std::string& dir, const QStringList& masks,
                                     bool subdirs = true) {
    Varnolt::SearchRequest r;
    r.startDir = QByteArray::fromStdString(dir);
    r.masks = masks;
    r.filters.includeSubdirs = subdirs;
    return r;
}

inline Varnolt::DeleteOptions deleteOptions(bool confirmEach, bool matchUnits = true,
                                            bool toTrash = false, bool unattended = false) {
    Varnolt::DeleteOptions o;
    o.confirmEach = confirmEach;
    o.matchUnits = matchUnits;
    o.toTrash = toTrash;
    o.unattended = unattended;
    return o;
}

} // namespace TestSupport
