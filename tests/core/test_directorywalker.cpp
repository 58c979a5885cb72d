// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"
#include "core/fileiterator.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::TempTree;
using namespace Varnolt;

namespace {

// records the events of one walker as "D <dir>" and "F <file>" lines.
struct EventRecorder {
    // The lambdas capture this, so the recorder must stay where it was built and outlive every run
    // of the walker it is attached to; copying or moving it would leave the callbacks writing into
    // the old object.
    explicit EventRecorder(FileIterator& It) {
        It.setOnStep([this] { ++steps; });
        It.setOnProcessDir([this](const std::string& d) { events.push_back("D " + d); });
        It.setOnFoundFile([this](const std::string& f, const SearchRecord& sr) {
            events.push_back("F " + f);
            records.push_back(sr);
            // A test can set this hook to act from inside a file event, for example to cancel the
            // walk at the first reported file.
            if (onFile)
                onFile(f);
        });
    }
    std::vector<std::string> events;
    // Holds one record per "F" event, in the same order as those events.
    std::vector<SearchRecord> records;
    std::function<void(const std::string&)> onFile;
    // Counts the walker's step callbacks; the pre-order test expects one after each directory and
    // each reported file.
    int steps = 0;
};

// What a walk must report, worked out independently: a recursive pre-order
// walk over readdir's own order, skipping hidden names and links to
// directories, with files matching a plain suffix.
void ReferenceWalk(const std::string& dir, const std::string& suffix, bool subdirs,
                   std::vector<std::string>& out) {
    // The directory is recorded before its listing is read, which makes the walk pre-order; dir
    // must end in "/" because names are appended to it directly.
    out.push_back("D " + dir);
    std::vector<std::string> subs;
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        // A leading '.' covers ".", ".." and every hidden name in one test.
        if (n[0] == '.')
            continue;
        struct stat st;
        // lstat, not stat: a link to a directory shows as a link and is never descended into,
        // while a link to a file, even a dangling one, counts as a file when its name ends in the
        // suffix.
        ASSERT_EQ(lstat((dir + n).c_str(), &st), 0);
        if (S_ISDIR(st.st_mode))
            subs.push_back(n);
        else if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && n.size() >= suffix.size() &&
                 n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back("F " + dir + n);
    }
    closedir(d);
    // Subdirectories are walked only after every file of this directory is reported, in listing
    // order, each with a trailing "/".
    if (subdirs)
        for (const auto& s : subs)
            ReferenceWalk(dir + s + "/", suffix, subdirs, out);
}

std::vector<std::string> Reference(const std::string& root, const std::string& suffix,
                                   bool subdirs = true) {
    std::vector<std::string> out;
    ReferenceWalk(root, suffix, subdirs, out);
    return out;
}

// Keeps only the "D" events, in walk order.
std::vector<std::string> DirsOf(const std::vector<std::string>& events) {
    std::vector<std::string> dirs;
    for (const auto& e : events)
        if (e[0] == 'D')
            dirs.push_back(e);
    return dirs;
}

TEST(Walker, PreOrderDepthFirstInListingOrder) {
    TempTree t;
    t.file("S/s.bak");
    t.file("S/A/a.bak");
    t.file("S/A/A1/a1.bak");
    t.file("S/A/A1/other.txt");
    t.file("S/B/b.bak");
    // The trailing slash matters: the reference builds paths by appending names to this string.
    const std::string s = t.path("S/");
    FileIterator it;
    EventRecorder rec(it);
    it.run("*.bak", s);
    EXPECT_EQ(rec.events, Reference(s, ".bak"));

    // S first; A1 right after A; B either before A or after A1.
    const auto dirs = DirsOf(rec.events);
    // The four directories are S, A, A1 and B.
    ASSERT_EQ(dirs.size(), 4u);
    const auto pos = [&](const std::string& d) {
        return std::find(dirs.begin(), dirs.end(), "D " + s + d) - dirs.begin();
    };
    EXPECT_EQ(pos(""), 0);
    EXPECT_EQ(pos("A/A1/"), pos("A/") + 1);
    // Where B falls depends only on whether readdir lists it before or after A.
    EXPECT_TRUE(pos("B/") == 1 || pos("B/") == 3);
    // After the walk, currentDir is the last directory walked; substr(2) drops the "D " prefix.
    EXPECT_EQ(it.currentDir(), dirs.back().substr(2));
    // 4 directories plus 4 .bak files gives 8; other.txt is not reported, so it adds no step.
    EXPECT_EQ(rec.steps, 8) << "a step after each directory and each reported file";
}

