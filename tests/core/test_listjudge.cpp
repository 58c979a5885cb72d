// SPDX-License-Identifier: GPL-3.0-or-later
// What Build List judged is judged again just before each entry goes: an
// entry changed since the list was built, or one the list's rules would no
// longer list, is kept, stays in the list and is named with why; what
// nobody touched goes as before.

#include "errors.h"
#include "list/cleanupsession.h"
#include "list/listjudge.h"
#include "list/runwording.h"
#include "support/scriptedquestions.h"
#include "support/srctree.h"
#include "support/temptree.h"
#include "uniquefd.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Varnolt;
using TestSupport::exists;
using TestSupport::ScriptedQuestions;
using TestSupport::TempTree;

namespace {

const std::int64_t kDay = 86400;
const std::int64_t kLongAgo = std::int64_t(std::time(nullptr)) - 100 * kDay;

void append(TempTree& t, const std::string& rel, const char* text) {
    std::ofstream(t.path(rel), std::ios::app) << text;
}

// A tree of old entries of three kinds: a backup, a folder listed whole by
// its name (beside its project's marker) and one listed for the marker
// beside it; beside them, what no mask takes.
void plantOldTree(TempTree& t) {
    for (const char* rel : {"s/old.bak", "s/other.bak", "s/keep.txt", "s/p/package.json",
                            "s/p/node_modules/m/index.js", "s/p/node_modules/m/lib/a.js",
                            "s/c/Cargo.toml", "s/c/target/x.o"})
        t.file(rel, "data");
    for (const char* rel : {"s/old.bak", "s/other.bak", "s/p/node_modules/m/index.js",
                            "s/p/node_modules/m/lib/a.js", "s/c/target/x.o"})
        t.setTime(rel, kLongAgo);
}

SearchRequest oldEntries(const TempTree& t) {
    SearchRequest r = TestSupport::search(
        t.path("s"), {"*.bak", "node_modules/@package.json", "target/@Cargo.toml"});
    r.filters.olderThanDays = 30;
    return r;
}

enum class Scope { DeleteAll, DeleteAllToTrash, DeleteSelected };

// Deletes the whole list as scope says, with every question answered yes.
DeleteSummary deleteAs(CleanupSession& session, Scope scope) {
    ScriptedQuestions questions;
    const DeleteOptions options =
        TestSupport::deleteOptions(false, true, scope == Scope::DeleteAllToTrash);
    if (scope != Scope::DeleteSelected)
        return session.deleteAll(options, questions);
    std::vector<int> rows;
    for (int i = 0; i < session.results().count(); ++i)
        rows.push_back(i);
    return session.deleteSelected(rows, options, questions);
}

bool listed(const CleanupSession& session, const std::string& path) {
    for (int i = 0; i < session.results().count(); ++i)
        if (session.results().path(i).toStdString() == path)
            return true;
    return false;
}

// Each change made between Build List and the deletion, by each way of
// deleting: the entry it touches is kept (and what was touched stays byte
// for byte), every other entry goes.
TEST(ListJudge, AnEntryChangedSinceTheListWasBuiltIsKept) {
    const struct {
        const char* name;
        std::function<void(TempTree&)> change;
        const char* entry;   // the listed entry kept, "" for none
        const char* touched; // what the change left that must stay
        const char* reason;
    } changes[] = {
        {"nothing", [](TempTree&) {}, "", "", ""},
        {"appended", [](TempTree& t) { append(t, "s/old.bak", "+edit"); }, "s/old.bak", "s/old.bak",
         "newer than 30 days now"},
        {"appended, its time set back",
         [](TempTree& t) {
             append(t, "s/old.bak", "+edit");
             t.setTime("s/old.bak", kLongAgo);
         },
         "s/old.bak", "s/old.bak", "changed since the list was built"},
        {"made newer (touch -d)",
         [](TempTree& t) { t.setTime("s/old.bak", std::int64_t(std::time(nullptr)) - kDay); },
         "s/old.bak", "s/old.bak", "newer than 30 days now"},
        {"replaced by a new file of the same name",
         [](TempTree& t) {
             t.file("s/new.tmp", "other");
             t.setTime("s/new.tmp", kLongAgo);
             ASSERT_EQ(rename(t.path("s/new.tmp").c_str(), t.path("s/old.bak").c_str()), 0);
         },
         "s/old.bak", "s/old.bak", "changed since the list was built"},
        {"chmod", [](TempTree& t) { t.setMode("s/old.bak", 0640); }, "s/old.bak", "s/old.bak",
         "changed since the list was built"},
        {"a new file in a folder listed whole",
         [](TempTree& t) {
             t.file("s/p/node_modules/m/lib/new.js", "fresh");
             t.setTime("s/p/node_modules/m/lib/new.js", kLongAgo);
         },
         "s/p/node_modules/", "s/p/node_modules/m/lib/new.js", "changed since the list was built"},
        {"a file in a folder listed whole edited",
         [](TempTree& t) { append(t, "s/p/node_modules/m/lib/a.js", "+edit"); },
         "s/p/node_modules/", "s/p/node_modules/m/lib/a.js", "newer than 30 days now"},
        {"the marker beside a folder removed",
         [](TempTree& t) { ASSERT_EQ(unlink(t.path("s/c/Cargo.toml").c_str()), 0); }, "s/c/target/",
         "s/c/target/x.o", "the list's file type or Skip folders no longer take it"},
    };
    const struct {
        const char* name;
        Scope scope;
    } scopes[] = {{"Delete All", Scope::DeleteAll},
                  {"Delete All to the trash", Scope::DeleteAllToTrash},
                  {"Delete Selected", Scope::DeleteSelected}};
    const std::vector<std::string> entries = {"s/old.bak", "s/other.bak", "s/p/node_modules/",
                                              "s/c/target/"};
    for (const auto& scope : scopes) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(scope.name) + ", " + c.name);
            TempTree t;
            const std::string data = t.path("data");
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            plantOldTree(t);
            CleanupSession session;
            ASSERT_FALSE(session.buildList(oldEntries(t)));
            ASSERT_EQ(session.filesListed(), 4);
            c.change(t);
            std::string before;
            if (*c.touched)
                before = TestSupport::readAll(t.path(c.touched));
            const DeleteSummary summary = deleteAs(session, scope.scope);
            const bool anyKept = *c.entry != '\0';
            EXPECT_EQ(summary.keptChanged, anyKept ? 1 : 0);
            EXPECT_EQ(summary.deleted, anyKept ? 3 : 4);
            EXPECT_EQ(summary.failed, 0);
            for (const std::string& e : entries) {
                const bool kept = e == c.entry;
                // A folder kept part way keeps at least what changed.
                if (e.back() != '/' || !kept) {
                    EXPECT_EQ(exists(t.path(e)), kept) << e;
                }
                EXPECT_EQ(listed(session, t.path(e)), kept) << e;
            }
            EXPECT_TRUE(exists(t.path("s/keep.txt")));
            if (!anyKept)
                continue;
            EXPECT_EQ(TestSupport::readAll(t.path(c.touched)), before);
            ASSERT_EQ(session.keptEntries().size(), 1u);
            const KeptEntry& kept = session.keptEntries()[0];
            EXPECT_EQ(keptReasonText(kept.reason, session.facts()), c.reason);
            // Named with what was found changed: the entry, or inside a
            // folder what changed or the folder it changed in.
            const std::string named = kept.path.toStdString();
            EXPECT_EQ(t.path(c.touched).rfind(named, 0), 0u) << named;
            EXPECT_NE(deleteSummaryText(false, summary).indexOf("1 kept (changed since the list"),
                      -1);
        }
    }
    unsetenv("XDG_DATA_HOME");
}

