// SPDX-License-Identifier: GPL-3.0-or-later
// The cleanup session without a window: what Build List lists, what Delete
// All deletes and asks, and that nothing outside the listed tree is touched.

#include "deletion/filedeleter.h"
#include "errors.h"
#include "list/cleanupsession.h"
#include "support/foundentries.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <vector>

using TestSupport::exists;
using namespace Varnolt;
using TestSupport::TempTree;

using TestSupport::deleteOptions;
using TestSupport::ScriptedQuestions;
using TestSupport::search;

namespace {

// Runs the event loop until the session's run on its own thread has ended.
void waitIdle(CleanupSession& s) {
    QEventLoop loop;
    QObject::connect(&s, &CleanupSession::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (s.isBusy())
        loop.exec();
}

QStringList texts(const std::vector<std::string>& strings) {
    QStringList out;
    for (const std::string& s : strings)
        out << QString::fromStdString(s);
    return out;
}

QStringList listedPaths(const CleanupSession& s) {
    QStringList out;
    for (int i = 0; i < s.results().count(); ++i)
        out << QString::fromUtf8(s.results().path(i));
    return out;
}

TEST(CleanupSession, BuildsTheListAndCountsTheWalks) {
    TempTree t;
    t.file("start/a.dcu");
    t.file("start/B.~pas");
    t.file("start/sub/c.dcu");
    t.file("start/readme.txt");
    CleanupSession session;
    EXPECT_FALSE(session.buildList(search(t.path("start"), {"*.dcu", "*.~*"})));
    EXPECT_EQ(session.totalDirs(), 2) << "one walk for all masks: each directory once";
    EXPECT_EQ(session.filesFound(), 3);
    const QString start = QString::fromStdString(t.path("start"));
    EXPECT_EQ(listedPaths(session),
              (QStringList{start + "/a.dcu", start + "/B.~pas", start + "/sub/c.dcu"}));
    EXPECT_EQ(session.buildList(search(t.path("missing"), {"*.dcu"})),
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
    ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak", "*.dcu"})));
    ScriptedQuestions questions;
    const DeleteSummary summary = session.deleteAll(deleteOptions(false), questions);
    EXPECT_EQ(summary.deleted, 3);
    EXPECT_EQ(summary.keptWithoutSource, 1);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.bytesFreed, 5 + 3 + 1);
    EXPECT_EQ(questions.asked,
              (QStringList{"all Are you sure you want to delete files in the list permanently?\n"
                           "5 files, 11 bytes, found in " +
                               QString::fromStdString(t.path("start")) + TestSupport::filtersLine(),
                           "failed " + QString::fromStdString(t.path("start/ro.bak")) +
                               ": It is marked read-only."}));
    EXPECT_TRUE(exists(t.path("start/kept.dcu")));
    EXPECT_FALSE(exists(t.path("start/unit.dcu")));
}

// A list of directories listed whole: the question counts folders and the
// files in them; a directory swapped since Build List is refused, one with
// a read-only file inside fails naming that file and keeps what is left,
// attended or not.
TEST(CleanupSession, DirectoriesListedWholeAreDeletedOnlyAsTheyWereFound) {
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "attended");
        TempTree t;
        t.file("start/a/__pycache__/x.pyc", "12345");
        t.file("start/a/__pycache__/sub/y.pyc", "12");
        t.file("start/b/__pycache__/ro.pyc", "1");
        t.setMode("start/b/__pycache__/ro.pyc", 0444);
        t.file("start/c/__pycache__/z.pyc", "1234");
        t.file("start/c/keep.py");
        CleanupSession session;
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"__pycache__/"})));
        ASSERT_EQ(session.filesListed(), 3);
        // After the list was built, c's cache is swapped for another one.
        ASSERT_EQ(rename(t.path("start/c/__pycache__").c_str(), t.path("c.old").c_str()), 0);
        t.file("start/c/__pycache__/new.pyc");
        ScriptedQuestions questions;
        DeleteOptions options = deleteOptions(false, false, false, unattended);
        const DeleteSummary summary = session.deleteAll(options, questions);
        const QString start = QString::fromStdString(t.path("start"));
        EXPECT_EQ(
            questions.asked,
            (QStringList{"all Are you sure you want to delete files in the list "
                         "permanently?\n3 folders with 4 files, 12 bytes, found in " +
                             start + TestSupport::filtersLine(),
                         "failed " + start + "/b/__pycache__/ro.pyc: It is marked read-only.",
                         "failed " + start +
                             "/c/__pycache__/: It is not the folder that was listed any more."}));
        EXPECT_EQ(summary.deleted, 1);
        EXPECT_EQ(summary.failed, 2);
        EXPECT_EQ(summary.bytesFreed, 5 + 2);
        EXPECT_FALSE(exists(t.path("start/a/__pycache__")));
        EXPECT_TRUE(exists(t.path("start/b/__pycache__/ro.pyc")));
        EXPECT_TRUE(exists(t.path("start/c/__pycache__/new.pyc")));
        EXPECT_TRUE(exists(t.path("start/c/keep.py")));
        EXPECT_EQ(listedPaths(session),
                  (QStringList{start + "/b/__pycache__/", start + "/c/__pycache__/"}))
            << "what failed stays listed";
    }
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
    const auto pairs = [](int filler) {
        std::vector<std::string> files;
        files.reserve(static_cast<size_t>(filler) + 30);
        for (int f = 0; f < filler; ++f)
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
            ASSERT_FALSE(
                session.buildList(search(start.toStdString(), {"*.bak", "*.dcu", "*.pas"})));
            ScriptedQuestions questions;
            // Unattended, nobody can stop it.
            questions.afterFailure = unattended ? ScriptedQuestions::AfterFailure::Stop
                                                : ScriptedQuestions::AfterFailure::GoOn;
            summaries[unattended] =
                session.deleteAll(deleteOptions(false, true, false, unattended), questions);
            asked[unattended] = questions.asked.replaceInStrings(start, "START");
            listed[unattended] = listedPaths(session).replaceInStrings(start, "START");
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

// Confirmed as a whole, files are removed on several lanes. Whatever the
// answer after a failure, or a Cancel part way, the list keeps exactly the
// files still there and the summary counts exactly those gone; Stop stops
// with one question.
TEST(CleanupSession, AfterAFailureTheListAndTheCountsAreWhatIsGone) {
    using After = ScriptedQuestions::AfterFailure;
    struct Case {
        const char* name;
        After answer;
        int questions; // -1: as many as came before the Cancel
        bool cancel;
    };
    const Case cases[] = {{"go on", After::GoOn, 5, false},
                          {"skip all", After::SkipAll, 1, false},
                          {"stop", After::Stop, 1, false},
                          {"cancelled", After::GoOn, -1, true}};
    const std::set<std::string> readOnly = {"d1/f10.bak", "d3/f50.bak", "d5/f99.bak", "d6/f0.bak",
                                            "d7/f42.bak"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        std::vector<std::string> files;
        for (int d = 0; d < 8; ++d)
            for (int f = 0; f < 100; ++f)
                files.push_back("d" + std::to_string(d) + "/f" + std::to_string(f) + ".bak");
        for (const std::string& f : files)
            t.file("start/" + f, "x");
        for (const std::string& f : readOnly)
            t.setMode("start/" + f, 0444);
        CleanupSession session;
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
        ScriptedQuestions questions;
        questions.afterFailure = c.answer;
        if (c.cancel)
            session.setStepHook([&] {
                if (session.deletedSoFar() >= 300)
                    session.cancel();
            });
        const DeleteSummary summary = session.deleteAll(deleteOptions(false), questions);
        if (c.questions >= 0) {
            EXPECT_EQ(questions.asked.filter(QRegularExpression("^failed ")).size(), c.questions);
        }
        QStringList there;
        for (const std::string& f : files)
            if (exists(t.path("start/" + f)))
                there << QString::fromStdString(t.path("start/" + f));
        QStringList listed = listedPaths(session);
        listed.sort();
        there.sort();
        EXPECT_EQ(listed, there);
        EXPECT_EQ(summary.deleted, static_cast<int>(files.size()) - there.size());
        EXPECT_EQ(summary.bytesFreed, summary.deleted);
        for (const std::string& f : readOnly)
            EXPECT_TRUE(exists(t.path("start/" + f))) << f;
        if (c.answer == After::Stop || c.cancel) {
            EXPECT_GT(there.size(), 100) << "the run stopped part way";
        } else {
            EXPECT_EQ(there.size(), 5);
            EXPECT_EQ(summary.failed, 5);
        }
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
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
        ScriptedQuestions questions;
        bool moved = false;
        const auto move = [&] {
            if (moved)
                return;
            moved = true;
            ASSERT_EQ(rename(t.path("start/sub").c_str(), t.path("outside/sub").c_str()), 0);
            t.link("start/sub", t.path("outside/sub"));
        };
        // After the first file: while its question is open, or between two
        // steps of the run.
        session.setStepHook(move);
        questions.beforeAnswer = [&](const QByteArray& path) {
            if (path.endsWith("2.bak"))
                move();
        };
        session.deleteAll(deleteOptions(confirmEach), questions);
        EXPECT_TRUE(moved);
        EXPECT_FALSE(exists(t.path("outside/sub/1.bak"))) << "deleted before the move";
        EXPECT_TRUE(exists(t.path("outside/sub/2.bak")));
        EXPECT_TRUE(exists(t.path("outside/sub/3.bak")));
        EXPECT_EQ(session.filesListed(), 2) << "refused entries stay listed";
    }
}

TEST(CleanupSession, CancelStopsADeletionAfterTheCurrentFile) {
    // Cancel, and a stop asked for from outside (a termination signal).
    for (const bool fromOutside : {false, true}) {
        SCOPED_TRACE(fromOutside ? "from outside" : "Cancel");
        TempTree t;
        for (int i = 0; i < 10; ++i)
            t.file("start/f" + std::to_string(i) + ".bak");
        CleanupSession session;
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
        std::atomic<bool> stop{false};
        session.setStepHook([&] {
            if (fromOutside)
                stop = true;
            else
                session.cancel();
        });
        ScriptedQuestions questions;
        DeleteOptions options = deleteOptions(false);
        options.stopRequested = &stop;
        const DeleteSummary summary = session.deleteAll(options, questions);
        EXPECT_EQ(summary.deleted, 1);
        EXPECT_TRUE(summary.cancelled);
        EXPECT_EQ(session.filesListed(), 9);
    }
}

// Delete All visits exactly the entries its question counted: found entries
// still on their way into the list (a search's last ones), and entries that
// arrive while it runs, are never deleted.
TEST(CleanupSession, DeleteAllDeletesOnlyWhatItsQuestionCounted) {
    for (const bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread ? "on a thread of its own" : "on the caller's thread");
        TempTree t;
        for (int i = 0; i < 5; ++i)
            t.file("start/listed" + std::to_string(i) + ".bak");
        CleanupSession session;
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
        t.file("start/queued.bak");
        t.file("start/late.bak");
        TestSupport::addFound(session.results(), t.path("start/queued.bak"), t.path("start/"));
        bool added = false;
        session.setStepHook([&] {
            if (!std::exchange(added, true))
                TestSupport::addFound(session.results(), t.path("start/late.bak"),
                                      t.path("start/"));
        });
        ScriptedQuestions questions;
        if (ownThread) {
            session.startDeleteAll(deleteOptions(false), questions);
            waitIdle(session);
        } else {
            session.deleteAll(deleteOptions(false), questions);
        }
        ASSERT_EQ(questions.asked.size(), 1);
        EXPECT_TRUE(questions.asked[0].contains("\n5 files, 5 bytes,"))
            << questions.asked[0].toStdString();
        EXPECT_EQ(session.lastSummary().deleted, 5);
        EXPECT_TRUE(exists(t.path("start/queued.bak")));
        EXPECT_TRUE(exists(t.path("start/late.bak")));
        session.results().flush();
        EXPECT_EQ(listedPaths(session),
                  (QStringList{QString::fromStdString(t.path("start/late.bak")),
                               QString::fromStdString(t.path("start/queued.bak"))}));
    }
}

