// SPDX-License-Identifier: GPL-3.0-or-later
// Moving listed files to the desktop's trash: where they land, what the
// trash records about them, and what is never moved.

#include "core/cleanupsession.h"
#include "core/errors.h"
#include "core/filedeleter.h"
#include "core/trash.h"
#include "support/qtprint.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::exists;
using namespace Varnolt;
using testsupport::TempTree;

namespace {

std::string ReadAll(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The raw bytes a trash info file's Path stands for.
std::string PercentDecoded(const std::string& Text) {
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '%' && i + 2 < Text.size()) {
            out += static_cast<char>(std::stoi(Text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += Text[i];
        }
    }
    return out;
}

std::string InfoPath(const std::string& Info) {
    std::smatch m;
    const std::regex path("\\nPath=([^\\n]*)\\n");
    return std::regex_search(Info, m, path) ? PercentDecoded(m[1]) : std::string();
}

// Deletes Rel below Tree's "start" to the trash in Data; the error, if any.
std::error_code ToTrash(TempTree& Tree, const std::string& Rel, const std::string& Data) {
    std::error_code error;
    const RootDir root = RootDir::open(Tree.path("start"), RootDir::ForChanging, error);
    EXPECT_FALSE(error);
    Trash trash(Data);
    FileDeleter deleter(root, &trash);
    return deleter.remove(Tree.path("start/" + Rel));
}

TEST(Trash, AFileLandsInFilesWithItsInfo) {
    TempTree t;
    t.file("start/sub/old.bak", "12345");
    const std::string data = t.path("data");
    ASSERT_FALSE(ToTrash(t, "sub/old.bak", data));
    EXPECT_FALSE(exists(t.path("start/sub/old.bak")));
    EXPECT_EQ(ReadAll(data + "/Trash/files/old.bak"), "12345");
    const std::string info = ReadAll(data + "/Trash/info/old.bak.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_EQ(InfoPath(info), t.path("start/sub/old.bak"));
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
    ASSERT_FALSE(ToTrash(t, "a/same.bak", data));
    ASSERT_FALSE(ToTrash(t, "b/same.bak", data));
    EXPECT_EQ(ReadAll(data + "/Trash/files/same.bak"), "first");
    EXPECT_EQ(ReadAll(data + "/Trash/files/same.bak.2"), "second");
    EXPECT_EQ(InfoPath(ReadAll(data + "/Trash/info/same.bak.2.trashinfo")),
              t.path("start/b/same.bak"));

    ASSERT_FALSE(ToTrash(t, "bad\xff\xfe name%.bak", data));
    const std::string info = ReadAll(data + "/Trash/info/bad\xff\xfe name%.bak.trashinfo");
    EXPECT_NE(info.find("bad%FF%FE%20name%25.bak"), std::string::npos) << info;
    EXPECT_EQ(InfoPath(info), t.path("start/bad\xff\xfe name%.bak")) << "the same bytes come back";

    ASSERT_FALSE(ToTrash(t, "link.bak", data));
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
    EXPECT_EQ(ToTrash(t, "ro.bak", t.path("data")), Errc::MarkedReadOnly);
    EXPECT_TRUE(exists(t.path("start/ro.bak")));
    EXPECT_EQ(ToTrash(t, "kept.bak", t.path("not-a-dir")), Errc::NoTrash)
        << "no trash can be made under a file";
    EXPECT_TRUE(exists(t.path("start/kept.bak")));
    EXPECT_EQ(deleteFailureReason(Errc::NoTrash), "There is no trash it could be moved to.");
}

// A file on another file system goes to that file system's own trash.
TEST(Trash, AnotherFileSystemHasItsOwnTrash) {
    struct stat shm, tmp;
    if (stat("/dev/shm", &shm) != 0 || stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system to try";
    const char* before = std::getenv("TMPDIR");
    setenv("TMPDIR", "/dev/shm", 1);
    TempTree t;
    if (before)
        setenv("TMPDIR", before, 1);
    else
        unsetenv("TMPDIR");
    t.file("start/x.bak", "on shm");
    TempTree home;
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(geteuid());
    const bool existed = exists(trash);
    ASSERT_FALSE(ToTrash(t, "x.bak", home.path("data")));
    EXPECT_FALSE(exists(home.path("data/Trash/files/x.bak")));
    // Names in a shared trash may clash with earlier runs: find ours.
    bool found = false;
    for (int n = 1; n < 100 && !found; ++n) {
        const std::string name = n == 1 ? "x.bak" : "x.bak." + std::to_string(n);
        if (InfoPath(ReadAll(trash + "/info/" + name + ".trashinfo")) == t.path("start/x.bak")) {
            found = true;
            EXPECT_EQ(ReadAll(trash + "/files/" + name), "on shm");
            unlink((trash + "/files/" + name).c_str());
            unlink((trash + "/info/" + name + ".trashinfo").c_str());
        }
    }
    EXPECT_TRUE(found);
    if (!existed)
        std::system(("rm -rf '" + trash + "'").c_str());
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
    ASSERT_FALSE(session.buildList(testsupport::search(t.path("start"), {"*.bak"})));
    ASSERT_EQ(rename(t.path("start/sub").c_str(), t.path("sub.old").c_str()), 0);
    t.link("start/sub", outside.path("victim"));
    testsupport::ScriptedQuestions yes;
    const DeleteSummary summary = session.deleteAll(testsupport::deleteOptions(false, true, true), yes);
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
    EXPECT_EQ(confirmAllText(true, 12403, 1288490189, facts, {}),
              "Are you sure you want to move files in the list to the trash?\n12,403 files, 1.2 GB, "
              "found in /w");
    EXPECT_EQ(confirmAllText(false, 1, 1, facts, {}),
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