// The change time is what tells, not the modification time: a file whose
// time was set into the future before Build List is deleted as any other.
TEST(ListJudge, AFutureTimeSetBeforeTheListIsNoChange) {
    TempTree t;
    t.file("s/future.bak");
    t.setTime("s/future.bak", std::int64_t(std::time(nullptr)) + 365 * kDay);
    t.file("s/plain.txt");
    t.file("s/more.txt");
    CleanupSession session;
    ASSERT_FALSE(session.buildList(TestSupport::search(t.path("s"), {"*.bak"})));
    ASSERT_EQ(session.filesListed(), 1);
    ScriptedQuestions questions;
    const DeleteSummary summary = session.deleteAll(TestSupport::deleteOptions(false), questions);
    EXPECT_EQ(summary.deleted, 1);
    EXPECT_FALSE(exists(t.path("s/future.bak")));
}

// Skip folders are the list's as built: a folder on an entry's way that
// the list skips is never acted in, whatever the list holds.
TEST(ListJudge, SkipFoldersAndMasksAreAskedAgainOnThePath) {
    TempTree t;
    t.file("s/vendor/x.bak");
    t.file("s/a/x.bak");
    ListFilters filters;
    filters.exclude = QStringList{"vendor"};
    const ListJudge judge(QStringList{"*.bak", "node_modules/"}, filters, ListJudge::now());
    struct stat st {};
    ASSERT_EQ(stat(t.path("s/a/x.bak").c_str(), &st), 0);
    const struct {
        const char* rel;
        bool folder;
        std::error_code expected;
    } rows[] = {
        {"a/x.bak", false, {}},
        {"vendor/x.bak", false, Errc::NoLongerListed},
        {"a/vendor/deep/x.bak", false, Errc::NoLongerListed},
        {"a/x.txt", false, Errc::NoLongerListed},
        {"a/node_modules", true, {}},
        {"vendor/node_modules", true, Errc::NoLongerListed},
        {"a/build", true, Errc::NoLongerListed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rel);
        EXPECT_EQ(judge.entry(AT_FDCWD, row.rel, row.folder, st), row.expected);
    }
}