TEST(Walker, ReportsRealNamesWithRecords) {
    TempTree t;
    t.file("Old.BAK", "12345");
    t.file("ro.bak");
    t.setMode("ro.bak", 0444);
    FileIterator it;
    EventRecorder rec(it);
    it.run("*.bak", t.root());
    std::vector<std::string> files = rec.events;
    // Sorted because the order of names within one directory comes from readdir.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"D " + t.root(), "F " + t.path("Old.BAK"),
                                               "F " + t.path("ro.bak")}));
    for (const auto& sr : rec.records) {
        if (sr.name == "Old.BAK") {
            // 5 is the length of the "12345" content written to the file.
            EXPECT_EQ(sr.size(), 5);
            EXPECT_EQ(sr.attributes() & Varnolt::faReadOnly, 0);
            EXPECT_GT(sr.modificationTime(), 0);
        } else {
            EXPECT_EQ(sr.name, "ro.bak");
            EXPECT_NE(sr.attributes() & Varnolt::faReadOnly, 0);
        }
    }
}

TEST(Walker, SkipsHiddenSystemAndLinkedDirectories) {
    TempTree outside;
    outside.file("target.bak");
    outside.file("sub/deep.bak");
    TempTree t;
    t.file("keep.bak");
    t.file(".hidden.bak");
    t.file(".hiddendir/inside.bak");
    t.fifo("pipe.bak");
    t.link("loop", ".");
    t.link("up", "..");
    t.link("out", outside.path("sub"));
    t.link("link.bak", outside.path("target.bak"));
    t.link("dangling.bak", outside.path("missing"));
    t.file("-1/minus.bak"); // a directory named like the stack's end mark

    FileIterator it;
    EventRecorder rec(it);
    it.run("*.bak", t.root());
    std::vector<std::string> got = rec.events;
    // The expected list is in sorted order; "-1/" sorts before the file names because '-' comes
    // before the letters.
    std::sort(got.begin(), got.end());
    const std::vector<std::string> expected = {
        "D " + t.root(),
        "D " + t.path("-1/"),
        "F " + t.path("-1/minus.bak"),
        "F " + t.path("dangling.bak"),
        "F " + t.path("keep.bak"),
        "F " + t.path("link.bak"),
    };
    EXPECT_EQ(got, expected);
}

TEST(Walker, NamesThatAreNotUtf8KeepTheirBytes) {
    TempTree t;
    const std::string dir = "dir\xfe\xff";
    const std::string file = "bad\xff\xc3.bak";
    t.file(dir + "/" + file);
    t.file(file);
    FileIterator it;
    EventRecorder rec(it);
    it.run("*.bak", t.root());
    EXPECT_EQ(rec.events, Reference(t.root(), ".bak"));
    // Root "D", the root file's "F", then the subdirectory's "D" and "F": four events.
    ASSERT_EQ(rec.events.size(), 4u);
    for (const auto& e : rec.events) {
        if (e[0] == 'F') {
            // The reported path keeps the raw bytes, so the system can still find the file under
            // that exact name.
            EXPECT_EQ(access(e.substr(2).c_str(), F_OK), 0) << "reported path names the file";
        }
    }
}

