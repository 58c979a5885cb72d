// SPDX-License-Identifier: GPL-3.0-or-later
// Version control other than Git: what its own records say it tracks, read
// without running its program, held to what the program itself says.
#include "errors.h"
#include "git/fossilcheckout.h"
#include "git/hgdirstate.h"
#include "git/svnworkingcopy.h"
#include "git/vcsrecords.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace Varnolt;
using TestSupport::TempTree;

namespace {

// What the command prints, run by the shell in dir; its status in status.
std::string runIn(const std::string& dir, const std::string& command, int& status) {
    const std::string line = "cd '" + dir + "' && " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
}

bool hgInstalled() {
    int status = 0;
    runIn("/", "hg --version", status);
    return status == 0;
}

} // namespace

// A work tree made by hg itself: committed, added, copied and removed
// files are all tracked, as "hg files" (and "hg status -r" for what was
// removed) names them; what was never added is not.
TEST(Mercurial, TracksWhatHgSaysItTracks) {
    if (!hgInstalled())
        GTEST_SKIP() << "hg is not installed";
    TempTree t;
    t.file("w/keep.bak", "a");
    t.file("w/sub dir/x.c", "b");
    t.file("w/gone.bak", "c");
    t.file("w/stray.bak", "d");
    t.file("w/caf\xc3\xa9.bak", "e");
    int status = 0;
    const std::string w = t.path("w");
    runIn(w,
          "hg init -q && hg add -q keep.bak 'sub dir/x.c' gone.bak 'caf\xc3\xa9.bak' && "
          "hg commit -q -u t -m one && hg cp -q keep.bak copy.bak && hg rm -q gone.bak",
          status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> expected =
        lines(runIn(w, "hg files", status) + runIn(w, "hg status -rn", status));
    std::sort(expected.begin(), expected.end());
    HgDirstate dirstate;
    ASSERT_FALSE(HgDirstate::read(w + "/.hg", dirstate));
    EXPECT_EQ(dirstate.tracked, expected);
    EXPECT_EQ(std::count(dirstate.tracked.begin(), dirstate.tracked.end(), "stray.bak"), 0);
    EXPECT_EQ(std::count(dirstate.tracked.begin(), dirstate.tracked.end(), "gone.bak"), 1)
        << "a file marked removed is kept: a revert brings it back";
}

// Whatever is not known or not whole makes the work tree one that cannot
// be read: nothing in it is decided.
TEST(Mercurial, WhatCannotBeReadIsSaid) {
    const std::string parents(40, '\1');
    const auto entry = [](char state, const std::string& name) {
        std::string e(1, state);
        e += std::string(12, '\0');
        const auto n = static_cast<unsigned>(name.size());
        e += static_cast<char>(n >> 24);
        e += static_cast<char>((n >> 16) & 0xFF);
        e += static_cast<char>((n >> 8) & 0xFF);
        e += static_cast<char>(n & 0xFF);
        return e + name;
    };
    const struct {
        const char* name;
        std::string requirements;
        std::string dirstate;
        bool readable;
    } cases[] = {
        {"a plain work tree", "revlogv1\nstore\nfncache\n", parents + entry('n', "a"), true},
        {"share-safe", "share-safe\n",
         parents + entry('a', "b") + entry('m', std::string("c\0d", 3)), true},
        {"nothing tracked yet", "share-safe\n", "", true},
        {"dirstate-v2", "share-safe\ndirstate-v2\n", parents, false},
        {"an experimental requirement", "share-safe\nexp-something\n", parents, false},
        {"cut short in the parents", "share-safe\n", parents.substr(0, 20), false},
        {"cut short in an entry", "share-safe\n", (parents + entry('n', "abc")).substr(0, 50),
         false},
        {"a name longer than what is left", "share-safe\n",
         parents + entry('n', "abc").substr(0, 17) + "a", false},
        {"an unknown state", "share-safe\n", parents + entry('x', "a"), false},
        {"an absolute name", "share-safe\n", parents + entry('n', "/etc/passwd"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file(".hg/requires", c.requirements);
        t.file(".hg/dirstate", c.dirstate);
        HgDirstate dirstate;
        const std::error_code error = HgDirstate::read(t.path(".hg"), dirstate);
        EXPECT_EQ(!error, c.readable) << error.message();
    }
}

// A working copy made by svn itself: what it committed, added and is about
// to delete are named, as "svn status" and "svn list" see them; what was
// never added is not.
TEST(Subversion, TracksWhatSvnSaysItTracks) {
    int status = 0;
    runIn("/", "svn --version --quiet && svnadmin --version --quiet", status);
    if (status != 0)
        GTEST_SKIP() << "svn is not installed";
    TempTree t;
    runIn(t.root(), "svnadmin create repo && svn checkout -q 'file://" + t.path("repo") + "' w",
          status);
    ASSERT_EQ(status, 0);
    t.file("w/keep.bak", "a");
    t.file("w/sub dir/x.c", "b");
    t.file("w/gone.bak", "c");
    t.file("w/stray.bak", "d");
    const std::string w = t.path("w");
    runIn(w,
          "svn add -q keep.bak 'sub dir' gone.bak && svn commit -q -m one && "
          "svn rm -q --keep-local gone.bak && svn cp -q keep.bak copy.bak",
          status);
    ASSERT_EQ(status, 0);
    SvnWorkingCopy copy;
    ASSERT_FALSE(SvnWorkingCopy::read(w + "/.svn", copy));
    EXPECT_EQ(copy.tracked, (std::vector<std::string>{"copy.bak", "gone.bak", "keep.bak", "sub dir",
                                                      "sub dir/x.c"}));
    EXPECT_EQ(lines(runIn(w, "svn list -R -r HEAD", status)),
              (std::vector<std::string>{"gone.bak", "keep.bak", "sub dir/", "sub dir/x.c"}))
        << "the repository's side, for reference";
}

// A database that is not one, is of another format, or lacks its tables
// makes the working copy one that cannot be read.
TEST(Subversion, WhatCannotBeReadIsSaid) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a database", "this is no SQLite file, just text"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file(".svn/wc.db", c.bytes);
        SvnWorkingCopy copy;
        EXPECT_TRUE(SvnWorkingCopy::read(t.path(".svn"), copy));
        EXPECT_TRUE(copy.tracked.empty());
    }
    TempTree t;
    t.dir(".svn");
    SvnWorkingCopy copy;
    EXPECT_TRUE(SvnWorkingCopy::read(t.path(".svn"), copy)) << "no database at all";
}

// A check-out made by fossil itself: committed, added and softly removed
// files are named, as "fossil ls" names them; what was never added is not.
TEST(Fossil, TracksWhatFossilSaysItTracks) {
    int status = 0;
    runIn("/", "fossil version", status);
    if (status != 0)
        GTEST_SKIP() << "fossil is not installed";
    TempTree t;
    t.dir("w");
    const std::string w = t.path("w");
    runIn(t.root(),
          "USER=t fossil init repo.fossil >/dev/null && cd w && "
          "USER=t fossil open ../repo.fossil >/dev/null",
          status);
    ASSERT_EQ(status, 0);
    t.file("w/keep.bak", "a");
    t.file("w/sub dir/x.c", "b");
    t.file("w/stray.bak", "d");
    runIn(w,
          "export USER=t; fossil add keep.bak 'sub dir' >/dev/null && "
          "fossil commit -m one >/dev/null && echo n >new.bak && fossil add new.bak >/dev/null "
          "&& fossil rm --soft 'sub dir/x.c' >/dev/null",
          status);
    ASSERT_EQ(status, 0);
    FossilCheckout checkout;
    ASSERT_FALSE(FossilCheckout::read(w + "/.fslckout", checkout));
    EXPECT_EQ(checkout.tracked, lines(runIn(w, "fossil ls", status)));
    EXPECT_EQ(checkout.tracked, (std::vector<std::string>{"keep.bak", "new.bak", "sub dir/x.c"}));
}

// A database that is no check-out's makes it one that cannot be read.
TEST(Fossil, WhatCannotBeReadIsSaid) {
    TempTree t;
    t.file("text", "no database");
    FossilCheckout checkout;
    EXPECT_TRUE(FossilCheckout::read(t.path("text"), checkout));
    EXPECT_TRUE(FossilCheckout::read(t.path("missing"), checkout));
    EXPECT_TRUE(checkout.tracked.empty());
}

// Every system's own records by their names, in any letter case; names
// that only look like them are not records.
TEST(VersionControlRecords, EverySystemsNames) {
    const struct {
        const char* name;
        bool record;
    } cases[] = {
        {".git", true},     {".GIT", true},     {".hg", true},         {".svn", true},
        {".bzr", true},     {".jj", true},      {".sl", true},         {".pijul", true},
        {"_darcs", true},   {"_DARCS", true},   {".fslckout", true},   {"_FOSSIL_", true},
        {"_fossil_", true}, {"git", false},     {".gitignore", false}, {".hgignore", false},
        {"darcs", false},   {"_darcs2", false}, {".j", false},         {"fslckout", false},
        {".fossil", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isVersionControlRecord(c.name), c.record) << c.name;
}
