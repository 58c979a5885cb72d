// SPDX-License-Identifier: GPL-3.0-or-later
// Moving listed files to the desktop's trash: where they land, what the
// trash records about them, and what is never moved.

#include "deletion/filedeleter.h"
#include "deletion/trash.h"
#include "errors.h"
#include "list/cleanupsession.h"
#include "support/ownfilesystem.h"
#include "support/qtprint.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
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
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, ".."))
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
        "found in /w");
    EXPECT_EQ(confirmAllText(false, ListTally{1, 0, 0, 1}, facts, {}),
              "Are you sure you want to delete files in the list permanently?\n1 file, 1 byte, "
              "found in /w");
    EXPECT_EQ(confirmFileText(true, "/w/a.bak", 2048),
              "Are you sure you want to move this file to the trash?\n\nFile: /w/a.bak (2.0 kB)\n");
    EXPECT_EQ(
        failureText(true, "/w/a.bak", std::make_error_code(std::errc::no_such_file_or_directory)),
        "Could not move file to the trash: /w/a.bak!\nIt no longer exists.");
    EXPECT_EQ(failureText(true, "/w/a.bak", Errc::MarkedReadOnly),
              "Could not move file to the trash: /w/a.bak!\nMake sure it is not marked read-only.");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