TEST(Walker, CancelFromAFileEventStopsRightThere) {
    TempTree t;
    for (int i = 0; i < 5; ++i)
        t.file("f" + std::to_string(i) + ".bak");
    t.file("sub/x.bak");
    TempTree other;
    other.file("only.bak");

    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    FileIterator it;
    EventRecorder rec(it);
    rec.onFile = [&](const std::string&) { it.setCancelSearch(true); };
    it.run("*.bak", t.root());
    // Cancelling inside the first file event leaves only the root directory and that one file.
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0], "D " + t.root());
    EXPECT_EQ(rec.events[1][0], 'F');
    EXPECT_TRUE(it.cancelSearch());

    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // The working directory must be the same after a cancelled walk as before it.
    EXPECT_STREQ(before, after);

    // The next walk starts from empty stacks and sees only its own tree.
    rec.events.clear();
    rec.onFile = nullptr;
    it.run("*.bak", other.root());
    // A new run clears the cancel flag left by the previous walk.
    EXPECT_FALSE(it.cancelSearch());
    EXPECT_EQ(rec.events, Reference(other.root(), ".bak"));
}

TEST(Walker, CancelSetBetweenWalksDoesNotStopTheNext) {
    TempTree t;
    t.file("a.bak");
    FileIterator it;
    EventRecorder rec(it);
    it.setCancelSearch(true);
    it.run("*.bak", t.root());
    // The flag set before the run is cleared when the run starts, so the walk reports the root and
    // a.bak.
    EXPECT_EQ(rec.events.size(), 2u);
}

TEST(Walker, StartDirectoryThatCannotBeEntered) {
    TempTree t;
    t.file("plain.bak");
    struct Case {
        std::string Start;
        std::string text;
    };
    const Case cases[] = {
        {t.path("missing"), "Invalid filename"},
        {t.path("missing/deeper"), "Invalid filename"},
        {t.path("plain.bak"), "Invalid filename"},
        // The system would read these only up to the NUL: the tree itself.
        {t.root() + std::string("\0/elsewhere", 10), "Invalid filename"},
        {t.root() + std::string(1, '\0'), "Invalid filename"},
    };
    for (const auto& c : cases) {
        // A fresh walker and recorder for each case, so events from one case cannot leak into the
        // next.
        FileIterator it;
        EventRecorder rec(it);
        const std::error_code error = it.run("*.bak", c.Start);
        EXPECT_TRUE(error) << "no error for " << c.Start;
        EXPECT_EQ(Varnolt::walkErrorText(error), c.text) << c.Start;
        // A start that cannot be entered reports nothing, not even its own directory event.
        EXPECT_TRUE(rec.events.empty()) << c.Start;
    }
}

TEST(Walker, WithoutSubdirsOnlyTheStartDirectory) {
    TempTree t;
    t.file("top.bak");
    t.file("sub/below.bak");
    FileIterator it;
    it.setIterateSubDirs(false);
    EventRecorder rec(it);
    it.run("*.bak", t.root());
    EXPECT_EQ(rec.events, Reference(t.root(), ".bak", false));
    // Only the start directory is reported; sub/ is listed but not entered.
    EXPECT_EQ(DirsOf(rec.events).size(), 1u);
}

TEST(Walker, DirectoryVanishingMidWalkIsNotAnError) {
    TempTree t;
    t.file("a/x.bak");
    t.file("b/x.bak");
    t.file("c/x.bak");
    FileIterator it;
    EventRecorder rec(it);
    // Each subdirectory is removed as its event arrives, before it is read.
    it.setOnProcessDir([&](const std::string& d) {
        rec.events.push_back("D " + d);
        // Only subdirectories are removed; the root must stay so that its listing can be read.
        if (d != t.root()) {
            unlink((d + "x.bak").c_str());
            rmdir(d.c_str());
        }
    });
    it.run("*.bak", t.root());
    EXPECT_EQ(DirsOf(rec.events).size(), 4u);
    // The four events are all directories: a, b and c are still announced, but their files are
    // gone before they are read.
    EXPECT_EQ(rec.events.size(), 4u) << "no file of a vanished directory is reported";
}

