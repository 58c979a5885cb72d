// SPDX-License-Identifier: GPL-3.0-or-later
// Moving listed files to the desktop's trash: where they land, what the
// trash records about them, and what is never moved.

#include "deletion/filedeleter.h"
#include "deletion/trash.h"
#include "deletion/trashundo.h"
#include "errors.h"
#include "list/cleanupsession.h"
#include "support/ownfilesystem.h"
#include "support/qtprint.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using TestSupport::exists;
using namespace Varnolt;
using TestSupport::readAll;
using TestSupport::TempTree;

namespace {

// The raw bytes a trash info file's path stands for.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string infoPath(const std::string& info) {
    std::smatch m;
    const std::regex path("\\nPath=([^\\n]*)\\n");
    return std::regex_search(info, m, path) ? percentDecoded(m[1]) : std::string();
}

// Deletes rel below tree's start to the trash in data; the error, if any.
std::error_code toTrash(TempTree& tree, const std::string& rel, const std::string& data,
                        const std::string& start = "start") {
    std::error_code error;
    const RootDir root = RootDir::open(tree.path(start), RootDir::ForChanging, error);
    EXPECT_FALSE(error);
    Trash trash(data);
    FileDeleter deleter(root, &trash);
    return deleter.remove(tree.path(start + "/" + rel));
}

