// SPDX-License-Identifier: GPL-3.0-or-later
// What Git keeps and ignores, on repositories made with libgit2: tracked
// files spared from a list (each judged by the repository that owns it),
// what a repository ignores listed as "git clean -ndX" would remove it, the
// ignore rules themselves, and Delete All asking the index again.

#include "core/catalogue.h"
#include "core/cleanupsession.h"
#include "core/gitignore.h"
#include "core/gitindex.h"
#include "core/versioncontrol.h"
#include "support/gitrepo.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Varnolt;
using testsupport::exists;
using testsupport::GitRepo;
using testsupport::TempTree;

namespace {

class Collector : public WalkSink {
public:
    void entered(int, std::string_view) override {}
    void found(int, std::string_view Dir, std::string_view Name, const FileFacts& F) override {
        std::lock_guard<std::mutex> lock(mutex);
        std::string path =
            Dir.empty() ? std::string(Name) : std::string(Dir) + "/" + std::string(Name);
        if (F.directory)
            path += '/';
        listed.insert(path);
    }
    void unreadable(int, std::string_view, std::error_code) override {}
    void spared(int) override { ++sparedCount; }
    std::mutex mutex;
    std::set<std::string> listed;
    std::atomic<int> sparedCount{0};
};

struct WalkResult {
    std::set<std::string> listed;
    int spared = 0;
    std::vector<std::pair<std::string, std::string>> problems;
    bool foundRepository = false;
};

WalkResult Walk(const std::string& Start, VersionControl::Mode Mode,
                const std::vector<std::string>& Masks = {}, int Threads = 2) {
    std::error_code error;
    const RootDir root = RootDir::open(Start, RootDir::ForReading, error);
    EXPECT_FALSE(error) << Start;
    const MaskSet masks(Masks);
    VersionControl judge(Start, Mode);
    TreeWalker::Options options;
    options.threads = Threads;
    options.judge = &judge;
    TreeWalker walker(root, masks, options);
    Collector sink;
    const std::atomic<bool> never{false};
    EXPECT_FALSE(walker.run(sink, never));
    return {sink.listed, sink.sparedCount.load(), judge.problems(), judge.foundRepository()};
}

// ---- the rules -------------------------------------------------------------

TEST(GitIgnore, WildmatchAsGitReadsIt) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*.o", "a.o", true},        {"*.o", "dir/a.o", false},
        {"a/*/c", "a/b/c", true},    {"a/*/c", "a/b/x/c", false},
        {"a/**/c", "a/c", true},     {"a/**/c", "a/b/x/c", true},
        {"**/c", "c", true},         {"**/c", "a/b/c", true},
        {"a/**", "a/b/c", true},     {"a/**", "a", false},
        {"a**b", "axb", true},       {"a**b", "a/b", false},
        {"?", "/", false},           {"[a-c]x", "bx", true},
        {"[!a-c]x", "bx", false},    {"[[:digit:]]*", "7up", true},
        {"[[:upper:]]", "a", false}, {"\\*", "*", true},
        {"\\*", "x", false},         {"[]]", "]", true},
        {"[a-]", "-", true},         {"*", "", true},
        {"foo", "Foo", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildmatch(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    EXPECT_TRUE(wildmatch("foo", "Foo", true)) << "core.ignoreCase";
}

TEST(GitIgnore, LinesOfAFile) {
    const IgnoreRules rules("# a comment\n"
                            "\n"
                            "*.o\n"
                            "!keep.o\n"
                            "build/\n"
                            "/rooted.txt\n"
                            "trailing.txt   \n"
                            "escaped\\ \n"
                            "\\#hash\n"
                            "\\!bang\n"
                            "doc/*.html\r\n",
                            "sub");
    using V = IgnoreRules::Verdict;
    const struct {
        const char* path;
        bool dir;
        V verdict;
    } cases[] = {
        {"sub/a.o", false, V::Ignored},       {"sub/x/a.o", false, V::Ignored},
        {"sub/keep.o", false, V::Included},   {"sub/build", true, V::Ignored},
        {"sub/build", false, V::None},        {"sub/rooted.txt", false, V::Ignored},
        {"sub/x/rooted.txt", false, V::None}, {"sub/trailing.txt", false, V::Ignored},
        {"sub/escaped ", false, V::Ignored},  {"sub/#hash", false, V::Ignored},
        {"sub/!bang", false, V::Ignored},     {"sub/doc/a.html", false, V::Ignored},
        {"sub/doc/x/a.html", false, V::None}, {"other/a.o", false, V::None},
        {"sub/a comment", false, V::None},
    };
    for (const auto& c : cases) {
        const std::string path = c.path;
        EXPECT_EQ(rules.match(path, path.substr(path.rfind('/') + 1), c.dir, false), c.verdict)
            << c.path;
    }
}

// ---- the index ---------------------------------------------------------------

// An index written by libgit2 in format Version, holding plain files, a file
// added with intent to add (extended flags), a conflict in three stages, a
// submodule and a path longer than the 12 bits of an entry's name length;
// none of them needs to be in the work tree. Returns its bytes and the
// paths libgit2 reads back from it.
std::pair<std::string, std::set<std::string>> WrittenIndex(const TempTree& T, unsigned Version) {
    const std::string dir = T.path("repo" + std::to_string(Version));
    GitRepo repo(dir);
    git_repository* r = nullptr;
    git_index* index = nullptr;
    EXPECT_EQ(git_repository_open(&r, dir.c_str()), 0);
    EXPECT_EQ(git_repository_index(&index, r), 0);
    git_oid blob{};
    EXPECT_EQ(git_blob_create_from_buffer(&blob, r, "", 0), 0);
    std::string deep;
    for (int i = 0; i < 20; ++i)
        deep += std::string(240, char('a' + i)) + "/";
    deep += "deep.bak";
    const std::vector<std::string> plain = {
        "a.bak", "a/b.bak", "a/b/c.bak", "a-b", "a0", "ab/x", "src/new.bak", deep, "\xff\xfe.bak"};
    // Path must outlive the entry: libgit2 copies it when the entry is added.
    const auto entry = [&](const char* Path, unsigned Mode) {
        git_index_entry e{};
        e.mode = Mode;
        e.path = Path;
        e.id = blob;
        return e;
    };
    for (const std::string& path : plain) {
        git_index_entry e = entry(path.c_str(), GIT_FILEMODE_BLOB);
        EXPECT_EQ(git_index_add(index, &e), 0) << path;
    }
    // Extended flags need format 3 at least.
    git_index_entry intent = entry("intent.bak", GIT_FILEMODE_BLOB);
    intent.flags_extended = GIT_INDEX_ENTRY_INTENT_TO_ADD;
    if (Version >= 3) {
        EXPECT_EQ(git_index_add(index, &intent), 0);
    }
    git_index_entry submodule = entry("sub", GIT_FILEMODE_COMMIT);
    EXPECT_EQ(git_index_add(index, &submodule), 0);
    git_index_entry base = entry("conflict.bak", GIT_FILEMODE_BLOB),
                    ours = entry("conflict.bak", GIT_FILEMODE_BLOB),
                    theirs = entry("conflict.bak", GIT_FILEMODE_BLOB);
    EXPECT_EQ(git_index_conflict_add(index, &base, &ours, &theirs), 0);
    EXPECT_EQ(git_index_set_version(index, Version), 0);
    EXPECT_EQ(git_index_write(index), 0) << GitRepo::lastError();
    std::set<std::string> paths;
    for (size_t i = 0; i < git_index_entrycount(index); ++i)
        paths.insert(git_index_get_byindex(index, i)->path);
    git_index_free(index);
    git_repository_free(r);
    std::ifstream in(dir + "/.git/index", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return {bytes.str(), paths};
}

std::set<std::string> Paths(const TrackedPaths& T, const std::set<std::string>& Candidates) {
    std::set<std::string> out;
    for (const std::string& c : Candidates)
        if (T.tracks(c))
            out.insert(c);
    return out;
}

TEST(TrackedPaths, ReadsEachFormatAsLibgit2Does) {
    TempTree t;
    for (unsigned version : {2u, 3u, 4u}) {
        SCOPED_TRACE(version);
        const auto [bytes, expected] = WrittenIndex(t, version);
        ASSERT_EQ(static_cast<unsigned char>(bytes[7]), version);
        std::string problem;
        const TrackedPaths read =
            TrackedPaths::read(t.path("repo" + std::to_string(version) + "/.git/index"), problem);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(read.size(), expected.size()) << "each path once, conflicts too";
        EXPECT_EQ(Paths(read, expected), expected);
        const struct {
            const char* path;
            bool tracks, holds;
        } cases[] = {{"a", false, true},        {"a/b", false, true},    {"a/b/c", false, false},
                     {"ab", false, true},       {"sub", true, true},     {"src", false, true},
                     {"src/new", false, false}, {"b.bak", false, false}, {"", false, true}};
        for (const auto& c : cases) {
            EXPECT_EQ(read.tracks(c.path), c.tracks) << c.path;
            EXPECT_EQ(read.holdsTracked(c.path), c.holds) << c.path;
        }
        // Names looked up among their own directory's paths.
        const TrackedPaths::Range a = read.below("a");
        EXPECT_TRUE(read.tracksIn(a, "b.bak"));
        EXPECT_FALSE(read.tracksIn(a, "b")) << "a directory is not a tracked file";
        EXPECT_FALSE(read.tracksIn(a, "c.bak")) << "a/b/c.bak is not in a";
        EXPECT_FALSE(read.tracksIn(read.below("a-b"), "x"));
        EXPECT_TRUE(read.tracksIn(read.below(""), "a0"));

        // Cut anywhere, an index is damaged: it never yields fewer paths
        // without saying so.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            // In a buffer of exactly that size, for the sanitizer to see a
            // read past its end.
            const std::unique_ptr<char[]> exact(new char[cut]);
            std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut), exact.get());
            const TrackedPaths part =
                TrackedPaths::parse(std::string_view(exact.get(), cut), problem);
            if (problem.empty()) {
                EXPECT_EQ(Paths(part, expected), expected) << "cut at " << cut;
            }
        }
    }
    // A missing index tracks nothing and is no problem (no first commit yet).
    std::string problem;
    EXPECT_EQ(TrackedPaths::read(t.path("none/index"), problem).size(), 0u);
    EXPECT_EQ(problem, "");
}

