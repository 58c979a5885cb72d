// SPDX-License-Identifier: GPL-3.0-or-later
// The cleanup session without a window: what Build List lists, what Delete
// All deletes and asks, and that nothing outside the listed tree is touched.

#include "core/cleanupsession.h"
#include "core/errors.h"
#include "core/filedeleter.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

using namespace Varnolt;
using testsupport::TempTree;

namespace {

bool Exists(const std::string& Path) {
    struct stat st;
    return lstat(Path.c_str(), &st) == 0;
}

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
    EXPECT_TRUE(Exists(t.path("start/kept.dcu")));
    EXPECT_FALSE(Exists(t.path("start/unit.dcu")));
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
        EXPECT_FALSE(Exists(t.path("outside/sub/1.bak"))) << "deleted before the move";
        EXPECT_TRUE(Exists(t.path("outside/sub/2.bak")));
        EXPECT_TRUE(Exists(t.path("outside/sub/3.bak")));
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