// Delete Selected deletes the chosen rows' entries, those and no others:
// every other row stays on disk and in the list, whatever order the list is
// in when they are chosen and whatever it does while the run goes on (a
// sort, new entries that move the rows). Its question counts the chosen
// rows alone, and asks about them in the list's order.
TEST(CleanupSession, DeleteSelectedDeletesExactlyTheChosenRows) {
    // Listed in path order: a.bak b.bak c.bak p/__pycache__/ sub/d.bak sub/e.bak
    const std::pair<const char*, const char*> files[] = {{"a.bak", "12345"},
                                                         {"b.bak", "1"},
                                                         {"c.bak", "123"},
                                                         {"sub/d.bak", "1234"},
                                                         {"sub/e.bak", "12"},
                                                         {"p/__pycache__/x.pyc", "123456"},
                                                         {"p/__pycache__/y.pyc", "1234567"}};
    const std::vector<std::string> entries = {"a.bak",          "b.bak",     "c.bak",
                                              "p/__pycache__/", "sub/d.bak", "sub/e.bak"};
    // What happens at the second question asked file by file.
    enum class During { Nothing, Sort, Grow, Cancel };
    struct Case {
        const char* name;
        int sortColumn; // the list's order when the rows are chosen
        std::vector<int> rows;
        bool confirmEach;
        During during;
        // The entries deleted; the files asked about, in order (file by
        // file), else the overall question's count.
        std::vector<std::string> deleted, asked;
        const char* counted;
    };
    using Model = ResultListModel;
    const Case cases[] = {
        {"one row",
         Model::kPathOrder,
         {2},
         false,
         During::Nothing,
         {"c.bak"},
         {},
         "1 file, 3 bytes"},
        {"rows apart",
         Model::kPathOrder,
         {5, 0, 2},
         false,
         During::Nothing,
         {"a.bak", "c.bak", "sub/e.bak"},
         {},
         "3 files, 10 bytes"},
        {"a folder listed whole",
         Model::kPathOrder,
         {3, 1},
         false,
         During::Nothing,
         {"b.bak", "p/__pycache__/"},
         {},
         "1 file and 1 folder with 2 files, 14 bytes"},
        // By size, largest first: p/__pycache__/ a.bak sub/d.bak c.bak ...
        {"chosen in a list sorted by size",
         Model::SizeColumn,
         {3, 0},
         true,
         During::Nothing,
         {"p/__pycache__/", "c.bak"},
         {"p/__pycache__/", "c.bak"},
         nullptr},
        {"the list sorted while it runs",
         Model::kPathOrder,
         {0, 2, 5},
         true,
         During::Sort,
         {"a.bak", "c.bak", "sub/e.bak"},
         {"a.bak", "c.bak", "sub/e.bak"},
         nullptr},
        {"entries join the list while it runs",
         Model::kPathOrder,
         {1, 4},
         true,
         During::Grow,
         {"b.bak", "sub/d.bak"},
         {"b.bak", "sub/d.bak"},
         nullptr},
        {"cancelled part way",
         Model::kPathOrder,
         {0, 2, 5},
         true,
         During::Cancel,
         {"a.bak"},
         {"a.bak", "c.bak"},
         nullptr},
    };
    for (const bool ownThread : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (ownThread ? ", on a thread of its own" : ", on the caller's thread"));
            TempTree t;
            for (const auto& [name, text] : files)
                t.file(std::string("start/") + name, text);
            CleanupSession session;
            ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak", "__pycache__/"})));
            const QString start = QString::fromStdString(t.path("start/"));
            ASSERT_EQ(listedPaths(session).replaceInStrings(start, ""), texts(entries));
            if (c.sortColumn != Model::kPathOrder)
                session.results().sort(c.sortColumn, Qt::DescendingOrder);
            ScriptedQuestions questions;
            int asked = 0;
            QStringList expectedList = texts(entries);
            questions.beforeAnswer = [&](const QByteArray&) {
                if (++asked != 2)
                    return;
                switch (c.during) {
                case During::Nothing:
                    break;
                case During::Sort:
                    session.results().sort(Model::NameColumn, Qt::DescendingOrder);
                    break;
                case During::Grow:
                    // Lands among the rows still to go, and moves them.
                    t.file("start/late.bak");
                    TestSupport::addFound(session.results(), t.path("start/late.bak"),
                                          t.path("start/"));
                    session.results().flush();
                    expectedList << "late.bak";
                    break;
                case During::Cancel:
                    questions.each = ScriptedQuestions::Answer::Cancel;
                    break;
                }
            };
            const DeleteOptions options = deleteOptions(c.confirmEach);
            if (ownThread) {
                session.startDeleteSelected(c.rows, options, questions);
                ASSERT_TRUE(session.isDeleting());
                EXPECT_EQ(session.deletionTotal(), static_cast<int>(c.rows.size()));
                waitIdle(session);
            } else {
                session.deleteSelected(c.rows, options, questions);
            }
            QStringList expectedAsked;
            if (c.counted)
                expectedAsked << "all Are you sure you want to delete the selected files "
                                 "permanently?\n" +
                                     QString(c.counted) + ", found in " + start.chopped(1) +
                                     TestSupport::filtersLine();
            for (const std::string& entry : c.asked)
                expectedAsked << "file " + start + QString::fromStdString(entry);
            EXPECT_EQ(questions.asked, expectedAsked);
            for (const std::string& entry : c.deleted)
                expectedList.removeOne(QString::fromStdString(entry));
            for (const std::string& entry : entries)
                EXPECT_EQ(exists(t.path("start/" + entry)),
                          std::count(c.deleted.begin(), c.deleted.end(), entry) == 0)
                    << entry;
            QStringList listed = listedPaths(session).replaceInStrings(start, "");
            listed.sort();
            expectedList.sort();
            EXPECT_EQ(listed, expectedList) << "every row not deleted stays";
            EXPECT_EQ(session.lastSummary().deleted, static_cast<int>(c.deleted.size()));
            EXPECT_EQ(session.lastSummary().cancelled, c.during == During::Cancel);
        }
    }
}