TEST(Walker, NeverEntersADirectorySwappedForALink) {
    TempTree outside;
    outside.file("B/secret.bak");
    outside.file("B/C/deeper.bak");
    TempTree t;
    t.file("A/B/C/mine.bak");
    FileIterator it;
    EventRecorder rec(it);
    // When A/B is about to be read, A itself becomes a link to outside,
    // where a B stands too.
    it.setOnProcessDir([&](const std::string& d) {
        rec.events.push_back("D " + d);
        if (d == t.path("A/B/")) {
            // A is moved aside and replaced by a link to the outside tree, which also holds a B,
            // so the path A/B/ now leads outside.
            ASSERT_EQ(rename(t.path("A").c_str(), t.path("A.moved").c_str()), 0);
            t.link("A", outside.root());
        }
    });
    it.run("*.bak", t.root());
    for (const auto& e : rec.events)
        EXPECT_EQ(e.find("secret"), std::string::npos) << e;
    // Only three directories are reported: neither the outside B's files nor A/B/C under either
    // tree are reached.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"D " + t.root(), "D " + t.path("A/"),
                                                    "D " + t.path("A/B/")}));
}

// 1200 sibling directories and a chain 1100 levels deep, to show no fixed size for the listing or
// for nesting.
TEST(Walker, NoCapacityLimits) {
    TempTree t;
    for (int i = 0; i < 1200; ++i)
        t.file("wide/d" + std::to_string(i) + "/f.bak");
    std::string deep = "deep";
    for (int i = 0; i < 1100; ++i)
        deep += "/d";
    t.file(deep + "/bottom.bak");

    FileIterator it;
    EventRecorder rec(it);
    it.run("*.bak", t.root());
    EXPECT_EQ(rec.events, Reference(t.root(), ".bak"));
    // Root, wide, its 1200 children, and deep with its 1100 nested d's (1101 in all) give 2303
    // directories.
    EXPECT_EQ(DirsOf(rec.events).size(), 1u + 1u + 1200u + 1101u);
}

TEST(Walker, RelativeAndLinkedStartDirectories) {
    TempTree t;
    t.file("real/x.bak");
    t.link("alias", t.path("real"));
    FileIterator it;
    EventRecorder rec(it);
    // The start path is a link; reported paths keep the link's name and gain a trailing slash.
    it.run("*.bak", t.path("alias"));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"D " + t.path("alias/"), "F " + t.path("alias/x.bak")}));

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(t.root().c_str()), 0);
    rec.events.clear();
    it.run("*.bak", "real");
    // The working directory is restored before any assertion, since a failing ASSERT returns early
    // and would leave it changed.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(rec.events.size(), 2u);
    // A relative start is reported as the absolute path under the current directory.
    EXPECT_EQ(rec.events[1], "F " + t.path("real/x.bak"));
}

