// SPDX-License-Identifier: GPL-3.0-or-later
// Version control other than Git: what its own records say it tracks, read
// without running its program, held to what the program itself says.
#include "errors.h"
#include "git/fossilcheckout.h"
#include "git/hgdirstate.h"
#include "git/svnworkingcopy.h"
#include "git/vcsrecords.h"
#include "list/cleanupsession.h"
#include "list/runwording.h"
#include "support/gitrepo.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Varnolt;
using TestSupport::exists;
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

// Whether command runs (a program's version, say).
bool installed(const std::string& command) {
    int status = 0;
    runIn("/", command + " >/dev/null", status);
    return status == 0;
}

} // namespace

// A work tree made by hg itself: committed, added, copied and removed
// files are all tracked, as "hg files" (and "hg status -r" for what was
// removed) names them; what was never added is not.
TEST(Mercurial, TracksWhatHgSaysItTracks) {
    if (!installed("hg --version"))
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

// dirstate-v2 as its documentation lays it out (hg help
// internals.dirstate-v2): a docket naming a data file of 44-byte nodes.
// Whatever is cut short, points outside the data, loops or names a file
// outside .hg cannot be read.
TEST(Mercurial, DirstateV2WhatCannotBeReadIsSaid) {
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
    };
    const auto u16 = [](unsigned v) {
        return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    };
    // A node: its path, its children, its flags (1: tracked).
    const auto node = [&](std::uint32_t path, unsigned length, std::uint32_t children,
                          std::uint32_t count, unsigned flags) {
        return u32(path) + u16(length) + u16(0) + u32(0) + u16(0) + u32(children) + u32(count) +
               u32(0) + u32(0) + u16(flags) + std::string(12, '\0');
    };
    const auto docket = [&](std::uint32_t root, std::uint32_t count, std::uint32_t used,
                            const std::string& id) {
        return "dirstate-v2\n" + std::string(64, '\0') + u32(root) + u32(count) +
               std::string(36, '\0') + u32(used) + static_cast<char>(id.size()) + id;
    };
    // "a/" holds "a/b" (tracked) and "a/c" (removed: only in the parent).
    const std::string tree =
        "aa/ba/c" + node(1, 3, 0, 0, 1) + node(4, 3, 0, 0, 2) + node(0, 1, 7, 2, 0);
    const std::string loop = "a" + node(0, 1, 1, 1, 1);
    const struct {
        const char* name;
        std::string docket, data;
        bool readable;
        std::vector<std::string> tracked;
    } cases[] = {
        {"a folder with a file tracked and one removed",
         docket(95, 1, 139, "0a1b"),
         tree,
         true,
         {"a/b", "a/c"}},
        {"more of the data file than is used",
         docket(95, 1, 139, "0a1b"),
         tree + "junk",
         true,
         {"a/b", "a/c"}},
        {"used beyond the data file's end", docket(95, 1, 200, "0a1b"), tree, false, {}},
        {"a node's children loop", docket(1, 1, 45, "0a1b"), loop, false, {}},
        {"a path outside the data",
         docket(1, 1, 45, "0a1b"),
         "a" + node(30, 40, 0, 0, 1),
         false,
         {}},
        {"root nodes past the end", docket(90, 2, 139, "0a1b"), tree, false, {}},
        {"a data file named outside .hg", docket(95, 1, 139, "../../x"), tree, false, {}},
        {"a docket cut short", docket(95, 1, 139, "0a1b").substr(0, 100), tree, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file(".hg/requires", "share-safe\ndirstate-v2\n");
        t.file(".hg/dirstate", c.docket);
        t.file(".hg/dirstate.0a1b", c.data);
        HgDirstate dirstate;
        const std::error_code error = HgDirstate::read(t.path(".hg"), dirstate);
        EXPECT_EQ(!error, c.readable) << error.message();
        EXPECT_EQ(dirstate.tracked, c.tracked);
    }
    // A docket naming a data file not (or no longer) there: being written.
    TempTree t;
    t.file(".hg/requires", "dirstate-v2\n");
    t.file(".hg/dirstate", docket(95, 1, 139, "ffff"));
    HgDirstate dirstate;
    EXPECT_EQ(HgDirstate::read(t.path(".hg"), dirstate), make_error_code(Errc::RecordsBusy));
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

// ---- Sparing in the work trees of every system ------------------------------

namespace {

// One system's work tree made by its own program in w: "keep.bak" and
// "sub/deep.bak" committed, "added.bak" added since, "build/" (a folder a
// mask lists whole) holding a committed file, and "stray.bak",
// "sub/stray.bak" and "junk/" never added.
struct SystemCase {
    const char* name;
    VersionSystem system;
    const char* probe; // the command that tells whether the program is there
    // Makes the work tree w (inside t), with the files above in it.
    std::function<bool(TempTree& t, const std::string& w)> make;
    // What the program itself says it tracks, one path a line.
    const char* tracked;
    // Adds "later.bak" to what it tracks.
    const char* add;
    // Writes a damaged copy of its records.
    const char* damage;
};

void writeFiles(TempTree& t) {
    for (const char* f : {"w/keep.bak", "w/sub/deep.bak", "w/added.bak", "w/build/out.c",
                          "w/stray.bak", "w/sub/stray.bak", "w/junk/x.o", "w/later.bak"})
        t.file(f, f);
}

const std::vector<SystemCase>& systemCases() {
    static const std::vector<SystemCase> cases = {
        {"Mercurial", VersionSystem::Mercurial, "hg --version",
         [](TempTree& t, const std::string& w) {
             writeFiles(t);
             int status = 0;
             runIn(w,
                   "hg init -q && hg add -q keep.bak sub/deep.bak build/out.c && "
                   "hg commit -q -u t -m one && hg add -q added.bak",
                   status);
             return status == 0;
         },
         "hg files", "hg add -q later.bak", "printf 'cut short' > .hg/dirstate"},
        // The same in the newer form of the dirstate (which hg without its
        // compiled parts writes only when allowed to be slow).
        {"Mercurial", VersionSystem::Mercurial, "hg --version",
         [](TempTree& t, const std::string& w) {
             writeFiles(t);
             int status = 0;
             runIn(w,
                   "hg --config format.use-dirstate-v2=1 --config "
                   "storage.dirstate-v2.slow-path=allow init -q && "
                   "printf '[storage]\\ndirstate-v2.slow-path = allow\\n' >> .hg/hgrc && "
                   "grep -qx dirstate-v2 .hg/requires && "
                   "hg add -q keep.bak sub/deep.bak build/out.c && "
                   "hg commit -q -u t -m one && hg add -q added.bak",
                   status);
             return status == 0;
         },
         "hg files", "hg add -q later.bak",
         "for f in .hg/dirstate.*; do head -c 100 \"$f\" > cut && mv cut \"$f\"; done"},
        {"Subversion", VersionSystem::Subversion, "svn --version --quiet",
         [](TempTree& t, const std::string& w) {
             int status = 0;
             runIn(t.root(),
                   "svnadmin create repo && svn checkout -q 'file://" + t.path("repo") + "' w",
                   status);
             writeFiles(t);
             runIn(w,
                   "svn add -q --depth=empty sub build && svn add -q keep.bak sub/deep.bak "
                   "build/out.c && svn commit -q -m one && svn add -q added.bak",
                   status);
             return status == 0;
         },
         // What is in the repository and what was added since.
         "svn list -R -r HEAD | grep -v '/$'; svn status | sed -n 's/^A *//p'",
         "svn add -q later.bak", "printf 'not a database' > .svn/wc.db"},
        {"Fossil", VersionSystem::Fossil, "fossil version",
         [](TempTree& t, const std::string& w) {
             int status = 0;
             t.dir("w");
             runIn(t.root(),
                   "export USER=t; fossil init repo.fossil >/dev/null && cd w && "
                   "fossil open ../repo.fossil >/dev/null",
                   status);
             writeFiles(t);
             runIn(w,
                   "export USER=t; fossil add keep.bak sub/deep.bak build/out.c >/dev/null && "
                   "fossil commit -m one >/dev/null && fossil add added.bak >/dev/null",
                   status);
             return status == 0;
         },
         "fossil ls", "USER=t fossil add later.bak", "printf 'not a database' > .fslckout"},
    };
    return cases;
}

struct Listed {
    std::set<std::string> paths; // below the folder searched
    std::vector<std::pair<QByteArray, RecordsProblem>> problems;
};

Listed listed(CleanupSession& session, std::string start) {
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    Listed out;
    for (int i = 0; i < session.results().count(); ++i)
        out.paths.insert(session.results().path(i).toStdString().substr(start.size() + 1));
    out.problems = session.recordsProblems();
    return out;
}

} // namespace

// In a work tree each system's own program made, what it tracks is never
// listed nor deleted, searched from its top or from a folder inside it;
// what it does not track is; a file it tracks by the time Delete All comes
// to it is kept; and what the program says it tracks is the same after.
TEST(OtherSystems, WhatEachSystemTracksIsKept) {
    for (const SystemCase& c : systemCases()) {
        SCOPED_TRACE(c.name);
        if (!installed(c.probe)) {
            std::printf("%s is not installed: skipped\n", c.name);
            continue;
        }
        for (const char* from : {"", "/sub"}) {
            SCOPED_TRACE(*from ? "searched from a folder inside" : "searched from the top");
            TempTree t;
            const std::string w = t.path("w");
            ASSERT_TRUE(c.make(t, w));
            int status = 0;
            const std::vector<std::string> before = lines(runIn(w, c.tracked, status));
            ASSERT_EQ(before, (std::vector<std::string>{"added.bak", "build/out.c", "keep.bak",
                                                        "sub/deep.bak"}));
            const std::string start = w + from;
            CleanupSession session;
            SearchRequest request = TestSupport::search(start, {"*.bak", "build/", "junk/"});
            request.filters.spareTracked = true;
            ASSERT_FALSE(session.buildList(request));
            const Listed got = listed(session, start);
            EXPECT_TRUE(got.problems.empty());
            if (*from)
                EXPECT_EQ(got.paths, (std::set<std::string>{"stray.bak"}));
            else
                EXPECT_EQ(got.paths, (std::set<std::string>{"junk/", "later.bak", "stray.bak",
                                                            "sub/stray.bak"}));
            // Spared, with whose records keep it.
            bool named = false;
            for (const SparedEntry& e : session.sparedEntries())
                named = named || sparedEntryText(e).contains(QString(c.name) + " tracks");
            EXPECT_TRUE(named);
            // Tracked after the list was built: kept at deletion.
            runIn(w, c.add, status);
            ASSERT_EQ(status, 0);
            TestSupport::ScriptedQuestions questions;
            DeleteOptions options = TestSupport::deleteOptions(false, false, false, true);
            options.spareTracked = true;
            const DeleteSummary summary = session.deleteAll(options, questions);
            EXPECT_EQ(summary.keptTracked, *from ? 0 : 1);
            for (const std::string& f : before)
                EXPECT_TRUE(exists(t.path("w/" + f))) << f;
            EXPECT_TRUE(exists(t.path("w/later.bak")));
            EXPECT_FALSE(exists(t.path("w/sub/stray.bak")) && !*from);
            EXPECT_FALSE(exists(start + "/stray.bak"));
            std::vector<std::string> after = lines(runIn(w, c.tracked, status));
            after.erase(std::remove(after.begin(), after.end(), "later.bak"), after.end());
            EXPECT_EQ(after, before) << "the program's own records are unchanged";
        }
    }
}

// Records that cannot be read keep everything below them, and say so with
// the system's name: records damaged (when the list is built, or only by
// the time Delete All comes), and the work trees of systems not read here.
// A Jujutsu repository beside a ".git" follows Git's rules.
TEST(OtherSystems, WhatCannotBeReadKeepsEverything) {
    for (const SystemCase& c : systemCases()) {
        SCOPED_TRACE(c.name);
        if (!installed(c.probe))
            continue;
        for (const bool later : {false, true}) {
            SCOPED_TRACE(later ? "damaged after the list was built" : "damaged before");
            TempTree t;
            const std::string w = t.path("w");
            ASSERT_TRUE(c.make(t, w));
            t.file("outside.bak");
            int status = 0;
            if (!later)
                runIn(w, c.damage, status);
            CleanupSession session;
            SearchRequest request = TestSupport::search(t.root(), {"*.bak"});
            request.filters.spareTracked = true;
            ASSERT_FALSE(session.buildList(request));
            const Listed got = listed(session, t.root());
            if (!later) {
                EXPECT_EQ(got.paths, (std::set<std::string>{"outside.bak"}));
                ASSERT_EQ(got.problems.size(), 1u);
                EXPECT_EQ(got.problems[0].second.system, c.system);
                EXPECT_EQ(recordsProblemsSummaryText(got.problems),
                          QString(c.name) +
                              " could not be read in 1 folder: nothing in it is listed");
                continue;
            }
            ASSERT_EQ(got.paths, (std::set<std::string>{"outside.bak", "w/later.bak", "w/stray.bak",
                                                        "w/sub/stray.bak"}));
            runIn(w, c.damage, status);
            TestSupport::ScriptedQuestions questions;
            DeleteOptions options = TestSupport::deleteOptions(false, false, false, true);
            options.spareTracked = true;
            const DeleteSummary summary = session.deleteAll(options, questions);
            EXPECT_EQ(summary.deleted, 1);
            EXPECT_EQ(summary.keptUndecided, 3);
            EXPECT_TRUE(exists(t.path("w/stray.bak")));
            EXPECT_FALSE(exists(t.path("outside.bak")));
        }
    }

    const struct {
        const char* name;
        std::vector<const char*> records; // made in w
        bool git;                         // w is a Git repository too
        const char* problem;              // the system named, "" for none
    } unread[] = {
        {"Jujutsu alone", {".jj/repo/store/type"}, false, "Jujutsu"},
        {"Jujutsu beside Git", {".jj/repo/store/type"}, true, ""},
        {"Sapling", {".sl/requires"}, false, "Sapling"},
        {"Bazaar", {".bzr/branch-format"}, false, "Bazaar"},
        {"Darcs", {"_darcs/format"}, false, "Darcs"},
        {"Pijul", {".pijul/config"}, false, "Pijul"},
        {"Mercurial of a form not known", {".hg/requires"}, false, "Mercurial"},
        {"Fossil's older name, damaged", {"_FOSSIL_"}, false, "Fossil"},
    };
    for (const auto& c : unread) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("w/keep.bak");
        t.file("w/sub/stray.bak");
        t.file("outside.bak");
        for (const char* r : c.records)
            t.file(std::string("w/") + r, "dirstate-v9\n");
        std::optional<TestSupport::GitRepo> repo;
        if (c.git) {
            repo.emplace(t.path("w"));
            repo->track({"keep.bak"});
        }
        CleanupSession session;
        SearchRequest request = TestSupport::search(t.root(), {"*.bak"});
        request.filters.spareTracked = true;
        ASSERT_FALSE(session.buildList(request));
        const Listed got = listed(session, t.root());
        if (!*c.problem) {
            EXPECT_EQ(got.paths, (std::set<std::string>{"outside.bak", "w/sub/stray.bak"}));
            EXPECT_TRUE(got.problems.empty());
            continue;
        }
        EXPECT_EQ(got.paths, (std::set<std::string>{"outside.bak"}));
        ASSERT_EQ(got.problems.size(), 1u);
        EXPECT_EQ(got.problems[0].first.toStdString(), t.path("w"));
        EXPECT_EQ(recordsProblemsSummaryText(got.problems),
                  QString(c.problem) + " could not be read in 1 folder: nothing in it is listed");
        EXPECT_TRUE(recordsProblemText(got.problems[0].first, got.problems[0].second)
                        .startsWith(QString("Could not read the ") + c.problem + " work tree at "));
        // Searched from inside, the same.
        CleanupSession inside;
        ASSERT_FALSE(inside.buildList([&] {
            SearchRequest r = TestSupport::search(t.path("w/sub"), {"*.bak"});
            r.filters.spareTracked = true;
            return r;
        }()));
        EXPECT_EQ(inside.filesListed(), 0);
        EXPECT_EQ(inside.recordsProblems().size(), 1u);
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