TEST(Trash, AFileLandsInFilesWithItsInfo) {
    TempTree t;
    t.file("start/sub/old.bak", "12345");
    const std::string data = t.path("data");
    ASSERT_FALSE(toTrash(t, "sub/old.bak", data));
    EXPECT_FALSE(exists(t.path("start/sub/old.bak")));
    EXPECT_EQ(readAll(data + "/Trash/files/old.bak"), "12345");
    const std::string info = readAll(data + "/Trash/info/old.bak.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_EQ(infoPath(info), t.path("start/sub/old.bak"));
    EXPECT_TRUE(std::regex_search(
        info, std::regex("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;
    struct stat st;
    ASSERT_EQ(stat((data + "/Trash").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the trash is private";
}

TEST(Trash, NamesThatClashOrAreNotUtf8OrLinks) {
    TempTree outside;
    outside.file("target.bak");
    TempTree t;
    t.file("start/a/same.bak", "first");
    t.file("start/b/same.bak", "second");
    t.file("start/bad\xff\xfe name%.bak");
    t.link("start/link.bak", outside.path("target.bak"));
    const std::string data = t.path("data");
    ASSERT_FALSE(toTrash(t, "a/same.bak", data));
    ASSERT_FALSE(toTrash(t, "b/same.bak", data));
    EXPECT_EQ(readAll(data + "/Trash/files/same.bak"), "first");
    EXPECT_EQ(readAll(data + "/Trash/files/same.bak.2"), "second");
    EXPECT_EQ(infoPath(readAll(data + "/Trash/info/same.bak.2.trashinfo")),
              t.path("start/b/same.bak"));

    ASSERT_FALSE(toTrash(t, "bad\xff\xfe name%.bak", data));
    const std::string info = readAll(data + "/Trash/info/bad\xff\xfe name%.bak.trashinfo");
    EXPECT_NE(info.find("bad%FF%FE%20name%25.bak"), std::string::npos) << info;
    EXPECT_EQ(infoPath(info), t.path("start/bad\xff\xfe name%.bak")) << "the same bytes come back";

    ASSERT_FALSE(toTrash(t, "link.bak", data));
    struct stat st;
    ASSERT_EQ(lstat((data + "/Trash/files/link.bak").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "a link is moved as a link";
    EXPECT_TRUE(exists(outside.path("target.bak")));
}

TEST(Trash, WhatIsNeverMoved) {
    TempTree t;
    t.file("start/ro.bak");
    t.setMode("start/ro.bak", 0444);
    t.file("start/kept.bak");
    t.file("not-a-dir");
    EXPECT_EQ(toTrash(t, "ro.bak", t.path("data")), Errc::MarkedReadOnly);
    EXPECT_TRUE(exists(t.path("start/ro.bak")));
    EXPECT_EQ(toTrash(t, "kept.bak", t.path("not-a-dir")), Errc::NoTrash)
        << "no trash can be made under a file";
    EXPECT_TRUE(exists(t.path("start/kept.bak")));
    EXPECT_EQ(deleteFailureReason(Errc::NoTrash), "There is no trash it could be moved to.");
}

// A file on another file system goes to that file system's own trash, found
// from the file's directory however deep it lies: a path longer than the
// system takes in one piece included, with no shallower file of that file
// system trashed before it. The file system is one of the test's own.
TEST(Trash, AnotherFileSystemHasItsOwnTrashAtAnyDepth) {
    const struct {
        const char* name;
        int levels; // directories below "start", each of a 200-byte name
    } cases[] = {{"a file at the top", 0}, {"a file below a path of 8,000 bytes", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.dir("mnt");
        const int result = TestSupport::runOnOwnFileSystem(t.path("mnt"), [&] {
            std::string dir = t.path("mnt/start");
            if (c.levels > 0)
                dir = t.deep("mnt/start", c.levels, std::string(200, 'd'), {c.levels}, "x.bak");
            else
                t.file("mnt/start/x.bak", "on its own file system");
            const std::string trash = t.path("mnt/.Trash-") + std::to_string(geteuid());
            const std::string rel =
                c.levels ? dir.substr(t.path("mnt/start/").size()) + "/x.bak" : "x.bak";
            const std::error_code error = toTrash(t, rel, t.path("data"), "mnt/start");
            const std::string info = readAll(trash + "/info/x.bak.trashinfo");
            const bool landed = !error && exists(trash + "/files/x.bak") &&
                                infoPath(info) == dir + "/x.bak" &&
                                !exists(t.path("data/Trash/files/x.bak"));
            if (!landed)
                std::fprintf(stderr, "error \"%s\", info \"%s\"\n", error.message().c_str(),
                             info.substr(0, 200).c_str());
            return landed ? 0 : 1;
        });
        if (result == TestSupport::kNoOwnFileSystem)
            GTEST_SKIP() << "no mount namespace for a file system of the test's own";
        EXPECT_EQ(result, 0);
    }
}

// The shared trash at a file system's top is used only where it is a real
// directory with the sticky bit (so that users cannot take each other's
// files out of it); otherwise each user's .Trash-UID is.
TEST(Trash, TheSharedTrashOnlyWhereItIsStickyAndReal) {
    const struct {
        const char* name;
        void (*make)(TempTree&);
        bool shared;
    } rows[] = {
        {"sticky",
         [](TempTree& t) {
             t.dir("mnt/.Trash");
             t.setMode("mnt/.Trash", 01777);
         },
         true},
        {"not sticky",
         [](TempTree& t) {
             t.dir("mnt/.Trash");
             t.setMode("mnt/.Trash", 0777);
         },
         false},
        {"a link to a sticky directory",
         [](TempTree& t) {
             t.dir("mnt/elsewhere");
             t.setMode("mnt/elsewhere", 01777);
             t.link("mnt/.Trash", "elsewhere");
         },
         false},
        {"a file", [](TempTree& t) { t.file("mnt/.Trash"); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree t;
        t.dir("mnt");
        const int result = TestSupport::runOnOwnFileSystem(t.path("mnt"), [&] {
            row.make(t);
            t.file("mnt/start/x.bak", "shared or own");
            const std::string uid = std::to_string(geteuid());
            const std::error_code error = toTrash(t, "x.bak", t.path("data"), "mnt/start");
            const bool inShared = exists(t.path("mnt/.Trash/" + uid + "/files/x.bak")) ||
                                  exists(t.path("mnt/elsewhere/" + uid + "/files/x.bak"));
            const bool inOwn = exists(t.path("mnt/.Trash-" + uid + "/files/x.bak"));
            if (error || inShared != row.shared || inOwn == row.shared) {
                std::fprintf(stderr, "error \"%s\", shared %d, own %d\n", error.message().c_str(),
                             inShared, inOwn);
                return 1;
            }
            return 0;
        });
        if (result == TestSupport::kNoOwnFileSystem)
            GTEST_SKIP() << "no mount namespace for a file system of the test's own";
        EXPECT_EQ(result, 0);
    }
}

// The names in directory dir.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Trashes count files named start/name, one after another, each holding its
// number from first on; false at the first that fails.
bool trashCopies(TempTree& tree, const std::string& name, int first, int count) {
    tree.dir("start");
    std::error_code error;
    const RootDir root = RootDir::open(tree.path("start"), RootDir::ForChanging, error);
    Trash trash(tree.path("data"));
    FileDeleter deleter(root, &trash);
    for (int i = first; i < first + count; ++i) {
        tree.file("start/" + name, std::to_string(i));
        if (const std::error_code failed = deleter.remove(tree.path("start/" + name))) {
            ADD_FAILURE() << "copy " << i << ": " << failed.message();
            return false;
        }
    }
    return true;
}

// However many copies of one name the trash already holds, from this run or
// an earlier one, each new copy gets a place of its own, and no file takes
// the place of another (a file without its info file included).
TEST(Trash, EveryCopyOfOneNameGetsItsOwnPlace) {
    TempTree t;
    t.file("data/Trash/files/same.pyc.2", "left without its info file");
    ASSERT_TRUE(trashCopies(t, "same.pyc", 0, 12000));
    ASSERT_TRUE(trashCopies(t, "same.pyc", 12000, 300)) << "a later run, with new names";
    const std::string files = t.path("data/Trash/files/");
    const std::string info = t.path("data/Trash/info/");
    std::vector<std::string> names = namesIn(files);
    EXPECT_EQ(names.size(), 12301u);
    EXPECT_EQ(readAll(files + "same.pyc.2"), "left without its info file");
    EXPECT_FALSE(exists(info + "same.pyc.2.trashinfo"));
    std::vector<bool> seen(12300, false);
    for (const std::string& name : names) {
        if (name == "same.pyc.2")
            continue;
        EXPECT_EQ(infoPath(readAll(info + name + ".trashinfo")), t.path("start/same.pyc")) << name;
        const int number = std::stoi(readAll(files + name));
        ASSERT_TRUE(number >= 0 && number < 12300 && !seen[size_t(number)]) << name;
        seen[size_t(number)] = true;
    }
    EXPECT_EQ(namesIn(info).size(), 12300u);
}

// A name too long to take ".trashinfo" within the 255 bytes a name may have
// is trashed under a shorter name, cut between whole characters; its info
// file keeps the whole path, so a restore gives the file its name back.
TEST(Trash, NamesTooLongForTheirInfoFile) {
    const struct {
        const char* what;
        std::string name;
        bool keepsItsName;
    } cases[] = {
        {"245 bytes", std::string(241, 'a') + ".pyc", true},
        {"246 bytes", std::string(242, 'b') + ".pyc", false},
        {"255 bytes", std::string(251, 'c') + ".pyc", false},
        {"255 bytes of two-byte letters",
         [] {
             std::string s;
             for (int i = 0; i < 126; ++i)
                 s += "\xc3\xa9";
             return s + ".py";
         }(),
         false},
        {"255 bytes that are not UTF-8", std::string(251, '\xff') + ".bak", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        TempTree t;
        for (int copy = 0; copy < 2; ++copy) {
            t.file("start/" + c.name, "copy " + std::to_string(copy));
            ASSERT_FALSE(toTrash(t, c.name, t.path("data")));
        }
        const std::string files = t.path("data/Trash/files/");
        const std::vector<std::string> names = namesIn(files);
        ASSERT_EQ(names.size(), 2u);
        std::set<std::string> contents;
        for (const std::string& name : names) {
            EXPECT_LE(name.size() + std::strlen(".trashinfo"), 255u);
            if (name.size() == c.name.size()) {
                EXPECT_TRUE(c.keepsItsName);
            }
            EXPECT_EQ(infoPath(readAll(t.path("data/Trash/info/") + name + ".trashinfo")),
                      t.path("start/" + c.name));
            if (static_cast<unsigned char>(c.name[0]) >= 0x80 &&
                static_cast<unsigned char>(c.name[0]) < 0xff) {
                EXPECT_TRUE(QString::fromUtf8(name.c_str()).toUtf8() == name.c_str())
                    << "cut between whole characters";
            }
            contents.insert(readAll(files + name));
        }
        EXPECT_EQ(contents, (std::set<std::string>{"copy 0", "copy 1"}));
        if (c.keepsItsName) {
            EXPECT_EQ(readAll(files + c.name), "copy 0");
        }
    }
}

// After the list was built a directory on a listed path becomes a link to a
// directory outside the tree: Move to Trash moves nothing from there.
TEST(Trash, NothingOutsideTheListedTreeMoves) {
    TempTree outside;
    outside.file("victim/inner.bak");
    TempTree t;
    t.file("start/sub/inner.bak");
    t.file("start/top.bak");
    setenv("XDG_DATA_HOME", t.path("data").c_str(), 1);
    CleanupSession session;
    ASSERT_FALSE(session.buildList(TestSupport::search(t.path("start"), {"*.bak"})));
    ASSERT_EQ(rename(t.path("start/sub").c_str(), t.path("sub.old").c_str()), 0);
    t.link("start/sub", outside.path("victim"));
    TestSupport::ScriptedQuestions yes;
    const DeleteSummary summary =
        session.deleteAll(TestSupport::deleteOptions(false, true, true), yes);
    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_TRUE(exists(outside.path("victim/inner.bak")));
    EXPECT_TRUE(exists(t.path("data/Trash/files/top.bak")));
    EXPECT_FALSE(exists(t.path("data/Trash/files/inner.bak")));
    unsetenv("XDG_DATA_HOME");
}

TEST(Trash, TheQuestionsSpeakOfTheTrash) {
    ListFacts facts;
    facts.startDir = "/w";
    facts.complete = true;
    EXPECT_EQ(
        confirmAllText(true, ListTally{12403, 0, 0, 1288490189}, facts, {}),
        "Are you sure you want to move files in the list to the trash?\n12,403 files, 1.3 GB, "
        "found in /w" +
            TestSupport::filtersLine());
    EXPECT_EQ(confirmAllText(false, ListTally{1, 0, 0, 1}, facts, {}),
              "Are you sure you want to delete files in the list permanently?\n1 file, 1 byte, "
              "found in /w" +
                  TestSupport::filtersLine());
    EXPECT_EQ(confirmFileText(true, "/w/a.bak", 2048),
              "Are you sure you want to move this file to the trash?\n\nFile: /w/a.bak (2.0 kB)\n");
    EXPECT_EQ(
        failureText(true, "/w/a.bak", std::make_error_code(std::errc::no_such_file_or_directory)),
        "Could not move file to the trash: /w/a.bak!\nIt no longer exists.");
    EXPECT_EQ(failureText(true, "/w/a.bak", Errc::MarkedReadOnly),
              "Could not move file to the trash: /w/a.bak!\nMake sure it is not marked read-only.");
}

// ---- Undo: what a clean-up moved to the trash comes back -------------------

// Everything below root as it stands: each entry's kind, mode, size,
// modification time, contents or link target; a directory's own time
// changes when entries leave and come back, so it is left out.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    std::vector<std::string> todo{""};
    while (!todo.empty()) {
        const std::string rel = todo.back();
        todo.pop_back();
        DIR* d = opendir((root + rel).c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..")
                continue;
            const std::string child = rel + "/" + n;
            struct stat st;
            if (lstat((root + child).c_str(), &st) != 0)
                continue;
            std::ostringstream facts;
            facts << std::oct << st.st_mode << std::dec << ' ' << st.st_size;
            if (S_ISDIR(st.st_mode)) {
                todo.push_back(child);
            } else {
                facts << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ';
                if (S_ISLNK(st.st_mode)) {
                    char target[4096];
                    const ssize_t length = readlink((root + child).c_str(), target, sizeof target);
                    facts << std::string(target, length > 0 ? size_t(length) : 0);
                } else {
                    facts << readAll(root + child);
                }
            }
            out[child] = facts.str();
        }
        closedir(d);
    }
    return out;
}

// A tree with every kind of entry a clean-up lists: files with names that
// hold a line feed or bytes that are not UTF-8, of several modes and
// times, a link, whole folders, a file alone in folders of its own.
void makeCleanable(TempTree& t) {
    t.file("start/a/x.bak", "x contents");
    t.setMode("start/a/x.bak", 0640);
    t.setTime("start/a/x.bak", 1000000000);
    t.file("start/a/we\nird.bak", "line feed");
    t.file("start/a/raw\xff\xfe.bak", "not utf-8");
    t.setMode("start/a/raw\xff\xfe.bak", 0600);
    t.setTime("start/a/raw\xff\xfe.bak", 1200000000);
    t.link("start/a/l.bak", "x.bak");
    t.file("start/a/keep.txt", "stays");
    t.file("start/b/package.json", "{}");
    t.file("start/b/node_modules/pkg/index.js", std::string(3000, 'j'));
    t.file("start/b/node_modules/pkg/lib/deep.js", "deep");
    t.setTime("start/b/node_modules/pkg/lib/deep.js", 1100000000);
    t.file("start/c/d/e/f.bak", "alone");
}

struct UndoFixture {
    TempTree t;
    std::string record;
    UndoFixture() {
        makeCleanable(t);
        t.dir("config");
        record = UndoRecord::pathBeside(t.path("config/varnolt.INI"));
        setenv("XDG_DATA_HOME", t.path("data").c_str(), 1);
        // What another program put in the trash before.
        t.file("data/Trash/files/theirs.bak", "theirs");
        t.file("data/Trash/info/theirs.bak.trashinfo",
               "[Trash Info]\nPath=/elsewhere/theirs.bak\n");
    }
    ~UndoFixture() { unsetenv("XDG_DATA_HOME"); }
    // Moves every listed entry to the trash, recording the run.
    DeleteSummary cleanUp(bool toTrash = true) {
        CleanupSession session;
        session.setUndoRecordPath(record);
        EXPECT_FALSE(
            session.buildList(TestSupport::search(t.path("start"), {"*.bak", "node_modules/"})));
        TestSupport::ScriptedQuestions yes;
        return session.deleteAll(TestSupport::deleteOptions(false, true, toTrash), yes);
    }
};

TEST(Undo, AWholeRunComesBackByteForByteAfterARestart) {
    UndoFixture f;
    const auto before = snapshot(f.t.path("start"));
    const auto theirs = snapshot(f.t.path("data"));
    const DeleteSummary summary = f.cleanUp();
    ASSERT_EQ(summary.deleted, 6);
    EXPECT_FALSE(exists(f.t.path("start/b/node_modules")));
    EXPECT_FALSE(exists(f.t.path("start/c/d/e/f.bak")));

    // Another session, as after a restart, reads what the run recorded.
    CleanupSession session;
    session.setUndoRecordPath(f.record);
    std::error_code error;
    const UndoRecord record = session.lastCleanUp(error);
    ASSERT_FALSE(error);
    ASSERT_TRUE(record.canUndo());
    EXPECT_EQ(record.entries.size(), 6u);
    EXPECT_EQ(record.bytes(), 10 + 9 + 9 + 5 + 3000 + 4 + 5);
    EXPECT_GT(record.when, 0);

    // Undone on a thread of its own, as the window does.
    QEventLoop loop;
    QObject::connect(&session, &CleanupSession::finished, &loop, &QEventLoop::quit);
    session.startUndo();
    EXPECT_TRUE(session.isBusy());
    loop.exec();
    const RestoreOutcome& outcome = session.lastRestore();
    EXPECT_EQ(outcome.restored, 6);
    EXPECT_TRUE(outcome.complete());
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(snapshot(f.t.path("start")), before);
    EXPECT_EQ(snapshot(f.t.path("data")), theirs) << "the trash as it was, another's entry too";
    EXPECT_FALSE(exists(f.record)) << "nothing is left to undo";
    EXPECT_FALSE(session.lastCleanUp(error).canUndo());
}

// Writes text into the file at path through its own inode until its status
// change time is another than before (the clock the system stamps it with
// may move only every few milliseconds).
void rewriteInPlace(const std::string& path, const std::string& text) {
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    for (int attempt = 0; attempt < 400; ++attempt) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
        }
        struct stat now;
        ASSERT_EQ(lstat(path.c_str(), &now), 0);
        ASSERT_EQ(now.st_ino, before.st_ino) << "the same inode";
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
            now.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            return;
        usleep(5000);
    }
    ADD_FAILURE() << "the change time of " << path << " never moved";
}

// What cannot come back is named, stays in the trash where it still is,
// and can be tried again; the rest comes back all the same.
TEST(Undo, WhatCannotComeBackStaysOrIsNamed) {
    const struct {
        const char* name;
        std::function<void(UndoFixture&)> meanwhile;
        RestoreProblem problem;
        bool stillTrashed;
    } cases[] = {
        {"its place is taken", [](UndoFixture& f) { f.t.file("start/a/x.bak", "a newer x"); },
         RestoreProblem::PlaceTaken, true},
        {"emptied from the trash",
         [](UndoFixture& f) {
             std::remove(f.t.path("data/Trash/files/x.bak").c_str());
             std::remove(f.t.path("data/Trash/info/x.bak.trashinfo").c_str());
         },
         RestoreProblem::GoneFromTrash, false},
        {"another entry under its name in the trash",
         [](UndoFixture& f) {
             std::remove(f.t.path("data/Trash/files/x.bak").c_str());
             f.t.file("data/Trash/files/x.bak", "another program's x");
         },
         RestoreProblem::GoneFromTrash, false},
        // Its device and inode are those recorded; only its change time
        // tells that it is not the file that was moved.
        {"written to in the trash, its inode kept",
         [](UndoFixture& f) {
             rewriteInPlace(f.t.path("data/Trash/files/x.bak"), "written in the trash");
         },
         RestoreProblem::GoneFromTrash, false},
        {"emptied from the trash, and another file in its place",
         [](UndoFixture& f) {
             f.t.file("start/a/x.bak", "a newer x");
             std::remove(f.t.path("data/Trash/files/x.bak").c_str());
             std::remove(f.t.path("data/Trash/info/x.bak.trashinfo").c_str());
         },
         RestoreProblem::GoneFromTrash, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UndoFixture f;
        const auto before = snapshot(f.t.path("start"));
        ASSERT_EQ(f.cleanUp().deleted, 6);
        const std::string trashedX = readAll(f.t.path("data/Trash/files/x.bak"));
        c.meanwhile(f);
        const std::string xNow = readAll(f.t.path("start/a/x.bak"));
        const std::string inTrash = readAll(f.t.path("data/Trash/files/x.bak"));
        const RestoreOutcome outcome = undoRecordedCleanUp(f.record);
        EXPECT_EQ(outcome.restored, 5);
        ASSERT_EQ(outcome.notRestored.size(), 1u);
        EXPECT_EQ(outcome.notRestored[0].problem, c.problem);
        EXPECT_EQ(outcome.notRestored[0].entry.originalPath, f.t.path("start/a/x.bak"));
        EXPECT_EQ(readAll(f.t.path("start/a/x.bak")), xNow) << "never written over";
        EXPECT_EQ(readAll(f.t.path("data/Trash/files/x.bak")), inTrash) << "never touched";
        EXPECT_EQ(readAll(f.t.path("start/b/node_modules/pkg/lib/deep.js")), "deep");
        std::error_code error;
        const UndoRecord left = UndoRecord::load(f.record, error);
        EXPECT_EQ(left.entries.size(), c.stillTrashed ? 1u : 0u);
        if (c.stillTrashed) {
            EXPECT_TRUE(exists(f.t.path("data/Trash/info/x.bak.trashinfo")));
            // Once its place is free, it comes back too.
            std::remove(f.t.path("start/a/x.bak").c_str());
            EXPECT_EQ(undoRecordedCleanUp(f.record).restored, 1);
            EXPECT_EQ(readAll(f.t.path("start/a/x.bak")), trashedX);
            EXPECT_EQ(snapshot(f.t.path("start")), before);
            EXPECT_FALSE(exists(f.record));
        }
    }
}

// A trash out of reach (its drive not mounted now) keeps every entry for
// the next Undo.
TEST(Undo, ATrashOutOfReachKeepsItsEntries) {
    UndoFixture f;
    const auto before = snapshot(f.t.path("start"));
    ASSERT_EQ(f.cleanUp().deleted, 6);
    ASSERT_EQ(rename(f.t.path("data").c_str(), f.t.path("away").c_str()), 0);
    const RestoreOutcome out = undoRecordedCleanUp(f.record);
    EXPECT_EQ(out.restored, 0);
    ASSERT_EQ(out.notRestored.size(), 6u);
    EXPECT_EQ(out.notRestored[0].problem, RestoreProblem::Failed);
    ASSERT_EQ(rename(f.t.path("away").c_str(), f.t.path("data").c_str()), 0);
    EXPECT_EQ(undoRecordedCleanUp(f.record).restored, 6);
    EXPECT_EQ(snapshot(f.t.path("start")), before);
}

// A folder on the way that is gone is made again by the user, with the
// permissions a new folder gets, but never writable by group or others
// whatever the mask: others could change the way back through it.
TEST(Undo, AFolderOnTheWayIsMadeAgain) {
    const struct { mode_t mask, mode; } rows[] = {{022, 0755}, {0, 0755}, {002, 0755}, {077, 0700}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mask);
        UndoFixture f;
        ASSERT_EQ(f.cleanUp().deleted, 6);
        ASSERT_EQ(rmdir(f.t.path("start/c/d/e").c_str()), 0);
        ASSERT_EQ(rmdir(f.t.path("start/c/d").c_str()), 0);
        const mode_t mask = umask(row.mask);
        const RestoreOutcome outcome = undoRecordedCleanUp(f.record);
        umask(mask);
        EXPECT_EQ(outcome.restored, 6);
        EXPECT_EQ(readAll(f.t.path("start/c/d/e/f.bak")), "alone");
        for (const char* made : {"start/c/d", "start/c/d/e"}) {
            struct stat st;
            ASSERT_EQ(stat(f.t.path(made).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, row.mode) << made;
            EXPECT_EQ(st.st_uid, geteuid()) << made;
        }
    }
}

// Deleting for good leaves nothing to undo, and says so; a record that
// cannot be read whole undoes nothing.
TEST(Undo, NothingIsGuessed) {
    {
        UndoFixture f;
        ASSERT_EQ(f.cleanUp(false).deleted, 6);
        std::error_code error;
        const UndoRecord record = UndoRecord::load(f.record, error);
        EXPECT_FALSE(error);
        EXPECT_TRUE(record.permanent);
        EXPECT_FALSE(record.canUndo());
        EXPECT_EQ(undoUnavailableText(record, error),
                  "The last clean-up deleted for good: it cannot be undone. Move to Trash makes "
                  "a clean-up that can be.");
        EXPECT_EQ(undoRecordedCleanUp(f.record).restored, 0);
    }
    UndoFixture f;
    ASSERT_EQ(f.cleanUp().deleted, 6);
    const std::string good = readAll(f.record);
    const auto trashed = snapshot(f.t.path("data"));
    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"cut short", good.substr(0, good.size() - 3)},
        {"another header", "Varnolt undo 9" + good.substr(good.find('\n'))},
        {"a name reaching out of the trash",
         good + f.t.path("data/Trash") + "\t..\t/x\t1\t2\t3\tf\t0\n"},
        {"a path that is not absolute",
         good + f.t.path("data/Trash") + "\tx\tx.bak\t1\t2\t3\tf\t0\n"},
        {"a bad escape", good + f.t.path("data/Trash") + "\tx%G1\t/x\t1\t2\t3\tf\t0\n"},
        {"a field missing", good + f.t.path("data/Trash") + "\tx\t/x\t1\t2\t3\tf\n"},
        // Numbers no run writes: none of them may wrap into one that fits.
        {"a device past 64 bits",
         good + f.t.path("data/Trash") + "\tx\t/x\t18446744073709551616\t2\t3\tf\t0\n"},
        {"an inode of 20 nines",
         good + f.t.path("data/Trash") + "\tx\t/x\t1\t99999999999999999999\t3\tf\t0\n"},
        {"a size past 63 bits",
         good + f.t.path("data/Trash") + "\tx\t/x\t1\t2\t3\tf\t9223372036854775808\n"},
        {"a change time past 63 bits",
         good + f.t.path("data/Trash") + "\tx\t/x\t1\t2\t9223372036854775808\tf\t0\n"},
        {"a negative size", good + f.t.path("data/Trash") + "\tx\t/x\t1\t2\t3\tf\t-1\n"},
        {"a time of the run past 63 bits",
         "Varnolt undo 1\nWhen=9223372036854775808" + good.substr(good.find("\nPermanent="))},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        TestSupport::writeAll(f.record, d.text);
        std::error_code error;
        EXPECT_FALSE(UndoRecord::load(f.record, error).canUndo());
        EXPECT_EQ(error, Errc::DamagedRecord);
        const RestoreOutcome outcome = undoRecordedCleanUp(f.record);
        EXPECT_EQ(outcome.error, Errc::DamagedRecord);
        EXPECT_EQ(outcome.restored, 0);
        EXPECT_EQ(snapshot(f.t.path("data")), trashed);
    }
}

// A clean-up on another file system went to that file system's own trash,
// and comes back from there.
TEST(Undo, FromTheTrashOfAnotherFileSystem) {
    TempTree t;
    t.dir("mnt");
    t.dir("config");
    const std::string record = UndoRecord::pathBeside(t.path("config/varnolt.INI"));
    setenv("XDG_DATA_HOME", t.path("data").c_str(), 1);
    const int result = TestSupport::runOnOwnFileSystem(t.path("mnt"), [&] {
        t.file("mnt/start/x.bak", "on its own file system");
        t.file("mnt/start/sub/node_modules/m.js", "m");
        const auto before = snapshot(t.path("mnt/start"));
        CleanupSession session;
        session.setUndoRecordPath(record);
        if (session.buildList(TestSupport::search(t.path("mnt/start"), {"*.bak", "node_modules/"})))
            return 2;
        TestSupport::ScriptedQuestions yes;
        if (session.deleteAll(TestSupport::deleteOptions(false, true, true), yes).deleted != 2)
            return 3;
        const std::string trash = t.path("mnt/.Trash-") + std::to_string(geteuid());
        if (!exists(trash + "/files/x.bak") || exists(t.path("data/Trash/files/x.bak")))
            return 4;
        const RestoreOutcome outcome = session.undoLastCleanUp();
        if (outcome.restored != 2 || snapshot(t.path("mnt/start")) != before ||
            exists(trash + "/files/x.bak") || exists(trash + "/info/x.bak.trashinfo")) {
            std::fprintf(stderr, "restored %d\n", outcome.restored);
            return 1;
        }
        return 0;
    });
    unsetenv("XDG_DATA_HOME");
    if (result == TestSupport::kNoOwnFileSystem)
        GTEST_SKIP() << "no mount namespace for a file system of the test's own";
    EXPECT_EQ(result, 0);
}

// ---- Undo: the way back -----------------------------------------------------

// What stands in the trash at trashDir/files/name now, as a clean-up that
// moved it from originalPath records it.
TrashedEntry trashedAs(const std::string& trashDir, const std::string& name,
                       const std::string& originalPath) {
    struct stat st;
    EXPECT_EQ(lstat((trashDir + "/files/" + name).c_str(), &st), 0);
    return {trashDir,
            name,
            originalPath,
            std::uint64_t(st.st_dev),
            std::uint64_t(st.st_ino),
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            S_ISDIR(st.st_mode),
            std::int64_t(st.st_size)};
}

// Whose a folder on the way back is: the user's who runs Undo (nobody
// where the test runs as root), root's, or another user's.
enum class Owner { User, Root, Other };

// An entry goes back only through folders no other user can change, checked
// on the folders it goes through: another user could otherwise take it
// (a folder made again in a shared folder such as /tmp, once the user's
// own went), or swap a folder on the way for one of theirs. Where the test
// runs as root, Undo runs as nobody and the folders belong to root, to
// nobody or to another user; otherwise only the rows with the user's own
// folders run.
TEST(Undo, OnlyThroughFoldersNoOtherUserCanChange) {
    const bool asRoot = geteuid() == 0;
    const uid_t user = asRoot ? 65534 : geteuid();
    const gid_t userGroup = asRoot ? 65534 : getegid();
    constexpr uid_t kOther = 65533;
    struct Folder {
        Owner owner;
        mode_t mode; // 0: gone
    };
    const std::error_code back;
    const std::error_code another = Errc::FolderOfAnotherUser;
    const std::error_code writable = Errc::FolderWritableByOthers;
    // The entry goes back to way/into/x.bak; refused names the folder that
    // keeps it in the trash.
    const struct {
        const char* name;
        Folder way, into;
        std::error_code why;
        const char* refused;
    } rows[] = {
        {"the user's own folders", {Owner::User, 0755}, {Owner::User, 0755}, back, ""},
        {"the user's own, open to all", {Owner::User, 0755}, {Owner::User, 0777}, back, ""},
        {"made again by another user, open to all",
         {Owner::User, 0755},
         {Owner::Other, 0777},
         another,
         "way/into"},
        {"another user's, closed to others",
         {Owner::User, 0755},
         {Owner::Other, 0755},
         another,
         "way/into"},
        {"another user's on the way", {Owner::Other, 0755}, {Owner::User, 0755}, another, "way"},
        {"root's on the way, closed to others", {Owner::Root, 0755}, {Owner::User, 0755}, back, ""},
        {"root's, open to all", {Owner::User, 0755}, {Owner::Root, 0777}, writable, "way/into"},
        {"root's, open to the user's group",
         {Owner::User, 0755},
         {Owner::Root, 0775},
         writable,
         "way/into"},
        {"root's and sticky, as /tmp is",
         {Owner::User, 0755},
         {Owner::Root, 01777},
         writable,
         "way/into"},
        {"through root's sticky folder", {Owner::Root, 01777}, {Owner::User, 0755}, back, ""},
        {"through root's folder open to all",
         {Owner::Root, 0777},
         {Owner::User, 0755},
         writable,
         "way"},
        {"gone from root's sticky folder: made again",
         {Owner::Root, 01777},
         {Owner::User, 0},
         back,
         ""},
    };
    int needRoot = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!asRoot && (row.way.owner != Owner::User || row.into.owner != Owner::User)) {
            ++needRoot;
            continue;
        }
        TempTree t;
        const auto own = [&](const std::string& rel, Folder folder) {
            t.dir(rel);
            const uid_t uid = folder.owner == Owner::User   ? user
                              : folder.owner == Owner::Root ? 0
                                                            : kOther;
            const gid_t gid = folder.owner == Owner::Other ? kOther : userGroup;
            if (asRoot) {
                ASSERT_EQ(chown(t.path(rel).c_str(), uid, gid), 0);
            }
            t.setMode(rel, folder.mode);
        };
        // The tree's own folder is root's (or the user's) and closed to
        // others; the trash is the user's.
        t.setMode("", 0755);
        t.file("data/Trash/files/x.bak", "moved");
        t.file("data/Trash/info/x.bak.trashinfo", "[Trash Info]\n");
        for (const char* rel : {"data", "data/Trash", "data/Trash/files", "data/Trash/info",
                                "data/Trash/files/x.bak", "data/Trash/info/x.bak.trashinfo"})
            if (asRoot) {
                ASSERT_EQ(chown(t.path(rel).c_str(), user, userGroup), 0);
            }
        own("way", row.way);
        if (row.into.mode != 0)
            own("way/into", row.into);
        const TrashedEntry entry =
            trashedAs(t.path("data/Trash"), "x.bak", t.path("way/into/x.bak"));
        const std::string refused = *row.refused ? t.path(row.refused) : std::string();
        const int result = TestSupport::runUnprivileged([&] {
            const mode_t mask = umask(0);
            const RestoreOutcome outcome = restoreFromTrash({entry});
            umask(mask);
            const bool as = !row.why ? outcome.restored == 1 && outcome.notRestored.empty()
                                     : outcome.restored == 0 && outcome.notRestored.size() == 1 &&
                                           outcome.notRestored[0].error == row.why &&
                                           outcome.notRestored[0].folder == refused &&
                                           outcome.left.size() == 1;
            if (!as)
                std::fprintf(
                    stderr, "restored %d, %s at %s\n", outcome.restored,
                    outcome.notRestored.empty() ? "-"
                                                : outcome.notRestored[0].error.message().c_str(),
                    outcome.notRestored.empty() ? "-" : outcome.notRestored[0].folder.c_str());
            return as ? 0 : 1;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(exists(t.path("way/into/x.bak")), !row.why);
        EXPECT_EQ(exists(t.path("data/Trash/files/x.bak")), bool(row.why)) << "kept in the trash";
        if (row.into.mode == 0) {
            struct stat st;
            ASSERT_EQ(stat(t.path("way/into").c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, user) << "made by the user";
            EXPECT_EQ(st.st_mode & 07777, 0755u) << "whatever the mask";
        }
    }
    if (needRoot > 0)
        GTEST_SKIP() << needRoot << " rows give folders to root or to another user: run as root";
}

// ---- Undo: the record -------------------------------------------------------

// Holds a run at the step it calls hold() from, until release().
class Hold {
public:
    void hold() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    bool waitHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_held; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false, m_released = false;
};

// The place of the entry that was at rel in the record's order.
size_t indexOf(const UndoRecord& record, const std::string& path) {
    for (size_t i = 0; i < record.entries.size(); ++i)
        if (record.entries[i].originalPath == path)
            return i;
    ADD_FAILURE() << path << " is not recorded";
    return 0;
}

// While an Undo runs, another Undo or a clean-up changes the record: each
// waits for the other, so that nothing recorded is lost and nothing put
// back stays recorded. The first Undo finds x.bak's place taken and holds
// right after; the second then frees that place and undoes, or a clean-up
// records itself.
TEST(Undo, ChangesOfTheRecordAtOnceAreNeverLost) {
    const struct {
        const char* name;
        bool anotherUndo;
    } rows[] = {{"another Undo", true}, {"a clean-up", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UndoFixture f;
        const auto before = snapshot(f.t.path("start"));
        ASSERT_EQ(f.cleanUp().deleted, 6);
        std::error_code error;
        const size_t x = indexOf(UndoRecord::load(f.record, error), f.t.path("start/a/x.bak"));
        f.t.file("start/a/x.bak", "in its place");
        Hold hold;
        size_t steps = 0;
        UndoControl control;
        control.step = [&] {
            if (++steps == x + 1)
                hold.hold();
        };
        RestoreOutcome first, second;
        std::thread undo([&] { first = undoRecordedCleanUp(f.record, control); });
        ASSERT_TRUE(hold.waitHeld());
        UndoRecord later;
        later.when = 42;
        later.entries = {{f.t.path("data/Trash"), "later.bak", "/w/later.bak", 1, 2, 3, false, 7}};
        if (row.anotherUndo)
            std::remove(f.t.path("start/a/x.bak").c_str());
        std::atomic<bool> through{false};
        std::thread meanwhile([&] {
            if (row.anotherUndo)
                second = undoRecordedCleanUp(f.record);
            else
                EXPECT_FALSE(later.save(f.record));
            through = true;
        });
        // Until it is through, or long enough to show that it waits.
        for (int i = 0; i < 30 && !through; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        hold.release();
        undo.join();
        meanwhile.join();
        const UndoRecord left = UndoRecord::load(f.record, error);
        EXPECT_FALSE(error);
        if (row.anotherUndo) {
            EXPECT_EQ(first.restored + second.restored, 6);
            EXPECT_EQ(snapshot(f.t.path("start")), before);
            EXPECT_TRUE(left.entries.empty()) << "nothing already put back stays recorded";
            EXPECT_FALSE(exists(f.record));
        } else {
            EXPECT_EQ(first.restored, 5);
            ASSERT_EQ(left.entries.size(), 1u) << "the clean-up recorded after the Undo";
            EXPECT_EQ(left.entries[0].name, "later.bak");
            EXPECT_EQ(left.when, 42);
        }
    }
}

// An Undo stops before the next entry once it is asked to, and while it
// waits for the record's lock; what it did not try stays recorded for the
// next one.
TEST(Undo, AnUndoStopsBetweenEntriesAndWhileItWaits) {
    const struct {
        const char* name;
        bool waiting; // the test holds the record's lock
        int restored;
    } rows[] = {{"after two entries", false, 2}, {"waiting for the record", true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UndoFixture f;
        const auto before = snapshot(f.t.path("start"));
        ASSERT_EQ(f.cleanUp().deleted, 6);
        std::atomic<bool> stop{false};
        int steps = 0;
        UndoControl control;
        control.stop = &stop;
        control.step = [&] {
            if (++steps == 2)
                stop = true;
        };
        std::optional<UndoRecordLock> held;
        if (row.waiting) {
            held.emplace(f.record);
            ASSERT_FALSE(held->error());
        }
        RestoreOutcome outcome;
        std::thread undo([&] { outcome = undoRecordedCleanUp(f.record, control); });
        if (row.waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop = true;
        }
        undo.join();
        held.reset();
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(outcome.restored, row.restored);
        EXPECT_NE(restoreSummaryText(outcome).indexOf(
                      "Cancelled: the rest stays in the trash for the next Undo."),
                  -1)
            << restoreSummaryText(outcome).toStdString();
        std::error_code error;
        EXPECT_EQ(UndoRecord::load(f.record, error).entries.size(), size_t(6 - row.restored));
        EXPECT_EQ(undoRecordedCleanUp(f.record).restored, 6 - row.restored);
        EXPECT_EQ(snapshot(f.t.path("start")), before);
    }
    // A lock held too long is given up, and said so.
    TempTree t;
    const std::string record = UndoRecord::pathBeside(t.path("config/varnolt.INI"));
    const UndoRecordLock first(record);
    ASSERT_FALSE(first.error());
    const UndoRecordLock second(record, nullptr, std::chrono::milliseconds(30));
    EXPECT_EQ(second.error(), Errc::RecordBusy);
}

// Undo puts back only what its question named: a clean-up recorded after
// the question is not undone on that answer, while entries another Undo
// put back meanwhile are simply passed over.
TEST(Undo, AnUndoPutsBackOnlyWhatItWasAskedAbout) {
    const struct {
        const char* name;
        bool anotherCleanUp;
        int restored;
    } rows[] = {{"another clean-up since", true, 0}, {"some put back since", false, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UndoFixture f;
        ASSERT_EQ(f.cleanUp().deleted, 6);
        std::error_code error;
        const UndoRecord agreed = UndoRecord::load(f.record, error);
        UndoRecord now = agreed;
        if (row.anotherCleanUp) {
            now.when += 1;
            now.entries = {
                {f.t.path("data/Trash"), "theirs.bak", "/elsewhere/theirs.bak", 1, 2, 3, false, 6}};
        } else {
            ASSERT_EQ(restoreFromTrash({now.entries.begin(), now.entries.begin() + 3}).restored, 3);
            now.entries.erase(now.entries.begin(), now.entries.begin() + 3);
        }
        ASSERT_FALSE(now.save(f.record));
        UndoControl control;
        control.agreed = &agreed;
        const RestoreOutcome outcome = undoRecordedCleanUp(f.record, control);
        EXPECT_EQ(outcome.restored, row.restored);
        EXPECT_EQ(outcome.superseded, row.anotherCleanUp);
        EXPECT_EQ(UndoRecord::load(f.record, error).entries.size(), row.anotherCleanUp ? 1u : 0u);
        if (row.anotherCleanUp) {
            EXPECT_EQ(restoreSummaryText(outcome),
                      "Nothing was put back. Another clean-up was recorded after the question: "
                      "Undo again to put that one back.");
            EXPECT_EQ(readAll(f.t.path("data/Trash/files/theirs.bak")), "theirs");
        }
    }
}

// Entries another program put back (a file manager's restore) are back:
// nothing is said to be missing, and Undo is complete. A file at the place
// with the inode recorded but born at another time is not the one moved (a
// file made after it was emptied from the trash, on its freed inode).
TEST(Undo, WhatAnotherProgramPutBackCountsAsBack) {
    const struct {
        const char* name;
        bool bornLater;
        const char* said;
    } rows[] = {
        {"as they were moved", false,
         "Put back 4 entries (28 bytes). Back in their places already: 2."},
        {"a file born later on the same inode", true,
         "Put back 4 entries (28 bytes). No longer in the trash: 1. Back in their places "
         "already: 1."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UndoFixture f;
        const auto before = snapshot(f.t.path("start"));
        ASSERT_EQ(f.cleanUp().deleted, 6);
        for (const auto& [inTrash, place] :
             {std::pair<std::string, std::string>{"x.bak", "start/a/x.bak"},
              {"node_modules", "start/b/node_modules"}}) {
            ASSERT_EQ(
                rename(f.t.path("data/Trash/files/" + inTrash).c_str(), f.t.path(place).c_str()),
                0);
            ASSERT_EQ(std::remove(f.t.path("data/Trash/info/" + inTrash + ".trashinfo").c_str()),
                      0);
        }
        if (row.bornLater) {
            std::error_code error;
            UndoRecord record = UndoRecord::load(f.record, error);
            record.entries[indexOf(record, f.t.path("start/a/x.bak"))].born += 1;
            ASSERT_FALSE(record.save(f.record));
        }
        const RestoreOutcome outcome = undoRecordedCleanUp(f.record);
        EXPECT_EQ(outcome.restored, 4);
        EXPECT_EQ(outcome.alreadyBack, row.bornLater ? 1 : 2);
        EXPECT_EQ(outcome.complete(), !row.bornLater);
        EXPECT_EQ(restoreSummaryText(outcome), row.said);
        EXPECT_EQ(snapshot(f.t.path("start")), before);
        EXPECT_FALSE(exists(f.record));
    }
}

// The record is read without waiting, only as a regular file and never
// larger than a record may be; anything else undoes nothing, and says why.
TEST(Undo, RecordsThatAreNotRead) {
    const struct {
        const char* name;
        std::function<void(UndoFixture&)> make;
        std::error_code error;
    } rows[] = {
        {"a FIFO", [](UndoFixture& f) { ASSERT_EQ(mkfifo(f.record.c_str(), 0600), 0); },
         Errc::NotRegularFile},
        {"larger than a record may be",
         [](UndoFixture& f) {
             const std::string good = readAll(f.record + ".good");
             TestSupport::writeAll(f.record, good);
             ASSERT_EQ(truncate(f.record.c_str(), UndoRecord::kMaxBytes + 1), 0);
         },
         Errc::RecordTooLarge},
        {"a folder", [](UndoFixture& f) { f.t.dir("config/varnolt-undo"); },
         std::make_error_code(std::errc::is_a_directory)},
        {"a link to a record",
         [](UndoFixture& f) {
             ASSERT_EQ(symlink((f.record + ".good").c_str(), f.record.c_str()), 0);
         },
         std::make_error_code(std::errc::too_many_symbolic_link_levels)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UndoFixture f;
        ASSERT_EQ(f.cleanUp().deleted, 6);
        ASSERT_EQ(rename(f.record.c_str(), (f.record + ".good").c_str()), 0);
        row.make(f);
        const auto trashed = snapshot(f.t.path("data"));
        auto loading = std::async(std::launch::async, [&] {
            std::error_code error;
            UndoRecord::load(f.record, error);
            return error;
        });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the record is waited on";
            // A writer that comes and goes lets the reading end.
            close(open(f.record.c_str(), O_WRONLY));
            loading.get();
            continue;
        }
        EXPECT_EQ(loading.get(), row.error);
        const RestoreOutcome outcome = undoRecordedCleanUp(f.record);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(outcome.restored, 0);
        EXPECT_EQ(snapshot(f.t.path("data")), trashed);
    }
    EXPECT_EQ(undoUnavailableText(UndoRecord(), Errc::RecordTooLarge),
              "Nothing can be undone: the record of the last clean-up cannot be read (it is "
              "larger than the 256 MB a record of this program may hold).");
}

// The record is written under a name of its own, then renamed: whatever
// stands at another name beside it (a name an earlier version wrote
// through) is never written through, and nothing is left behind.
TEST(Undo, TheRecordIsWrittenUnderANameOfItsOwn) {
    const struct {
        const char* name;
        std::function<void(TempTree&, const std::string&)> plant;
    } rows[] = {
        {"a folder", [](TempTree& t, const std::string& at) { t.dir(at); }},
        {"a link to another file",
         [](TempTree& t, const std::string& at) {
             t.file("elsewhere", "not the record");
             t.link(at, t.path("elsewhere"));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree t;
        t.dir("config");
        const std::string record = UndoRecord::pathBeside(t.path("config/varnolt.INI"));
        row.plant(t, "config/varnolt-undo.new");
        UndoRecord written;
        written.when = 1700000000;
        written.entries = {{"/t", "a.bak", "/w/a.bak", 1, 2, -3, false, 1200}};
        ASSERT_FALSE(written.save(record));
        ASSERT_FALSE(written.save(record)) << "and again over the first";
        std::error_code error;
        const UndoRecord read = UndoRecord::load(record, error);
        EXPECT_FALSE(error);
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].changed, -3);
        EXPECT_EQ(read.when, 1700000000);
        std::vector<std::string> names = namesIn(t.path("config"));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"varnolt-undo", "varnolt-undo.lock",
                                                   "varnolt-undo.new"}));
        if (exists(t.path("elsewhere"))) {
            EXPECT_EQ(readAll(t.path("elsewhere")), "not the record");
        }
    }
}

// Sizes a record holds that add up to more than a number holds are said
// as the largest there is, never as a number that wrapped.
TEST(Undo, SizesBeyondWhatANumberHolds) {
    UndoFixture f;
    ASSERT_EQ(f.cleanUp().deleted, 6);
    std::error_code error;
    UndoRecord record = UndoRecord::load(f.record, error);
    for (TrashedEntry& e : record.entries)
        e.bytes = 4000000000000000000;
    ASSERT_FALSE(record.save(f.record));
    record = UndoRecord::load(f.record, error);
    EXPECT_EQ(record.bytes(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(undoQuestionText(record).startsWith("Put back 5 files and 1 folder, 9.2 EB, "))
        << undoQuestionText(record).toStdString();
    const RestoreOutcome outcome = undoRecordedCleanUp(f.record);
    EXPECT_EQ(outcome.restored, 6);
    EXPECT_EQ(outcome.bytes, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(restoreSummaryText(outcome), "Put back 6 entries (9.2 EB).");
}

TEST(Undo, TheQuestionAndTheSummarySayWhatComesBack) {
    UndoRecord record;
    record.when = QDateTime(QDate(2026, 12, 14), QTime(10, 0)).toSecsSinceEpoch();
    record.entries = {{"/t", "a.bak", "/w/a.bak", 1, 2, 0, false, 1200},
                      {"/t", "node_modules", "/w/node_modules", 1, 3, 0, true, 2000000}};
    EXPECT_EQ(undoQuestionText(record),
              "Put back 1 file and 1 folder, 2.0 MB, moved to the trash on 12/14/26 10:00 AM?");
    RestoreOutcome outcome;
    outcome.restored = 1;
    outcome.bytes = 1200;
    outcome.notRestored = {{record.entries[1], RestoreProblem::PlaceTaken, {}, {}}};
    EXPECT_EQ(restoreSummaryText(outcome),
              "Put back 1 entry (1.2 kB). Kept in the trash, their place being taken: 1.");
    EXPECT_EQ(notRestoredText(outcome.notRestored[0]),
              "/w/node_modules stays in the trash: something else is in its place.");
    // A folder on the way that keeps an entry is named with why.
    const NotRestored theirs{record.entries[0], RestoreProblem::Failed, Errc::FolderOfAnotherUser,
                             "/tmp/w"};
    EXPECT_EQ(notRestoredText(theirs),
              "/w/a.bak stays in the trash: /tmp/w on its way belongs to another user.");
    const NotRestored open{record.entries[0], RestoreProblem::Failed, Errc::FolderWritableByOthers,
                           "/tmp"};
    EXPECT_EQ(notRestoredText(open),
              "/w/a.bak stays in the trash: other users may write to /tmp on its way.");
    outcome.notRestored = {theirs};
    EXPECT_EQ(restoreSummaryText(outcome), "Put back 1 entry (1.2 kB). Could not be put back: 1.");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