// Delete Selected without a listed row does nothing; rows past the list's
// end are passed over.
TEST(CleanupSession, DeleteSelectedWithoutRowsDoesNothing) {
    TempTree t;
    t.file("start/a.bak");
    t.file("start/b.bak");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
    ScriptedQuestions questions;
    for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{2, -1}}) {
        session.deleteSelected(rows, deleteOptions(false), questions);
        session.startDeleteSelected(rows, deleteOptions(false), questions);
        EXPECT_FALSE(session.isBusy());
    }
    EXPECT_TRUE(questions.asked.isEmpty());
    session.deleteSelected({1, 1, 7}, deleteOptions(false), questions);
    EXPECT_EQ(questions.asked.size(), 1);
    EXPECT_TRUE(questions.asked.value(0).endsWith(
        "the selected files permanently?\n1 file, 1 byte, found in " +
        QString::fromStdString(t.path("start")) + TestSupport::filtersLine()))
        << questions.asked.value(0).toStdString();
    EXPECT_FALSE(exists(t.path("start/b.bak")));
    EXPECT_TRUE(exists(t.path("start/a.bak")));
    EXPECT_EQ(listedPaths(session), QStringList{QString::fromStdString(t.path("start/a.bak"))});
}

// Questions of a run on its own thread are asked on the session's thread,
// with the list brought up to date first; answers steer the run as on the
// caller's thread.
TEST(CleanupSession, QuestionsOfARunOnItsOwnThreadComeToTheSessionsThread) {
    TempTree t;
    for (const char* n : {"a.bak", "b.bak", "c.bak", "d.bak"})
        t.file(std::string("start/") + n);
    t.file("start/ro.bak");
    t.setMode("start/ro.bak", 0444);
    CleanupSession session;
    ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
    ScriptedQuestions questions;
    std::vector<int> listedWhenAsked;
    bool sameThread = true;
    questions.beforeAnswer = [&](const QByteArray&) {
        sameThread = sameThread && QThread::currentThread() == session.thread();
        listedWhenAsked.push_back(session.filesListed());
    };
    questions.each = ScriptedQuestions::Answer::Yes;
    session.startDeleteAll(deleteOptions(true), questions);
    ASSERT_TRUE(session.isDeleting());
    waitIdle(session);
    EXPECT_TRUE(sameThread);
    EXPECT_EQ(listedWhenAsked, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(session.lastSummary().deleted, 4);
    EXPECT_EQ(session.lastSummary().failed, 1);
    EXPECT_EQ(listedPaths(session), QStringList{QString::fromStdString(t.path("start/ro.bak"))});
}

// A session that goes away while its run waits on a question does not
// wait for the answer; nothing more is deleted.
TEST(CleanupSession, ASessionGoingAwayAbandonsTheQuestionItsRunWaitsOn) {
    TempTree t;
    t.file("start/a.bak");
    t.file("start/b.bak");
    ScriptedQuestions questions;
    {
        CleanupSession session;
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
        session.startDeleteAll(deleteOptions(true), questions);
        // The question is posted to this thread, which never looks.
    }
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_TRUE(exists(t.path("start/a.bak")));
    EXPECT_TRUE(exists(t.path("start/b.bak")));
}

// Cancel answers the question a deletion waits on as Escape would, at once
// and without showing it: the run ends with nothing deleted, while the
// session's thread has not looked at the question yet.
TEST(CleanupSession, CancelAnswersTheQuestionItsRunWaitsOn) {
    TempTree t;
    t.file("start/a.bak");
    t.file("start/b.bak");
    ScriptedQuestions questions;
    CleanupSession session;
    ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
    session.startDeleteAll(deleteOptions(true), questions);
    ASSERT_TRUE(session.isDeleting());
    session.cancel();
    waitIdle(session);
    EXPECT_TRUE(questions.asked.isEmpty()) << questions.asked.join('|').toStdString();
    EXPECT_EQ(session.lastSummary().deleted, 0);
    EXPECT_TRUE(session.lastSummary().cancelled);
    EXPECT_TRUE(exists(t.path("start/a.bak")));
    EXPECT_TRUE(exists(t.path("start/b.bak")));
    EXPECT_EQ(session.filesListed(), 2);
}

// Skip All: later failures are counted, not asked about, and listed at
// the end.
TEST(CleanupSession, SkipAllCountsLaterFailuresWithoutAsking) {
    TempTree t;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "start/ro" + std::to_string(100 + i) + ".bak";
        t.file(name);
        t.setMode(name, 0444);
    }
    t.file("start/z.bak");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.bak"})));
    ScriptedQuestions questions;
    questions.afterFailure = ScriptedQuestions::AfterFailure::SkipAll;
    const DeleteSummary summary = session.deleteAll(deleteOptions(false), questions);
    EXPECT_EQ(questions.asked.size(), 2) << "the overall question and one failure";
    EXPECT_EQ(summary.failed, 40);
    EXPECT_EQ(summary.deleted, 1);
    ASSERT_EQ(session.skippedFailures().size(), 39u);
    EXPECT_EQ(session.skippedFailures()[0].path,
              QByteArray::fromStdString(t.path("start/ro101.bak")));
    const QString text = skippedFailuresText(false, session.skippedFailures());
    EXPECT_EQ(text.count('\n'), 39);
    EXPECT_TRUE(text.startsWith("These files could not be deleted:\n" +
                                QString::fromStdString(t.path("start/ro101.bak")) +
                                ": It is marked read-only.\n"));

    std::vector<SkippedFailure> many(150, {"/w/x.bak", Errc::MarkedReadOnly});
    const QString cut = skippedFailuresText(true, many);
    EXPECT_EQ(cut.count('\n'), 101) << "a hundred lines, then how many more";
    EXPECT_TRUE(cut.endsWith("\nand 50 more"));
    EXPECT_TRUE(cut.startsWith("These files could not be moved to the trash:\n"));
}

