#include "platform/errors.h"
#include "support/temptree.h"
#include "walker/fileiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testsupport::TTempTree;
using namespace walker;

namespace {

// Counts ProcessMessages calls so a test can check how often the walker yields to the message pump
// during a walk.
class TCountingPump : public platform::IMessagePump {
public:
    void ProcessMessages() override { ++Calls; }
    int Calls = 0;
};

// Records the events of one walker as "D <dir>" and "F <file>" lines.
struct TRecorder {
    // Hooks the pump and both callbacks in the constructor; the lambdas capture this, so the
    // recorder must outlive every Run on It. A test that later calls SetOnProcessDir replaces the
    // directory hook and must record directories itself.
    explicit TRecorder(TFileIterator& It) {
        It.SetMessagePump(Pump);
        It.SetOnProcessDir([this](const std::string& d) { Events.push_back("D " + d); });
        It.SetOnFoundFile([this](const std::string& f, const TSearchRec& sr) {
            Events.push_back("F " + f);
            Records.push_back(sr);
            // OnFile lets a test act from inside a file event, e.g. set the cancel flag, after the
            // event has been recorded.
            if (OnFile)
                OnFile(f);
        });
    }
    std::vector<std::string> Events;
    std::vector<TSearchRec> Records;
    std::function<void(const std::string&)> OnFile;
    TCountingPump Pump;
};

// What a walk must report, worked out independently: a recursive pre-order
// walk over readdir's own order, skipping hidden names and links to
// directories, with files matching a plain suffix.
void ReferenceWalk(const std::string& dir, const std::string& suffix, bool subdirs,
                   std::vector<std::string>& out) {
    // The directory event comes first, then the matching files in readdir order, and only after
    // the listing is closed are the subdirectories walked; this pre-order is the expected
    // sequence.
    out.push_back("D " + dir);
    std::vector<std::string> subs;
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        // Skips ".", ".." and every hidden name, files and directories alike.
        if (n[0] == '.')
            continue;
        struct stat st;
        // lstat rather than stat: a link to a directory is then not S_ISDIR and is never followed,
        // while links of any kind, dangling ones included, are matched by name like files.
        ASSERT_EQ(lstat((dir + n).c_str(), &st), 0);
        // Anything that is neither a real directory, a regular file nor a link, such as a fifo, is
        // skipped even when its name matches.
        if (S_ISDIR(st.st_mode))
            subs.push_back(n);
        else if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && n.size() >= suffix.size() &&
                 n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back("F " + dir + n);
    }
    closedir(d);
    // With subdirs false only the start directory is listed.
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

// Keeps only the directory lines, in order, for the checks on the order of directories.
std::vector<std::string> DirsOf(const std::vector<std::string>& events) {
    std::vector<std::string> dirs;
    for (const auto& e : events)
        if (e[0] == 'D')
            dirs.push_back(e);
    return dirs;
}

// Tree S with subdirectories A (holding A1) and B; readdir decides whether A or B comes first, so
// only the pre-order relations are checked beside the reference.
TEST(Walker, PreOrderDepthFirstInListingOrder) {
    TTempTree t;
    t.File("S/s.bak");
    t.File("S/A/a.bak");
    t.File("S/A/A1/a1.bak");
    t.File("S/A/A1/other.txt");
    t.File("S/B/b.bak");
    const std::string s = t.Path("S/");
    TFileIterator it;
    TRecorder rec(it);
    it.Run("*.bak", s);
    EXPECT_EQ(rec.Events, Reference(s, ".bak"));

    // S first; A1 right after A; B either before A or after A1.
    const auto dirs = DirsOf(rec.Events);
    ASSERT_EQ(dirs.size(), 4u);
    const auto pos = [&](const std::string& d) {
        return std::find(dirs.begin(), dirs.end(), "D " + s + d) - dirs.begin();
    };
    EXPECT_EQ(pos(""), 0);
    EXPECT_EQ(pos("A/A1/"), pos("A/") + 1);
    EXPECT_TRUE(pos("B/") == 1 || pos("B/") == 3);
    // After the walk CurDir is the last directory entered, without the "D " prefix.
    EXPECT_EQ(it.CurDir(), dirs.back().substr(2));
    // 4 directories plus 4 matching .bak files give 8; other.txt does not match and adds no call.
    EXPECT_EQ(rec.Pump.Calls, 8)
        << "messages are processed after each directory and each reported file";
}

TEST(Walker, ReportsRealNamesWithRecords) {
    TTempTree t;
    // The mask matches regardless of case: Old.BAK is found by "*.bak" and reported with its real
    // name, and its record holds the size 5 of "12345".
    t.File("Old.BAK", "12345");
    t.File("ro.bak");
    // Mode 0444 must show up as faReadOnly in the file's record.
    t.Mode("ro.bak", 0444);
    TFileIterator it;
    TRecorder rec(it);
    it.Run("*.bak", t.Root());
    std::vector<std::string> files = rec.Events;
    // Sorted because readdir order is not fixed; the directory line sorts first since "D" precedes
    // "F".
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"D " + t.Root(), "F " + t.Path("Old.BAK"),
                                               "F " + t.Path("ro.bak")}));
    for (const auto& sr : rec.Records) {
        if (sr.Name == "Old.BAK") {
            EXPECT_EQ(sr.Size(), 5);
            EXPECT_EQ(sr.Attr() & platform::faReadOnly, 0);
            EXPECT_GT(sr.Time(), 0);
        } else {
            EXPECT_EQ(sr.Name, "ro.bak");
            EXPECT_NE(sr.Attr() & platform::faReadOnly, 0);
        }
    }
}

