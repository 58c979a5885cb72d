// SPDX-License-Identifier: GPL-3.0-or-later
// What Git keeps and ignores, on repositories made with libgit2: tracked
// files spared from a list (each judged by the repository that owns it),
// what a repository ignores listed as "git clean -ndX" would remove it, the
// ignore rules themselves, and Delete All asking the index again.

#include "core/cleanupsession.h"
#include "core/gitignore.h"
#include "core/versioncontrol.h"
#include "support/gitrepo.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <set>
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
        std::string path = Dir.empty() ? std::string(Name) : std::string(Dir) + "/" + std::string(Name);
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
        {"*.o", "a.o", true},          {"*.o", "dir/a.o", false},   {"a/*/c", "a/b/c", true},
        {"a/*/c", "a/b/x/c", false},   {"a/**/c", "a/c", true},     {"a/**/c", "a/b/x/c", true},
        {"**/c", "c", true},           {"**/c", "a/b/c", true},     {"a/**", "a/b/c", true},
        {"a/**", "a", false},          {"a**b", "axb", true},       {"a**b", "a/b", false},
        {"?", "/", false},             {"[a-c]x", "bx", true},      {"[!a-c]x", "bx", false},
        {"[[:digit:]]*", "7up", true}, {"[[:upper:]]", "a", false}, {"\\*", "*", true},
        {"\\*", "x", false},           {"[]]", "]", true},          {"[a-]", "-", true},
        {"*", "", true},               {"foo", "Foo", false},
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
        {"sub/a.o", false, V::Ignored},         {"sub/x/a.o", false, V::Ignored},
        {"sub/keep.o", false, V::Included},     {"sub/build", true, V::Ignored},
        {"sub/build", false, V::None},          {"sub/rooted.txt", false, V::Ignored},
        {"sub/x/rooted.txt", false, V::None},   {"sub/trailing.txt", false, V::Ignored},
        {"sub/escaped ", false, V::Ignored},    {"sub/#hash", false, V::Ignored},
        {"sub/!bang", false, V::Ignored},       {"sub/doc/a.html", false, V::Ignored},
        {"sub/doc/x/a.html", false, V::None},   {"other/a.o", false, V::None},
        {"sub/a comment", false, V::None},
    };
    for (const auto& c : cases) {
        const std::string path = c.path;
        EXPECT_EQ(rules.match(path, path.substr(path.rfind('/') + 1), c.dir, false), c.verdict)
            << c.path;
    }
}

// ---- sparing what is tracked -----------------------------------------------

// Tracked and untracked twins; a directory entry with a tracked file in it;
// a nested repository and a submodule (a ".git" file), each judging its own
// files; a start directory below the top of the work tree.
TEST(VersionControl, SparesWhatTheOwningRepositoryTracks) {
    TempTree t;
    for (const char* f : {"w/fixture.bak", "w/other.bak", "w/src/kept.bak", "w/src/new.bak",
                          "w/pkg/__pycache__/m.pyc", "w/lib/__pycache__/n.pyc",
                          "w/inner/inner.bak", "w/inner/fresh.bak", "w/sub/s.bak",
                          "w/sub/t.bak"})
        t.file(f);
    GitRepo outer(t.path("w"));
    GitRepo inner(t.path("w/inner"));
    GitRepo sub(t.path("w/sub"), t.path("w/.git/modules/sub"));
    outer.track({"fixture.bak", "src/kept.bak", "pkg/__pycache__/m.pyc"});
    outer.trackSubmodule("sub");
    inner.track({"inner.bak"});
    sub.track({"s.bak"});
    ASSERT_TRUE(exists(t.path("w/sub/.git")));

    const WalkResult all = Walk(t.path("w"), VersionControl::Mode::SpareTracked,
                                {"*.bak", "__pycache__/"});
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
    for (const char* f :
         {"w/a.c", "w/a.o", "w/keep.o", "w/build/out.bin", "w/build/deep/x.bin",
          "w/tracked-build/build/tracked.txt", "w/tracked-build/build/junk.o",
          "w/tracked-build/build/gen/y.bin", "w/only-ignored/x.o", "w/only-ignored/more/y.o",
          "w/mixed/z.o", "w/mixed/z.c", "w/sub/s.tmp", "w/sub/s.c", "w/s.tmp", "w/rooted.txt",
          "w/sub/rooted.txt", "w/logs/a/b/deep.log", "w/.cache/c", "w/excluded.xyz",
          "w/global.gbl", "w/tracked.o", "w/nested/n.o", "w/nested/n.c", "w/empty/.keep"})
        t.file(f);
    t.dir("w/emptydir");
    t.file("w/.gitignore", "*.o\n!keep.o\nbuild/\n/rooted.txt\nlogs/**/deep.log\n.cache/\n");
    t.file("w/sub/.gitignore", "*.tmp\n");
    t.file("w/nested/.gitignore", "*.c\n");
    t.file("home/global-ignore", "*.gbl\n");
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

    const std::set<std::string> expected = {
        "a.o",           "build/",        "tracked-build/build/junk.o", "tracked-build/build/gen/",
        "only-ignored/", "mixed/z.o",     "sub/s.tmp",                  "rooted.txt",
        "logs/",         ".cache/",       "excluded.xyz",               "global.gbl",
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

// Random trees, rules and tracked files: what is listed is what
// "git clean -ndX" would remove. A few seconds of cases.
TEST(VersionControl, AgreesWithTheRepositoryOnRandomTrees) {
    std::mt19937 rng(20261213);
    const auto pick = [&](size_t N) { return static_cast<size_t>(rng() % N); };
    const std::vector<std::string> names = {"a", "b", "x.o", "y.log", "build", "Doc", "k.o",
                                            "t.tmp"};
    const std::vector<std::string> patterns = {
        "*.o",   "!k.o",  "build/", "/a",      "b/",    "*.log", "**/x.o", "Doc/*.tmp",
        "a/**",  "!a/b",  "[ab]",   "?.tmp",   "!*.tmp", "x*",  "/b/a",   "**/b/**/x.o"};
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
            FAIL() << "tree:\n" << tree << "rules:\n" << rulesText << "listed:\n"
                   << testing::PrintToString(ours.listed) << "\ngit clean:\n"
                   << testing::PrintToString(theirs);
        }
    }
    EXPECT_GT(cases, 20);
}

// ---- Delete All asks the index again ---------------------------------------

TEST(VersionControl, DeleteAllSparesWhatWasTrackedSinceTheListWasBuilt) {
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "attended");
        TempTree t;
        t.file("w/a.bak");
        t.file("w/b.bak");
        t.file("w/cache/__pycache__/c.pyc");
        GitRepo repo(t.path("w"));
        CleanupSession session;
        SearchRequest request = testsupport::search(t.path("w"), {"*.bak", "__pycache__/"});
        request.spareTracked = true;
        ASSERT_FALSE(session.buildList(request));
        ASSERT_EQ(session.filesListed(), 3);
        repo.track({"b.bak", "cache/__pycache__/c.pyc"});
        testsupport::ScriptedQuestions questions;
        DeleteOptions options = testsupport::deleteOptions(false, false, false, unattended);
        options.spareTracked = true;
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
