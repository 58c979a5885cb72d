// SPDX-License-Identifier: GPL-3.0-or-later
// The cleanup session without a window: what Build List lists, what Delete
// All deletes and asks, and that nothing outside the listed tree is touched.

#include "core/cleanupsession.h"
#include "core/errors.h"
#include "core/filedeleter.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <vector>

using testsupport::exists;
using namespace Varnolt;
using testsupport::TempTree;

namespace {

// Answers from a script and records what it was asked.
class ScriptedQuestions : public DeletionQuestions {
public:
    bool all = true;
    Answer each = Answer::Yes;
    bool goOnAfterFailure = true;
    std::function<void(const QByteArray&)> beforeAnswer;
    QStringList asked;

    bool confirmAll(int Files, const std::function<std::int64_t()>& Bytes) override {
        asked << QStringLiteral("all %1 files, %2 bytes").arg(Files).arg(Bytes());
        return all;
    }
    Answer confirmFile(const QByteArray& Path, std::int64_t) override {
        asked << "file " + QString::fromUtf8(Path);
        if (beforeAnswer)
            beforeAnswer(Path);
        return each;
    }
    bool continueAfterFailure(const QByteArray& Path, std::error_code Error) override {
        asked << "failed " + QString::fromUtf8(Path) + ": " +
                     QString::fromStdString(deleteFailureReason(Error));
        return goOnAfterFailure;
    }
    void folderChanged(const QByteArray& StartDir) override {
        asked << "changed " + QString::fromUtf8(StartDir);
    }
};

QStringList Listed(const CleanupSession& S) {
    QStringList out;
    for (int i = 0; i < S.results().count(); ++i)
        out << QString::fromUtf8(S.results().path(i));
    return out;
}

TEST(CleanupSession, BuildsTheListAndCountsTheWalks) {
    TempTree t;
    t.file("start/a.dcu");
    t.file("start/B.~pas");
    t.file("start/sub/c.dcu");
    t.file("start/readme.txt");
    CleanupSession session;
    EXPECT_FALSE(
        session.buildList(QByteArray::fromStdString(t.path("start")), {"*.dcu", "*.~*"}, true));
    EXPECT_EQ(session.totalDirs(), 4) << "each mask walks the tree";
    EXPECT_EQ(session.filesFound(), 3);
    const QString start = QString::fromStdString(t.path("start"));
    EXPECT_EQ(Listed(session),
              (QStringList{start + "/a.dcu", start + "/B.~pas", start + "/sub/c.dcu"}));
    EXPECT_EQ(session.buildList(QByteArray::fromStdString(t.path("missing")), {"*.dcu"}, true),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(session.filesListed(), 0);
}

TEST(CleanupSession, DeleteAllSummarisesWhatItDid) {
    TempTree t;
    t.file("start/a.bak", "12345");
    t.file("start/b.bak", "123");
    t.file("start/ro.bak");
    t.setMode("start/ro.bak", 0444);
    t.file("start/unit.dcu", "1");
    t.file("start/kept.dcu", "1");
    t.file("start/UNIT.pas");
    CleanupSession session;
    ASSERT_FALSE(
        session.buildList(QByteArray::fromStdString(t.path("start")), {"*.bak", "*.dcu"}, true));
    ScriptedQuestions questions;
    const DeleteSummary summary = session.deleteAll({false, true}, questions);
    EXPECT_EQ(summary.deleted, 3);
    EXPECT_EQ(summary.keptWithoutSource, 1);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.bytesFreed, 5 + 3 + 1);
    EXPECT_EQ(questions.asked,
              (QStringList{"all 5 files, 11 bytes",
                           "failed " + QString::fromStdString(t.path("start/ro.bak")) +
                               ": It is marked read-only."}));
    EXPECT_TRUE(exists(t.path("start/kept.dcu")));
    EXPECT_FALSE(exists(t.path("start/unit.dcu")));
}

// An unattended run (a script's) deletes on several threads: it must delete,
// keep, fail and report exactly as a run on one thread does, in the same
// order, and go on after every failure.
TEST(CleanupSession, AnUnattendedRunDoesWhatAnAttendedRunDoes) {
    struct Case {
        const char* name;
        std::vector<std::string> files, readOnly;
    };
    std::vector<std::string> many, manyReadOnly;
    for (int d = 0; d < 8; ++d)
        for (int f = 0; f < 6; ++f) {
            const std::string dir = "d" + std::to_string(d) + "/";
            many.push_back(dir + "f" + std::to_string(f) + ".bak");
            if ((d * 6 + f) % 7 == 3)
                manyReadOnly.push_back(many.back());
        }
    many.insert(many.end(), {"d3/unit.dcu", "d3/UNIT.PAS", "d5/lone.dcu"});
    // Units right beside their sources, with the sources listed too: any
    // split of the list between threads falls between some unit and its
    // source for one of these lengths.
    const auto pairs = [](int Filler) {
        std::vector<std::string> files;
        for (int f = 0; f < Filler; ++f)
            files.push_back("a/f" + std::to_string(f) + ".bak");
        for (int p = 0; p < 15; ++p) {
            files.push_back("p" + std::to_string(p + 10) + "/x.dcu");
            files.push_back("p" + std::to_string(p + 10) + "/x.pas");
        }
        return files;
    };
    const std::vector<Case> cases = {
        {"first and last fail", {"a.bak", "b.bak", "c.bak", "z.bak"}, {"a.bak", "z.bak"}},
        {"every one fails", {"a.bak", "b.bak"}, {"a.bak", "b.bak"}},
        {"one file", {"a.bak"}, {}},
        {"many directories", many, manyReadOnly},
        {"units and sources listed, no filler", pairs(0), {}},
        {"units and sources listed, one filler", pairs(1), {}},
        {"units and sources listed, two fillers", pairs(2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteSummary summaries[2];
        QStringList asked[2], listed[2];
        for (const bool unattended : {false, true}) {
            TempTree t;
            for (const std::string& f : c.files)
                t.file("start/" + f, f);
            for (const std::string& f : c.readOnly)
                t.setMode("start/" + f, 0444);
            CleanupSession session;
            const QByteArray start = QByteArray::fromStdString(t.path("start"));
            ASSERT_FALSE(session.buildList(start, {"*.bak", "*.dcu", "*.pas"}, true));
            ScriptedQuestions questions;
            questions.goOnAfterFailure = !unattended; // unattended, nobody can stop it
            summaries[unattended] = session.deleteAll({false, true, false, unattended}, questions);
            asked[unattended] = questions.asked.replaceInStrings(start, "START");
            listed[unattended] = Listed(session).replaceInStrings(start, "START");
            for (const std::string& f : c.files) {
                const bool stays =
                    std::count(c.readOnly.begin(), c.readOnly.end(), f) > 0 || f == "d5/lone.dcu";
                EXPECT_EQ(exists(t.path("start/" + f)), stays) << f;
            }
        }
        EXPECT_EQ(summaries[1].deleted, summaries[0].deleted);
        EXPECT_EQ(summaries[1].keptWithoutSource, summaries[0].keptWithoutSource);
        EXPECT_EQ(summaries[1].failed, static_cast<int>(c.readOnly.size()));
        EXPECT_EQ(summaries[1].failed, summaries[0].failed);
        EXPECT_EQ(summaries[1].bytesFreed, summaries[0].bytesFreed);
        EXPECT_EQ(asked[1], asked[0]);
        EXPECT_EQ(listed[1], listed[0]);
    }
}

// Between two files of one directory, the directory moves out of the tree
// and a new one takes its name: the file that moved away is never deleted.
TEST(CleanupSession, ADirectoryMovedOutDuringTheRunIsNeverActedIn) {
    for (const bool confirmEach : {true, false}) {
        SCOPED_TRACE(confirmEach ? "confirming each file" : "confirming once");
        TempTree t;
        t.file("start/sub/1.bak");
        t.file("start/sub/2.bak");
        t.file("start/sub/3.bak");
        t.dir("outside");
        CleanupSession session;
        ASSERT_FALSE(
            session.buildList(QByteArray::fromStdString(t.path("start")), {"*.bak"}, true));
        ScriptedQuestions questions;
        bool moved = false;
        const auto move = [&] {
            if (moved)
                return;
            moved = true;
            ASSERT_EQ(rename(t.path("start/sub").c_str(), t.path("outside/sub").c_str()), 0);
            t.link("start/sub", t.path("outside/sub"));
        };
        // After the first file: while its question is open, or while the run
        // lets input in.
        class MovingPump : public MessagePump {
        public:
            std::function<void()> onCall;
            void processMessages() override { onCall(); }
        } pump;
        int calls = 0;
        pump.onCall = [&] {
            if (++calls == 1)
                move();
        };
        session.setMessagePump(&pump);
        questions.beforeAnswer = [&](const QByteArray& Path) {
            if (Path.endsWith("2.bak"))
                move();
        };
        session.deleteAll({confirmEach, true}, questions);
        EXPECT_TRUE(moved);
        EXPECT_FALSE(exists(t.path("outside/sub/1.bak"))) << "deleted before the move";
        EXPECT_TRUE(exists(t.path("outside/sub/2.bak")));
        EXPECT_TRUE(exists(t.path("outside/sub/3.bak")));
        EXPECT_EQ(session.filesListed(), 2) << "refused entries stay listed";
    }
}

TEST(CleanupSession, CancelStopsADeletionAfterTheCurrentFile) {
    TempTree t;
    for (int i = 0; i < 10; ++i)
        t.file("start/f" + std::to_string(i) + ".bak");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(QByteArray::fromStdString(t.path("start")), {"*.bak"}, true));
    class CancellingPump : public MessagePump {
    public:
        CleanupSession* session = nullptr;
        void processMessages() override {
            if (session->isDeleting())
                session->cancel();
        }
    } pump;
    pump.session = &session;
    session.setMessagePump(&pump);
    ScriptedQuestions questions;
    const DeleteSummary summary = session.deleteAll({false, true}, questions);
    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(session.filesListed(), 9);
}

TEST(CleanupSession, TheCurrentEntryAfterRemoval) {
    const struct {
        int Remembered, Left;
        std::optional<int> Row;
    } rows[] = {{3, 2, 1}, {1, 4, 1}, {2, 1, std::nullopt}, {0, 0, std::nullopt}, {-1, 3, -1}};
    for (const auto& row : rows)
        EXPECT_EQ(currentRowAfterRemoval(row.Remembered, row.Left), row.Row)
            << row.Remembered << " of " << row.Left;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