TEST(Walker, SkipsHiddenSystemAndLinkedDirectories) {
    TTempTree outside;
    outside.File("target.bak");
    outside.File("sub/deep.bak");
    TTempTree t;
    t.File("keep.bak");
    t.File(".hidden.bak");
    t.File(".hiddendir/inside.bak");
    t.Fifo("pipe.bak");
    t.Link("loop", ".");
    t.Link("up", "..");
    t.Link("out", outside.Path("sub"));
    t.Link("link.bak", outside.Path("target.bak"));
    t.Link("dangling.bak", outside.Path("missing"));
    t.File("-1/minus.bak"); // a directory named like the stack's end mark

    TFileIterator it;
    TRecorder rec(it);
    it.Run("*.bak", t.Root());
    std::vector<std::string> got = rec.Events;
    std::sort(got.begin(), got.end());
    // Expected: hidden files and directories, the fifo and the links to directories (loop, up,
    // out) give nothing; links to files are reported, even the dangling one; the directory named
    // "-1" is walked like any other.
    const std::vector<std::string> expected = {
        "D " + t.Root(),
        "D " + t.Path("-1/"),
        "F " + t.Path("-1/minus.bak"),
        "F " + t.Path("dangling.bak"),
        "F " + t.Path("keep.bak"),
        "F " + t.Path("link.bak"),
    };
    EXPECT_EQ(got, expected);
}

TEST(Walker, NamesThatAreNotUtf8KeepTheirBytes) {
    TTempTree t;
    // These names are not valid UTF-8; the walker must carry them byte for byte.
    const std::string dir = "dir\xfe\xff";
    const std::string file = "bad\xff\xc3.bak";
    t.File(dir + "/" + file);
    t.File(file);
    TFileIterator it;
    TRecorder rec(it);
    it.Run("*.bak", t.Root());
    EXPECT_EQ(rec.Events, Reference(t.Root(), ".bak"));
    // Four events: the root, its file, the odd-named directory and the file inside it.
    ASSERT_EQ(rec.Events.size(), 4u);
    for (const auto& e : rec.Events) {
        if (e[0] == 'F') {
            // access on the reported path proves the bytes survived into the reported name.
            EXPECT_EQ(access(e.substr(2).c_str(), F_OK), 0) << "reported path names the file";
        }
    }
}