// The Match rule goes by ".dcu" in any letter case, and looks for the
// source in any letter case.
TEST(CleanupSession, TheMatchRuleIgnoresLetterCase) {
    const struct {
        const char* unit;
        const char* source; // nullptr: none
        bool deleted;
    } rows[] = {
        {"UNIT.DCU", nullptr, false}, {"Unit.Dcu", nullptr, false}, {"a.dcu", "A.PAS", true},
        {"B.DCU", "b.pas", true},     {"c.DcU", "C.pAs", true},     {"d.dcu", "d.pas.bak", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unit);
        TempTree t;
        t.file(std::string("start/") + row.unit);
        if (row.source)
            t.file(std::string("start/") + row.source);
        CleanupSession session;
        ASSERT_FALSE(session.buildList(search(t.path("start"), {"*.dcu"})));
        ASSERT_EQ(session.filesListed(), 1);
        ScriptedQuestions questions;
        const DeleteSummary summary = session.deleteAll(deleteOptions(false, true), questions);
        EXPECT_EQ(exists(t.path(std::string("start/") + row.unit)), !row.deleted);
        EXPECT_EQ(summary.keptWithoutSource, row.deleted ? 0 : 1);
    }
}

// What the questions say about the list: where and with what it was
// found, whether it is complete, and that the window now shows something
// else.
TEST(CleanupSession, TheQuestionsSayWhatTheListIs) {
    ListFacts facts;
    facts.startDir = "/src/inc";
    facts.fileType = "Editor backup files";
    facts.complete = true;
    ListFilters older;
    older.olderThanDays = 90;
    const QString asBuilt = TestSupport::filtersLine();
    const struct {
        const char* name;
        ShownNow shown;
        bool complete;
        QString text;
    } rows[] = {
        {"as shown",
         {"/src/inc", "Editor backup files", facts.filters},
         true,
         "Are you sure you want to delete files in the list permanently?\n"
         "308 files, 4.6 MB, found in /src/inc (Editor backup files)" +
             asBuilt},
        {"another folder",
         {"/src", "Editor backup files", facts.filters},
         true,
         "This list was built in /src/inc, not in the folder shown now.\n"
         "Are you sure you want to delete files in the list permanently?\n"
         "308 files, 4.6 MB, found in /src/inc (Editor backup files)" +
             asBuilt},
        {"another type",
         {"/src/inc", "Object files", std::nullopt},
         true,
         "This list was built for Editor backup files, not for the file type shown now.\n"
         "Are you sure you want to delete files in the list permanently?\n"
         "308 files, 4.6 MB, found in /src/inc (Editor backup files)" +
             asBuilt},
        // An age raised after Build List: the question says the list was
        // not built with it.
        {"other filters",
         {"/src/inc", "Editor backup files", older},
         true,
         "This list was built any age; the window now shows older than 90 days.\n"
         "Are you sure you want to delete files in the list permanently?\n"
         "308 files, 4.6 MB, found in /src/inc (Editor backup files)" +
             asBuilt},
        {"cancelled",
         {"/src/inc", "Editor backup files", std::nullopt},
         false,
         "Are you sure you want to delete files in the list permanently?\n"
         "308 files, 4.6 MB, found in /src/inc (Editor backup files) (the search was "
         "cancelled: the list is incomplete)" +
             asBuilt},
        {"not compared",
         {},
         true,
         "Are you sure you want to delete files in the list permanently?\n"
         "308 files, 4.6 MB, found in /src/inc (Editor backup files)" +
             asBuilt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        facts.complete = row.complete;
        EXPECT_EQ(confirmAllText(false, ListTally{308, 0, 0, 4613734}, facts,
                                 deletionNotices(facts, row.shown)),
                  row.text);
    }
    // The caption names what leaves entries out.
    {
        ListFacts narrowed = facts;
        narrowed.filters.olderThanDays = 30;
        narrowed.filters.exclude = QStringList{"vendor", "build"};
        narrowed.filters.includeSubdirs = false;
        narrowed.complete = true;
        EXPECT_EQ(resultsCaption(ListTally{308}, "/src/inc", narrowed, false),
                  "Results: 308 files in /src/inc (Editor backup files), without subfolders, "
                  "older than 30 days, skipping vendor, build");
        EXPECT_TRUE(confirmAllText(true, ListTally{308}, narrowed, {})
                        .endsWith("\nFilters: without subfolders, older than 30 days, skipping "
                                  "vendor, build, tracked files not spared"));
    }
    facts.complete = false;
    EXPECT_EQ(resultsCaption(ListTally{308}, "/src/inc", facts, false),
              "Results: 308 files in /src/inc (Editor backup files), incomplete");
    facts.complete = true;
    EXPECT_EQ(resultsCaption(ListTally{1}, "/.../inc", facts, false),
              "Results: 1 file in /.../inc (Editor backup files)");
    EXPECT_EQ(resultsCaption(ListTally{1200}, "/src/inc", facts, true),
              "Results: 1,200 files in /src/inc (Editor backup files), searching");
    EXPECT_EQ(resultsCaption(ListTally(), "", ListFacts(), false), "Results");

    // Directories listed whole are counted as folders, with the files in
    // them.
    const struct {
        ListTally tally;
        const char* entries;
        const char* text;
    } tallies[] = {
        // Powers of 1,000, as "kB" and "MB" say.
        {{3, 0, 0, 3000}, "3 files", "3 files, 3.0 kB"},
        {{1, 0, 0, 999}, "1 file", "1 file, 999 bytes"},
        {{0, 1, 1, 10}, "1 folder", "1 folder with 1 file, 10 bytes"},
        {{0, 5, 1234, 3250586}, "5 folders", "5 folders with 1,234 files, 3.3 MB"},
        {{1, 2, 0, 0}, "1 file and 2 folders", "1 file and 2 folders with 0 files, 0 bytes"},
    };
    for (const auto& t : tallies) {
        EXPECT_EQ(entriesText(t.tally), t.entries);
        EXPECT_EQ(tallyText(t.tally), t.text);
    }
    EXPECT_EQ(resultsCaption(ListTally{0, 2, 9, 1}, "/src", facts, false),
              "Results: 2 folders in /src (Editor backup files)");
    EXPECT_EQ(confirmFileText(false, "/src/a/__pycache__/", 2048),
              "Are you sure you want to delete this folder and everything in it permanently?\n\n"
              "Folder: /src/a/__pycache__/ (2.0 kB)\n");
}

// Confirming file by file, what the overall question would say first comes
// as one information box before the first question.
TEST(CleanupSession, ConfirmingEachFileTheNoticesComeFirst) {
    TempTree t;
    t.file("start/a.bak");
    t.dir("other");
    CleanupSession session;
    SearchRequest request = search(t.path("start"), {"*.bak"});
    request.fileType = "DOS backup files (*.bak)";
    ASSERT_FALSE(session.buildList(request));
    ScriptedQuestions questions;
    questions.each = ScriptedQuestions::Answer::No;
    DeleteOptions options = deleteOptions(true);
    options.shown = {QByteArray::fromStdString(t.path("other")), "Object files", std::nullopt};
    session.deleteAll(options, questions);
    EXPECT_EQ(
        questions.asked,
        (QStringList{"inform This list was built in " + QString::fromStdString(t.path("start")) +
                         ", not in the folder shown now.\nThis list was built for DOS backup "
                         "files (*.bak), not for the file type shown now.",
                     "file " + QString::fromStdString(t.path("start/a.bak"))}));
}

// Masks that match every name only browse, whichever front end asks: the
// session itself refuses to build the list.
TEST(CleanupSession, MasksMatchingEveryNameBuildNoList) {
    TempTree t;
    t.file("w/a/x.c");
    t.file("w/b/y.c");
    for (const QStringList& masks :
         {QStringList{"*"}, QStringList{"*.*"}, QStringList{"*/"}, QStringList{"*/@*"},
          QStringList{"[!.]*/@?*"}, QStringList{"*/@[a-m]*", "*/@[!a-m]*"}}) {
        SCOPED_TRACE(masks.join(';').toStdString());
        CleanupSession session;
        EXPECT_EQ(session.buildList(TestSupport::search(t.path("w"), masks)), Errc::BrowseOnly);
        EXPECT_EQ(session.filesListed(), 0);
        EXPECT_FALSE(session.facts().root);
        session.startBuildList(TestSupport::search(t.path("w"), masks));
        waitIdle(session);
        EXPECT_EQ(session.lastError(), Errc::BrowseOnly);
        EXPECT_EQ(session.filesListed(), 0);
    }
}

// A failure the program did not expect, on the run's thread (a test seam:
// a step that throws), ends the run with what it did and says why; a
// deletion keeps what it did not get to in the list. Nothing ends the
// program.
TEST(CleanupSession, AFailureInARunEndsItAndSaysWhy) {
    for (const bool onItsThread : {false, true}) {
        SCOPED_TRACE(onItsThread ? "on a thread of its own" : "on the caller's thread");
        TempTree t;
        for (int i = 0; i < 20; ++i)
            t.file("w/d" + std::to_string(i) + "/f.bak");
        CleanupSession session;
        int steps = 0;
        session.setStepHook([&] {
            if (++steps == 10)
                throw std::runtime_error("the walk broke");
        });
        const SearchRequest request = TestSupport::search(t.path("w"), {"*.bak"});
        std::error_code error;
        if (onItsThread) {
            session.startBuildList(request);
            waitIdle(session);
            error = session.lastError();
        } else {
            error = session.buildList(request);
        }
        EXPECT_EQ(error, Errc::RunFailed);
        EXPECT_FALSE(session.facts().complete);
        EXPECT_EQ(searchFailedText(error, session.lastErrorDetail()),
                  "The search could not go on: A failure the program did not expect (the walk "
                  "broke). The list is incomplete.");

        session.setStepHook(nullptr);
        ASSERT_FALSE(session.buildList(request));
        ASSERT_EQ(session.filesListed(), 20);
        steps = 0;
        session.setStepHook([&] {
            if (++steps == 5)
                throw std::bad_alloc();
        });
        TestSupport::ScriptedQuestions questions;
        DeleteSummary summary;
        if (onItsThread) {
            session.startDeleteAll(TestSupport::deleteOptions(false), questions);
            waitIdle(session);
            summary = session.lastSummary();
        } else {
            summary = session.deleteAll(TestSupport::deleteOptions(false), questions);
        }
        EXPECT_EQ(summary.stoppedBy, std::errc::not_enough_memory);
        EXPECT_EQ(summary.deleted, 5);
        EXPECT_EQ(session.filesListed(), 15) << "what was not deleted stays listed";
        EXPECT_TRUE(
            deleteSummaryText(false, summary).endsWith("; stopped: Cannot allocate memory."))
            << deleteSummaryText(false, summary).toStdString();
        EXPECT_EQ(deletionStoppedText(false, summary),
                  "Deleting stopped: Cannot allocate memory. What was not deleted stays in the "
                  "list.");
    }
}

// Qt's contract for a model, checked by Qt's own tester while the list
// fills in batches that land among the rows already there, is sorted,
// loses rows and fills again: every change announces exactly what it does,
// and a row held by the selection or the current row stays on its entry.
TEST(ResultList, KeepsQtsContractWhileItFills) {
    static int complaints = 0;
    complaints = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg) {
                ++complaints;
                std::fprintf(stderr, "%s\n", qPrintable(text));
            }
        });
    ResultListModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.clear("/w/");
    for (const char* name : {"b.bak", "d.bak", "f.bak"})
        TestSupport::addFound(model, std::string("/w/") + name);
    model.flush();
    ASSERT_EQ(model.count(), 3);
    QPersistentModelIndex selected(model.index(1, ResultListModel::NameColumn));
    ASSERT_EQ(model.path(selected.row()), "/w/d.bak");
    // Batches land before, between and after the rows there.
    for (const char* name : {"a.bak", "c.bak", "e.bak", "g.bak"})
        TestSupport::addFound(model, std::string("/w/") + name);
    model.flush();
    EXPECT_EQ(model.path(selected.row()), "/w/d.bak");
    std::mt19937 rng(3);
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 50; ++i)
            TestSupport::addFound(model, "/w/r" + std::to_string(rng() % 100000) + ".bak");
        model.flush();
        ASSERT_TRUE(selected.isValid());
        EXPECT_EQ(model.path(selected.row()), "/w/d.bak") << "round " << round;
        if (round == 10)
            model.sort(ResultListModel::SizeColumn, Qt::DescendingOrder);
        if (round == 20) {
            // Taking rows out starts the list's rows anew (a reset): what
            // is held is found again by its entry.
            std::vector<bool> remove(static_cast<size_t>(model.count()), false);
            remove[0] = remove[static_cast<size_t>(model.count()) - 1] = true;
            model.removeFlagged(remove);
            for (int row = 0; row < model.count(); ++row)
                if (model.path(row) == "/w/d.bak")
                    selected = model.index(row, ResultListModel::NameColumn);
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(complaints, 0);
}