// Extensions: an optional one is passed over; one that changes what the
// entries mean (a split or sparse index) spares nothing and says so; a
// damaged index too, whatever is damaged, without reading past its end.
TEST(TrackedPaths, ExtensionsAndDamage) {
    TempTree t;
    const auto [bytes, expected] = WrittenIndex(t, 2);
    const std::string entries = bytes.substr(0, bytes.size() - 20),
                      checksum = bytes.substr(bytes.size() - 20);
    const auto extension = [](const char* Name, const std::string& Data) {
        const auto n = static_cast<uint32_t>(Data.size());
        return std::string(Name, 4) + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + Data;
    };
    std::string problem;
    TrackedPaths read = TrackedPaths::parse(entries + extension("ZZZZ", "opt") + checksum, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Paths(read, expected), expected);
    for (const char* required : {"link", "sdir"}) {
        read = TrackedPaths::parse(entries + extension(required, std::string(20, 'x')) + checksum,
                                   problem);
        EXPECT_NE(problem.find(required), std::string::npos) << problem;
        EXPECT_EQ(read.size(), 0u);
    }
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"no signature", "DIRX" + bytes.substr(4)},
        {"unknown format", bytes.substr(0, 7) + char(5) + bytes.substr(8)},
        {"more entries than there are",
         bytes.substr(0, 8) + std::string("\0\0\1\0", 4) + bytes.substr(12)},
        {"trailing bytes", bytes + "x"},
        {"text", "DIRC this is no index"},
    };
    for (const auto& d : damaged) {
        read = TrackedPaths::parse(d.bytes, problem);
        EXPECT_NE(problem, "") << d.name;
        EXPECT_EQ(read.size(), 0u) << d.name;
    }
    // Bytes changed at random: a problem or a list, never a read past the
    // end (the sanitizer build watches).
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string b = bytes;
        for (int flips = 1 + int(rng() % 4); flips > 0; --flips)
            b[rng() % b.size()] = static_cast<char>(rng());
        TrackedPaths::parse(b, problem);
    }
}