// A folder listed for the folders beside it (a Unity project's Library
// beside Assets and ProjectSettings) goes only while they are still there,
// as folders: one gone, or a file or link in its place, keeps it.
TEST(ListJudge, FoldersBesideAreAskedAgain) {
    const QStringList masks{"Library/@Assets/@ProjectSettings/", "Binaries/@Source/@*.uproject"};
    const struct {
        const char* name;
        std::function<void(TempTree&)> change;
        const char* folder;
        std::error_code expected;
    } changes[] = {
        {"nothing", [](TempTree&) {}, "Library", {}},
        {"ProjectSettings gone",
         [](TempTree& t) { ASSERT_EQ(rmdir(t.path("s/p/ProjectSettings").c_str()), 0); }, "Library",
         Errc::NoLongerListed},
        {"a file named ProjectSettings in its place",
         [](TempTree& t) {
             ASSERT_EQ(rmdir(t.path("s/p/ProjectSettings").c_str()), 0);
             t.file("s/p/ProjectSettings");
         },
         "Library", Errc::NoLongerListed},
        {"a link to a folder in its place",
         [](TempTree& t) {
             ASSERT_EQ(rmdir(t.path("s/p/ProjectSettings").c_str()), 0);
             t.link("s/p/ProjectSettings", t.path("s/p/Assets"));
         },
         "Library", Errc::NoLongerListed},
        {"Binaries beside Source and the project file", [](TempTree&) {}, "Binaries", {}},
        {"Source gone", [](TempTree& t) { ASSERT_EQ(rmdir(t.path("s/p/Source").c_str()), 0); },
         "Binaries", Errc::NoLongerListed},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        TempTree t;
        for (const char* dir :
             {"s/p/Assets", "s/p/ProjectSettings", "s/p/Library/x", "s/p/Source", "s/p/Binaries/x"})
            t.dir(dir);
        t.file("s/p/Game.uproject");
        c.change(t);
        const ListJudge judge(masks, ListFilters(), ListJudge::now());
        const UniqueFd dir(::open(t.path("s/p").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        ASSERT_EQ(stat(t.path(std::string("s/p/") + c.folder).c_str(), &st), 0);
        EXPECT_EQ(judge.entry(dir.get(), std::string("p/") + c.folder, true, st), c.expected);
    }
}

// A folder listed for the CMakeCache.txt it holds goes only while CMake's
// own files still show a build folder made apart from its sources: a
// source file moved into it after Build List keeps it, and the rule asked
// again on its own (by a judge of a list built after the change) says so.
TEST(ListJudge, AFolderNamedByItsCMakeCacheIsJudgedAgainByWhatCMakeWrote) {
    const QStringList masks{"*/%CMakeCache.txt%!CMakeLists.txt"};
    const auto plant = [](TempTree& t) {
        t.file("notes.txt", "written before CMake ran");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t.file("s/p/CMakeLists.txt");
        TestSupport::cmakeBuildFolder(t, "s/p/build", "s/p");
        t.file("s/p/build/app", "program");
    };
    {
        TempTree t;
        plant(t);
        CleanupSession session;
        ASSERT_FALSE(session.buildList(TestSupport::search(t.path("s"), masks)));
        ASSERT_EQ(session.filesListed(), 1);
        ASSERT_EQ(rename(t.path("notes.txt").c_str(), t.path("s/p/build/notes.txt").c_str()), 0);
        const DeleteSummary summary = deleteAs(session, Scope::DeleteAll);
        EXPECT_EQ(summary.keptChanged, 1);
        EXPECT_EQ(summary.deleted, 0);
        EXPECT_EQ(TestSupport::readAll(t.path("s/p/build/notes.txt")), "written before CMake ran");
        EXPECT_TRUE(exists(t.path("s/p/build/app")));
    }
    const struct {
        const char* name;
        std::function<void(TempTree&)> change;
        std::error_code expected;
    } changes[] = {
        {"nothing", [](TempTree&) {}, {}},
        {"a file made in it since (the change time tells of that one)",
         [](TempTree& t) { t.file("s/p/build/new.o"); },
         {}},
        {"a file from before moved in",
         [](TempTree& t) {
             ASSERT_EQ(rename(t.path("notes.txt").c_str(), t.path("s/p/build/notes.txt").c_str()),
                       0);
         },
         Errc::NoLongerListed},
        {"its CMakeFiles gone",
         [](TempTree& t) { ASSERT_EQ(rmdir(t.path("s/p/build/CMakeFiles").c_str()), 0); },
         Errc::NoLongerListed},
        {"its cache written for another folder",
         [](TempTree& t) {
             t.file("s/p/build/CMakeCache.txt",
                    TestSupport::cmakeCacheText(t.path("s/p/other"), t.path("s/p")));
         },
         Errc::NoLongerListed},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        TempTree t;
        plant(t);
        c.change(t);
        const ListJudge judge(masks, ListFilters(), ListJudge::now());
        const UniqueFd dir(::open(t.path("s/p").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        ASSERT_EQ(stat(t.path("s/p/build").c_str(), &st), 0);
        EXPECT_EQ(judge.entry(dir.get(), "p/build", true, st), c.expected);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