TEST(ResultList, RemovingWhileFoundEntriesAreQueuedKeepsEveryEntry) {
    ResultListModel model;
    model.clear("/w/");
    std::vector<std::string> paths;
    paths.reserve(1050);
    for (int i = 0; i < 1050; ++i)
        paths.push_back("/w/d" + std::to_string(i % 37) + "/file" + std::to_string(i) + ".bak");
    for (int i = 0; i < 1000; ++i)
        TestSupport::addFound(model, paths[static_cast<size_t>(i)]);
    model.flush();
    for (int i = 1000; i < 1050; ++i)
        TestSupport::addFound(model, paths[static_cast<size_t>(i)]);
    // All but one go while fifty found entries are still on their way: the
    // store is rewritten under them.
    std::vector<bool> remove(1000, true);
    remove[500] = false;
    const QByteArray kept = model.path(500);
    model.removeFlagged(remove);
    model.flush();
    ASSERT_EQ(model.count(), 51);
    std::set<std::string> listed, expected(paths.begin() + 1000, paths.end());
    expected.insert(kept.toStdString());
    for (int i = 0; i < model.count(); ++i)
        listed.insert(model.path(i).toStdString());
    EXPECT_EQ(listed, expected);
}

// Lanes feeding the list on threads of their own while the list's thread
// tries to empty it: it refuses as long as they feed it, takes what they
// found meanwhile, and loses nothing.
TEST(ResultList, IsNeverEmptiedUnderARunThatFeedsIt) {
    constexpr int kLanes = 2, kEach = 20000;
    ResultListModel model;
    ASSERT_TRUE(model.clear("/w/", kLanes));
    auto feeding = std::make_unique<FoundCollector::Feeding>(model.sharedCollector());
    std::atomic<int> running{kLanes};
    std::vector<std::thread> lanes;
    lanes.reserve(kLanes);
    for (int lane = 0; lane < kLanes; ++lane)
        lanes.emplace_back([&, lane] {
            FoundCollector& collector = feeding->collector();
            for (int i = 0; i < kEach; ++i)
                collector.add(lane, "d" + std::to_string(lane), "f" + std::to_string(i) + ".bak",
                              FileFacts());
            --running;
        });
    int refused = 0;
    while (running > 0) {
        refused += model.clear("/w/", kLanes) ? 0 : 1;
        model.flush();
    }
    for (std::thread& lane : lanes)
        lane.join();
    EXPECT_FALSE(model.clear()) << "fed until the run lets go";
    feeding.reset();
    model.flush();
    EXPECT_GT(refused, 0);
    EXPECT_EQ(model.count(), kLanes * kEach);
    EXPECT_TRUE(model.clear());
    EXPECT_EQ(model.count(), 0);
}

// The same through a session: a search held on its thread keeps its list.
TEST(CleanupSession, AListIsNotEmptiedWhileItsSearchRuns) {
    TempTree t;
    for (int i = 0; i < 20; ++i)
        t.file("start/f" + std::to_string(i) + ".bak");
    CleanupSession session;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
    session.setStepHook([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (released || session.filesFound() < 5)
            return;
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    session.startBuildList(search(t.path("start"), {"*.bak"}));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return held; }));
    }
    EXPECT_FALSE(session.results().clear());
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    waitIdle(session);
    EXPECT_EQ(session.filesListed(), 20);
    EXPECT_TRUE(session.results().clear());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