// ---- sparing what is tracked -----------------------------------------------

// Tracked and untracked twins; a directory entry with a tracked file in it;
// a nested repository and a submodule (a ".git" file), each judging its own
// files; a start directory below the top of the work tree.
TEST(VersionControl, SparesWhatTheOwningRepositoryTracks) {
    TempTree t;
    for (const char* f : {"w/fixture.bak", "w/other.bak", "w/src/kept.bak", "w/src/new.bak",
                          "w/pkg/__pycache__/m.pyc", "w/lib/__pycache__/n.pyc", "w/inner/inner.bak",
                          "w/inner/fresh.bak", "w/sub/s.bak", "w/sub/t.bak"})
        t.file(f);
    GitRepo outer(t.path("w"));
    GitRepo inner(t.path("w/inner"));
    GitRepo sub(t.path("w/sub"), t.path("w/.git/modules/sub"));
    outer.track({"fixture.bak", "src/kept.bak", "pkg/__pycache__/m.pyc"});
    outer.trackSubmodule("sub");
    inner.track({"inner.bak"});
    sub.track({"s.bak"});
    ASSERT_TRUE(exists(t.path("w/sub/.git")));

    const WalkResult all =
        Walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak", "__pycache__/"});
    EXPECT_EQ(all.listed, (std::set<std::string>{"other.bak", "src/new.bak", "lib/__pycache__/",
                                                 "inner/fresh.bak", "sub/t.bak"}));
    EXPECT_EQ(all.spared, 5);
    EXPECT_TRUE(all.problems.empty());

    // Found from a directory below the top.
    const WalkResult below = Walk(t.path("w/src"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(below.listed, (std::set<std::string>{"new.bak"}));
    EXPECT_EQ(below.spared, 1);
}

// A linked work tree (a ".git" file pointing into another repository) is
// judged by its own index, and ignores by its own rules and the exclude file
// it shares with its repository.
TEST(VersionControl, ALinkedWorkTreeIsJudgedByItsOwnIndex) {
    TempTree t;
    t.file("main/fixture.bak");
    t.file("main/.gitignore", "*.o\n");
    GitRepo repo(t.path("main"));
    repo.track({"fixture.bak", ".gitignore"});
    repo.commit();
    t.file("main/.git/info/exclude", "*.xyz\n");
    repo.addWorktree("topic", t.path("topic"));
    ASSERT_TRUE(exists(t.path("topic/fixture.bak")));
    t.file("topic/new.bak");
    t.file("topic/out.o");
    t.file("topic/data.xyz");
    t.file("main/only-in-main.bak");

    const WalkResult spare = Walk(t.path("topic"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(spare.listed, std::set<std::string>{"new.bak"});
    EXPECT_EQ(spare.spared, 1);
    EXPECT_TRUE(spare.problems.empty());
    const WalkResult ignored = Walk(t.path("topic"), VersionControl::Mode::ListIgnored);
    EXPECT_EQ(ignored.listed, (std::set<std::string>{"out.o", "data.xyz"}));
}

// A repository whose index cannot be read spares nothing, and says so once;
// outside any repository nothing is spared and nothing is said.
TEST(VersionControl, AnUnreadableRepositorySparesNothing) {
    TempTree t;
    t.file("w/fixture.bak");
    t.file("plain/a.bak");
    {
        GitRepo repo(t.path("w"));
        repo.track({"fixture.bak"});
    }
    t.file("w/.git/index", "DIRC this is no index");
    const WalkResult damaged = Walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(damaged.listed, std::set<std::string>{"fixture.bak"});
    ASSERT_EQ(damaged.problems.size(), 1u);
    EXPECT_EQ(damaged.problems[0].first, t.path("w"));
    EXPECT_FALSE(damaged.problems[0].second.empty());

    const WalkResult outside = Walk(t.path("plain"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(outside.listed, std::set<std::string>{"a.bak"});
    EXPECT_TRUE(outside.problems.empty());
    EXPECT_FALSE(outside.foundRepository);
}

// ---- listing what is ignored -----------------------------------------------

// A work tree with every kind of rule: what is listed is what the
// repository's own status calls ignored, and what "git clean -ndX" removes.
TEST(VersionControl, ListsWhatGitCleanWouldRemove) {
    TempTree t;
    for (const char* f : {"w/a.c",
                          "w/a.o",
                          "w/keep.o",
                          "w/build/out.bin",
                          "w/build/deep/x.bin",
                          "w/tracked-build/build/tracked.txt",
                          "w/tracked-build/build/junk.o",
                          "w/tracked-build/build/gen/y.bin",
                          "w/only-ignored/x.o",
                          "w/only-ignored/more/y.o",
                          "w/mixed/z.o",
                          "w/mixed/z.c",
                          "w/sub/s.tmp",
                          "w/sub/s.c",
                          "w/s.tmp",
                          "w/rooted.txt",
                          "w/sub/rooted.txt",
                          "w/logs/a/b/deep.log",
                          "w/.cache/c",
                          "w/excluded.xyz",
                          "w/global.gbl",
                          "w/tracked.o",
                          "w/nested/n.o",
                          "w/nested/n.c",
                          "w/empty/.keep"})
        t.file(f);
    t.dir("w/emptydir");
    t.file("w/.gitignore", "*.o\n!keep.o\nbuild/\n/rooted.txt\nlogs/**/deep.log\n.cache/\n");
    t.file("w/sub/.gitignore", "*.tmp\n");
    // A .gitignore that is a link is not read, here as by Git.
    t.file("w/linked/l.tmp");
    t.file("w/linked/l.c");
    t.link("w/linked/.gitignore", "../sub/.gitignore");
    t.file("w/nested/.gitignore", "*.c\n");
    // The global ignore file through a link, as a dotfiles folder puts it.
    t.file("home/dotfiles/global-ignore", "*.gbl\n");
    t.link("home/global-ignore", "dotfiles/global-ignore");
    GitRepo repo(t.path("w"));
    GitRepo nested(t.path("w/nested"));
    repo.track({".gitignore", "a.c", "sub/.gitignore", "tracked-build/build/tracked.txt"});
    // A tracked file that a rule ignores stays: the index keeps it.
    {
        git_index* index = nullptr;
        git_repository* r = nullptr;
        ASSERT_EQ(git_repository_open(&r, t.path("w").c_str()), 0);
        ASSERT_EQ(git_repository_index(&index, r), 0);
        git_index_read(index, 1);
        EXPECT_EQ(git_index_add_bypath(index, "tracked.o"), 0);
        git_index_write(index);
        git_index_free(index);
        git_repository_free(r);
    }
    t.file("w/.git/info/exclude", "*.xyz\n");
    repo.setConfig("core.excludesFile", t.path("home/global-ignore"));

    const std::set<std::string> expected = {"a.o",
                                            "build/",
                                            "tracked-build/build/junk.o",
                                            "tracked-build/build/gen/",
                                            "only-ignored/",
                                            "mixed/z.o",
                                            "sub/s.tmp",
                                            "rooted.txt",
                                            "logs/",
                                            ".cache/",
                                            "excluded.xyz",
                                            "global.gbl",
                                            "nested/n.c"};
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const WalkResult r = Walk(t.path("w"), VersionControl::Mode::ListIgnored, {}, threads);
        EXPECT_EQ(r.listed, expected);
        EXPECT_EQ(r.spared, 2) << "tracked.o, and tracked.txt in an ignored directory";
        EXPECT_TRUE(r.foundRepository);
    }
    // Git's own verdict, repository by repository: "git clean -ndX" in the
    // outer work tree leaves the nested repository alone, which judges its
    // own files.
    std::set<std::string> ours = expected;
    ours.erase("nested/n.c");
    EXPECT_EQ(ours, repo.cleanWouldRemove());
    EXPECT_EQ(nested.cleanWouldRemove(), std::set<std::string>{"n.c"});

    // Started inside an ignored directory: all of it is ignored.
    EXPECT_EQ(Walk(t.path("w/build"), VersionControl::Mode::ListIgnored).listed,
              (std::set<std::string>{"out.bin", "deep/"}));
    // Outside any work tree: nothing.
    t.file("plain/a.o");
    const WalkResult outside = Walk(t.path("plain"), VersionControl::Mode::ListIgnored);
    EXPECT_TRUE(outside.listed.empty());
    EXPECT_FALSE(outside.foundRepository);
}

// A directory with a repository somewhere inside is never taken whole: a
// listing of what is ignored goes in (the repository's files are judged by
// its own rules, where "git clean -X" at the top skips it), and a directory
// mask spares it.
TEST(VersionControl, ADirectoryHoldingARepositoryIsNeverTakenWhole) {
    TempTree t;
    for (const char* f :
         {"w/deps/lib/x.c", "w/deps/lib/junk.o", "w/deps/other/y.txt", "w/deps/z.txt",
          "w/web/node_modules/pkg/index.js", "w/web2/node_modules/a.js"})
        t.file(f);
    t.file("w/.gitignore", "deps/\n");
    t.file("w/deps/lib/.gitignore", "*.o\n");
    GitRepo outer(t.path("w"));
    outer.track({".gitignore"});
    GitRepo lib(t.path("w/deps/lib"));
    lib.track({"x.c", ".gitignore"});
    GitRepo pkg(t.path("w/web/node_modules/pkg"));

    const WalkResult ignored = Walk(t.path("w"), VersionControl::Mode::ListIgnored);
    EXPECT_EQ(ignored.listed,
              (std::set<std::string>{"deps/other/", "deps/z.txt", "deps/lib/junk.o"}));
    EXPECT_EQ(outer.cleanWouldRemove(), (std::set<std::string>{"deps/other/", "deps/z.txt"}));

    const WalkResult spared =
        Walk(t.path("w"), VersionControl::Mode::SpareTracked, {"node_modules/"});
    EXPECT_EQ(spared.listed, std::set<std::string>{"web2/node_modules/"});
    EXPECT_EQ(spared.spared, 1);
}

// Random trees, rules and tracked files: what is listed is what
// "git clean -ndX" would remove. A few seconds of cases.
TEST(VersionControl, AgreesWithTheRepositoryOnRandomTrees) {
    std::mt19937 rng(20261213);
    const auto pick = [&](size_t N) { return static_cast<size_t>(rng() % N); };
    const std::vector<std::string> names = {"a",     "b",   "x.o", "y.log",
                                            "build", "Doc", "k.o", "t.tmp"};
    const std::vector<std::string> patterns = {
        "*.o",  "!k.o", "build/", "/a",    "b/",     "*.log", "**/x.o", "Doc/*.tmp",
        "a/**", "!a/b", "[ab]",   "?.tmp", "!*.tmp", "x*",    "/b/a",   "**/b/**/x.o"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int cases = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        ++cases;
        TempTree t;
        std::vector<std::string> files;
        for (size_t n = 3 + pick(25); n > 0; --n) {
            std::string path;
            for (size_t depth = pick(4); depth > 0; --depth)
                path += names[pick(names.size())] + "/";
            path += names[pick(names.size())];
            // A name cannot be a file and a directory at once.
            bool clash = false;
            for (const std::string& f : files)
                clash = clash || f.rfind(path + "/", 0) == 0 || path.rfind(f + "/", 0) == 0 ||
                        f == path;
            if (!clash)
                files.push_back(path);
        }
        for (const std::string& f : files)
            t.file("w/" + f);
        const auto rules = [&] {
            std::string text;
            for (size_t n = pick(5); n > 0; --n)
                text += patterns[pick(patterns.size())] + "\n";
            return text;
        };
        std::string rulesText;
        const auto place = [&](const std::string& Dir) {
            const std::string text = rules();
            rulesText += Dir + ".gitignore:\n" + text;
            t.file("w/" + Dir + ".gitignore", text);
        };
        place("");
        for (const std::string& f : files)
            if (f.find('/') != std::string::npos && pick(4) == 0)
                place(f.substr(0, f.rfind('/') + 1));
        GitRepo repo(t.path("w"));
        std::vector<std::string> tracked;
        for (const std::string& f : files)
            if (pick(4) == 0)
                tracked.push_back(f);
        repo.track(tracked);
        const WalkResult ours = Walk(t.path("w"), VersionControl::Mode::ListIgnored);
        const std::set<std::string> theirs = repo.cleanWouldRemove();
        if (ours.listed != theirs) {
            std::string tree;
            for (const std::string& f : files)
                tree += f + (std::count(tracked.begin(), tracked.end(), f) ? " (tracked)\n" : "\n");
            FAIL() << "tree:\n"
                   << tree << "rules:\n"
                   << rulesText << "listed:\n"
                   << testing::PrintToString(ours.listed) << "\ngit clean:\n"
                   << testing::PrintToString(theirs);
        }
    }
    EXPECT_GT(cases, 20);
}

// ---- Delete All asks the index again ---------------------------------------

// Delete All asks the index again before each entry, in the repository the
// folder really lies in (also when the list was built through a link), and
// a list of what Git ignores keeps what Git tracks by then even with the
// option off.
TEST(VersionControl, DeleteAllSparesWhatWasTrackedSinceTheListWasBuilt) {
    const struct {
        const char* name;
        bool unattended, throughLink, gitType, spare;
    } cases[] = {
        {"attended", false, false, false, true},
        {"unattended", true, false, false, true},
        {"through a link", false, true, false, true},
        {"unattended, through a link", true, true, false, true},
        {"what Git ignores, option off", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("w/a.bak");
        t.file("w/b.bak");
        t.file("w/cache/__pycache__/c.pyc");
        t.file("w/.gitignore", "*.bak\n__pycache__/\n");
        GitRepo repo(t.path("w"));
        repo.track({".gitignore"});
        t.link("in", "w");
        const std::string start = t.path(c.throughLink ? "in" : "w");
        CleanupSession session;
        SearchRequest request = testsupport::search(start, {"*.bak", "__pycache__/"});
        if (c.gitType)
            request = SearchRequest::forType(fileTypeCatalogue()[kGitIgnoredFileType],
                                             QByteArray::fromStdString(start));
        request.spareTracked = true;
        ASSERT_FALSE(session.buildList(request));
        ASSERT_EQ(session.filesListed(), 3);
        repo.track({"b.bak", "cache/__pycache__/c.pyc"});
        testsupport::ScriptedQuestions questions;
        DeleteOptions options = testsupport::deleteOptions(false, false, false, c.unattended);
        options.spareTracked = c.spare;
        const DeleteSummary summary = session.deleteAll(options, questions);
        EXPECT_EQ(summary.deleted, 1);
        EXPECT_EQ(summary.keptTracked, 2);
        EXPECT_FALSE(exists(t.path("w/a.bak")));
        EXPECT_TRUE(exists(t.path("w/b.bak")));
        EXPECT_TRUE(exists(t.path("w/cache/__pycache__/c.pyc")));
        EXPECT_EQ(deleteSummaryText(false, summary),
                  "1 deleted, 0 kept (no .pas), 0 failed, 1 byte freed; 2 kept (tracked by Git "
                  "since the list was built)");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