TEST(FileIterator, ListsFollowTheEvents) {
    TempTree t;
    t.file("a.bak");
    t.file("b.bak");
    t.file("sub/c.bak");
    t.file("sub/inner/d.bak");
    FileIterator it;
    EXPECT_TRUE(it.iterateSubDirs());
    // Both lists stay null until they are switched on.
    EXPECT_EQ(it.fileList(), nullptr);
    EXPECT_EQ(it.dirList(), nullptr);
    it.setUseFileList(true);
    it.setUseDirList(true);

    // What each file event saw of the two lists when it ran.
    struct Seen {
        std::string File;
        size_t Files, Dirs;
    };
    std::vector<Seen> seen;
    it.setOnFoundFile([&](const std::string& f, const SearchRecord&) {
        seen.push_back({f, it.fileList()->size(), it.dirList()->size()});
    });
    it.run("*.bak", t.root());

    const auto& files = *it.fileList();
    const auto& dirs = *it.dirList();
    ASSERT_EQ(files.size(), 4u);
    // The directories are the root, sub/ and sub/inner/.
    ASSERT_EQ(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], t.root());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(files[i], seen[i].File);
        // A file's own name is added only after its event, so the i-th event saw exactly i names.
        EXPECT_EQ(seen[i].Files, i) << "a name is listed after its event";
        // The file's own directory is listed only after all its files, and
        // every directory walked before it already is.
        const std::string dir = seen[i].File.substr(0, seen[i].File.rfind('/') + 1);
        const size_t dirIndex = std::find(dirs.begin(), dirs.end(), dir) - dirs.begin();
        // At a file's event, the directory count equals its own directory's index in the final
        // list: every earlier directory is listed, its own is not yet.
        EXPECT_EQ(seen[i].Dirs, dirIndex) << seen[i].File;
    }

    // Lists gather across walks; switching on again starts afresh.
    it.run("*.bak", t.path("sub"));
    EXPECT_EQ(it.fileList()->size(), 6u);
    EXPECT_EQ(it.dirList()->size(), 5u);
    // Switching the file list on when it is already on empties it.
    it.setUseFileList(true);
    EXPECT_TRUE(it.fileList()->empty());
    it.setUseDirList(false);
    EXPECT_EQ(it.dirList(), nullptr);
    // Switching the list off a second time leaves it null.
    it.setUseDirList(false);
    EXPECT_EQ(it.dirList(), nullptr);
}

struct SplitCase {
    const char* Path;
    const char* Dir;
    const char* name;
};

// The split happens at the last '/': the directory keeps its slash, and a path with no slash gives
// an empty directory.
TEST(PathRules, splitPath) {
    const SplitCase cases[] = {
        {"/work/sub/*.bak", "/work/sub/", "*.bak"},
        {"/work/sub/", "/work/sub/", ""},
        {"*.bak", "", "*.bak"},
        {"/", "/", ""},
        {"/a-very-long-directory-name-well-past-sixty-seven-characters-in-length/file-name-"
         "longer-than-twelve.bak",
         "/a-very-long-directory-name-well-past-sixty-seven-characters-in-length/",
         "file-name-longer-than-twelve.bak"},
    };
    for (const auto& c : cases) {
        std::string dir, name;
        splitPath(c.Path, dir, name);
        EXPECT_EQ(dir, c.Dir) << c.Path;
        EXPECT_EQ(name, c.name) << c.Path;
    }
}

TEST(PathRules, climbUp) {
    // Level 0 drops the name and the last directory; each higher level climbs one more, and -1
    // drops only the name.
    EXPECT_EQ(climbUp("/work/A/A1/*.*", 0), "/work/A/");
    EXPECT_EQ(climbUp("/work/A/A1/*.*", 1), "/work/");
    EXPECT_EQ(climbUp("/work/A/A1/*.*", -1), "/work/A/A1/");
}

TEST(Stacks, NextNameCountsUsedUpLevels) {
    LevelStack big;
    long levels = 99;
    // An empty stack yields "-1" and sets levels to -1.
    EXPECT_EQ(big.nextName(levels), "-1");
    EXPECT_EQ(levels, -1);

    auto level1 = std::make_unique<NameQueue>();
    level1->push("A");
    level1->push(".");
    level1->push("..");
    level1->push("B");
    big.push(std::move(level1));
    // "." and ".." are queued but never returned; "A" comes from the top level with no level used
    // up.
    EXPECT_EQ(big.nextName(levels), "A");
    EXPECT_EQ(levels, 0);
    // The empty queue stands for A's subdirectories; the next call discards it, counts 1 used-up
    // level, and returns "B".
    big.push(std::make_unique<NameQueue>()); // A has no subdirectories left
    EXPECT_EQ(big.nextName(levels), "B");
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(big.nextName(levels), "-1");
    EXPECT_EQ(levels, -1);

    NameQueue empty;
    // Popping an empty queue throws rather than returning a name.
    EXPECT_THROW(empty.pop(), std::logic_error);
}

} // namespace