TEST(Walker, CancelFromAFileEventStopsRightThere) {
    TTempTree t;
    for (int i = 0; i < 5; ++i)
        t.File("f" + std::to_string(i) + ".bak");
    t.File("sub/x.bak");
    TTempTree other;
    other.File("only.bak");

    // The working directory is taken before the walk, so the test can check that a cancelled walk
    // leaves it as it was.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    TFileIterator it;
    TRecorder rec(it);
    rec.OnFile = [&](const std::string&) { it.SetCancelSearch(true); };
    it.Run("*.bak", t.Root());
    // Cancelling in the first file event stops at once: only the root and that one file are
    // reported, though four more files and a subdirectory remain.
    ASSERT_EQ(rec.Events.size(), 2u);
    EXPECT_EQ(rec.Events[0], "D " + t.Root());
    EXPECT_EQ(rec.Events[1][0], 'F');
    // The flag stays set after the cancelled run; the next Run clears it, as the check after the
    // second walk shows.
    EXPECT_TRUE(it.CancelSearch());

    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);

    // The next walk starts from empty stacks and sees only its own tree.
    rec.Events.clear();
    rec.OnFile = nullptr;
    // The second walk must not resume the cancelled walk's unfinished directories: its events
    // equal the reference for the other tree alone.
    it.Run("*.bak", other.Root());
    EXPECT_FALSE(it.CancelSearch());
    EXPECT_EQ(rec.Events, Reference(other.Root(), ".bak"));
}

TEST(Walker, CancelSetBetweenWalksDoesNotStopTheNext) {
    TTempTree t;
    t.File("a.bak");
    TFileIterator it;
    TRecorder rec(it);
    it.SetCancelSearch(true);
    // A cancel set before Run is cleared by Run, so both the root and a.bak are reported.
    it.Run("*.bak", t.Root());
    EXPECT_EQ(rec.Events.size(), 2u);
}

// Each start path that cannot be entered makes Run throw EInOutError with the text "Invalid
// filename" before any event is reported.
TEST(Walker, StartDirectoryThatCannotBeEntered) {
    TTempTree t;
    t.File("plain.bak");
    struct Case {
        std::string Start;
        std::string Text;
    };
    const Case cases[] = {
        {t.Path("missing"), "Invalid filename"},
        {t.Path("missing/deeper"), "Invalid filename"},
        {t.Path("plain.bak"), "Invalid filename"},
        // The system would read these only up to the NUL: the tree itself.
        {t.Root() + std::string("\0/elsewhere", 10), "Invalid filename"},
        {t.Root() + std::string(1, '\0'), "Invalid filename"},
    };
    for (const auto& c : cases) {
        TFileIterator it;
        TRecorder rec(it);
        try {
            it.Run("*.bak", c.Start);
            ADD_FAILURE() << "no error for " << c.Start;
        } catch (const platform::EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), c.Text) << c.Start;
        }
        EXPECT_TRUE(rec.Events.empty()) << c.Start;
    }
}

TEST(Walker, WithoutSubdirsOnlyTheStartDirectory) {
    TTempTree t;
    t.File("top.bak");
    t.File("sub/below.bak");
    TFileIterator it;
    // Turning subdirectories off before the recorder hooks in: the walk reports the start
    // directory and top.bak only.
    it.SetIterateSubDirs(false);
    TRecorder rec(it);
    it.Run("*.bak", t.Root());
    EXPECT_EQ(rec.Events, Reference(t.Root(), ".bak", false));
    EXPECT_EQ(DirsOf(rec.Events).size(), 1u);
}

