// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Delete All's questions answered from a script, recording what was asked,
// for tests of the cleanup session without a window.

#include "deletion/filedeleter.h"
#include "list/cleanupsession.h"

#include <QStringList>

#include <functional>
#include <string>

namespace testsupport {

class ScriptedQuestions : public Varnolt::DeletionQuestions {
public:
    bool all = true;
    Answer each = Answer::Yes;
    AfterFailure afterFailure = AfterFailure::GoOn;
    // Runs before a per-file question is answered, with its path.
    std::function<void(const QByteArray&)> beforeAnswer;
    // "all <text>", "inform <text>", "file <path>", "failed <path>: <reason>",
    // "changed <text>"
    QStringList asked;

    bool confirmAll(const QString& Text) override {
        asked << "all " + Text;
        return all;
    }
    void inform(const QString& Text) override { asked << "inform " + Text; }
    Answer confirmFile(const QByteArray& Path, const QString&) override {
        asked << "file " + QString::fromUtf8(Path);
        if (beforeAnswer)
            beforeAnswer(Path);
        return each;
    }
    AfterFailure failed(const QByteArray& Path, std::error_code Error, const QString&) override {
        asked << "failed " + QString::fromUtf8(Path) + ": " +
                     QString::fromStdString(Varnolt::deleteFailureReason(Error));
        return afterFailure;
    }
    void folderChanged(const QString& Text) override { asked << "changed " + Text; }
};

inline Varnolt::SearchRequest search(const std::string& Dir, const QStringList& Masks,
                                     bool Subdirs = true) {
    Varnolt::SearchRequest r;
    r.startDir = QByteArray::fromStdString(Dir);
    r.masks = Masks;
    r.includeSubdirs = Subdirs;
    return r;
}

inline Varnolt::DeleteOptions deleteOptions(bool ConfirmEach, bool MatchUnits = true,
                                            bool ToTrash = false, bool Unattended = false) {
    Varnolt::DeleteOptions o;
    o.confirmEach = ConfirmEach;
    o.matchUnits = MatchUnits;
    o.toTrash = ToTrash;
    o.unattended = Unattended;
    return o;
}

} // namespace testsupport