TEST(Walker, DirectoryVanishingMidWalkIsNotAnError) {
    TTempTree t;
    t.File("a/x.bak");
    t.File("b/x.bak");
    t.File("c/x.bak");
    TFileIterator it;
    TRecorder rec(it);
    // Each subdirectory is removed as its event arrives, before it is read.
    it.SetOnProcessDir([&](const std::string& d) {
        rec.Events.push_back("D " + d);
        if (d != t.Root()) {
            unlink((d + "x.bak").c_str());
            rmdir(d.c_str());
        }
    });
    it.Run("*.bak", t.Root());
    // All four directories were announced; the walk went on past each vanished one without
    // throwing.
    EXPECT_EQ(DirsOf(rec.Events).size(), 4u);
    EXPECT_EQ(rec.Events.size(), 4u) << "no file of a vanished directory is reported";
}

TEST(Walker, NeverEntersADirectorySwappedForALink) {
    TTempTree outside;
    outside.File("B/secret.bak");
    outside.File("B/C/deeper.bak");
    TTempTree t;
    t.File("A/B/C/mine.bak");
    TFileIterator it;
    TRecorder rec(it);
    // When A/B is about to be read, A itself becomes a link to outside,
    // where a B stands too.
    it.SetOnProcessDir([&](const std::string& d) {
        rec.Events.push_back("D " + d);
        // After the root and A were read, A is renamed and a link named A to the outside tree
        // takes its place, where a B with secret.bak stands too.
        if (d == t.Path("A/B/")) {
            ASSERT_EQ(rename(t.Path("A").c_str(), t.Path("A.moved").c_str()), 0);
            t.Link("A", outside.Root());
        }
    });
    it.Run("*.bak", t.Root());
    for (const auto& e : rec.Events)
        EXPECT_EQ(e.find("secret"), std::string::npos) << e;
    // Only three directories and no file: the walker neither reads the outside B nor reaches C,
    // and A.moved, made after the root was listed, never appears.
    EXPECT_EQ(rec.Events, (std::vector<std::string>{"D " + t.Root(), "D " + t.Path("A/"),
                                                    "D " + t.Path("A/B/")}));
}

// 1200 sibling directories and a chain 1100 levels deep.
TEST(Walker, NoCapacityLimits) {
    TTempTree t;
    for (int i = 0; i < 1200; ++i)
        t.File("wide/d" + std::to_string(i) + "/f.bak");
    std::string deep = "deep";
    for (int i = 0; i < 1100; ++i)
        deep += "/d";
    t.File(deep + "/bottom.bak");

    TFileIterator it;
    TRecorder rec(it);
    it.Run("*.bak", t.Root());
    EXPECT_EQ(rec.Events, Reference(t.Root(), ".bak"));
    // root 1, wide 1, its 1200 subdirectories, and deep with its 1100 nested d's (1101), 2303 in
    // all.
    EXPECT_EQ(DirsOf(rec.Events).size(), 1u + 1u + 1200u + 1101u);
}

TEST(Walker, RelativeAndLinkedStartDirectories) {
    TTempTree t;
    t.File("real/x.bak");
    t.Link("alias", t.Path("real"));
    TFileIterator it;
    TRecorder rec(it);
    it.Run("*.bak", t.Path("alias"));
    // Started through a link, the reported paths keep the link's name, with the trailing slash
    // added to the directory.
    EXPECT_EQ(rec.Events,
              (std::vector<std::string>{"D " + t.Path("alias/"), "F " + t.Path("alias/x.bak")}));

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(t.Root().c_str()), 0);
    rec.Events.clear();
    // A relative start is taken against the working directory; the file is then reported by its
    // absolute path.
    it.Run("*.bak", "real");
    // The working directory is restored before the next assertion, so a failure there cannot leave
    // it changed for later tests.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(rec.Events.size(), 2u);
    EXPECT_EQ(rec.Events[1], "F " + t.Path("real/x.bak"));
}

TEST(FileIterator, ListsFollowTheEvents) {
    TTempTree t;
    t.File("a.bak");
    t.File("b.bak");
    t.File("sub/c.bak");
    t.File("sub/inner/d.bak");
    TFileIterator it;
    EXPECT_TRUE(it.IterateSubDirs());
    // Both lists are null until switched on.
    EXPECT_EQ(it.FileList(), nullptr);
    EXPECT_EQ(it.DirList(), nullptr);
    it.SetUseFileList(true);
    it.SetUseDirList(true);

    // What each file event saw of the two lists when it ran.
    struct Seen {
        std::string File;
        size_t Files, Dirs;
    };
    std::vector<Seen> seen;
    it.SetOnFoundFile([&](const std::string& f, const TSearchRec&) {
        seen.push_back({f, it.FileList()->size(), it.DirList()->size()});
    });
    it.Run("*.bak", t.Root());

    const auto& files = *it.FileList();
    const auto& dirs = *it.DirList();
    ASSERT_EQ(files.size(), 4u);
    // Four .bak files; three directories: the root, sub and sub/inner.
    ASSERT_EQ(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], t.Root());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(files[i], seen[i].File);
        EXPECT_EQ(seen[i].Files, i) << "a name is listed after its event";
        // The file's own directory is listed only after all its files, and
        // every directory walked before it already is.
        const std::string dir = seen[i].File.substr(0, seen[i].File.rfind('/') + 1);
        const size_t dirIndex = std::find(dirs.begin(), dirs.end(), dir) - dirs.begin();
        EXPECT_EQ(seen[i].Dirs, dirIndex) << seen[i].File;
    }

    // Lists gather across walks; switching on again starts afresh.
    it.Run("*.bak", t.Path("sub"));
    EXPECT_EQ(it.FileList()->size(), 6u);
    EXPECT_EQ(it.DirList()->size(), 5u);
    // Switching a list on while it is on empties it; switching the directory list off frees it to
    // null, and doing so again changes nothing.
    it.SetUseFileList(true);
    EXPECT_TRUE(it.FileList()->empty());
    it.SetUseDirList(false);
    EXPECT_EQ(it.DirList(), nullptr);
    it.SetUseDirList(false);
    EXPECT_EQ(it.DirList(), nullptr);
}

struct SplitCase {
    const char* Path;
    const char* Dir;
    const char* Name;
};

// SplitPath splits after the last '/': the directory keeps its slash, a path without a slash has
// an empty directory, and long directory and file names come back whole.
TEST(PathRules, SplitPath) {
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
        SplitPath(c.Path, dir, name);
        EXPECT_EQ(dir, c.Dir) << c.Path;
        EXPECT_EQ(name, c.Name) << c.Path;
    }
}

TEST(PathRules, ClimbUp) {
    EXPECT_EQ(ClimbUp("/work/A/A1/*.*", 0), "/work/A/");
    EXPECT_EQ(ClimbUp("/work/A/A1/*.*", 1), "/work/");
    EXPECT_EQ(ClimbUp("/work/A/A1/*.*", -1), "/work/A/A1/");
}

// An empty TBigStack yields "-1" and sets levels to -1.
TEST(Stacks, NextNameCountsUsedUpLevels) {
    TBigStack big;
    long levels = 99;
    EXPECT_EQ(big.NextName(levels), "-1");
    EXPECT_EQ(levels, -1);

    auto level1 = std::make_unique<TShortStack>();
    // Names come out in the order pushed, with "." and ".." skipped: A, then B.
    level1->Push("A");
    level1->Push(".");
    level1->Push("..");
    level1->Push("B");
    big.Push(std::move(level1));
    EXPECT_EQ(big.NextName(levels), "A");
    EXPECT_EQ(levels, 0);
    // The empty level pushed for A is used up on the way to B, so levels is 1; when everything is
    // used up the result is "-1" again with levels -1.
    big.Push(std::make_unique<TShortStack>()); // A has no subdirectories left
    EXPECT_EQ(big.NextName(levels), "B");
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(big.NextName(levels), "-1");
    EXPECT_EQ(levels, -1);

    TShortStack empty;
    // Pop on an empty TShortStack throws std::logic_error.
    EXPECT_THROW(empty.Pop(), std::logic_error);
}

} // namespace
