// SPDX-License-Identifier: GPL-3.0-or-later
// What Git keeps and ignores, on repositories made with the git program,
// which is also the reference: every form of index Git writes read as Git
// reads it; tracked files spared whichever repository above them tracks
// them; what a repository that cannot be read holds kept, and said; what a
// repository ignores listed as "git clean -ndX" would remove it; the ignore
// rules themselves; and Delete All asking the index again.

#include "deletion/filedeleter.h"
#include "errors.h"
#include "git/gitconfig.h"
#include "git/gitignore.h"
#include "git/gitindex.h"
#include "git/versioncontrol.h"
#include "list/cleanupsession.h"
#include "search/catalogue.h"
#include "support/gitrepo.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Varnolt;
using TestSupport::exists;
using TestSupport::GitRepo;
using TestSupport::TempTree;

namespace {

class Collector : public WalkSink {
public:
    void entered(int, std::string_view) override {}
    void found(int, std::string_view dir, std::string_view name, const FileFacts& f) override {
        std::lock_guard<std::mutex> lock(mutex);
        std::string path =
            dir.empty() ? std::string(name) : std::string(dir) + "/" + std::string(name);
        if (f.directory)
            path += '/';
        listed.insert(path);
    }
    void unreadable(int, std::string_view, std::error_code) override {}
    void spared(int, std::string_view, std::string_view, bool, const KeptBy&) override {
        ++sparedCount;
    }
    void undecided(int) override { ++undecidedCount; }
    std::mutex mutex;
    std::set<std::string> listed;
    std::atomic<int> sparedCount{0}, undecidedCount{0};
};

struct WalkResult {
    std::set<std::string> listed;
    int spared = 0;
    int undecided = 0;
    std::vector<std::pair<std::string, RecordsProblem>> problems;
    bool foundRepository = false;

    std::set<std::string> problemPaths() const {
        std::set<std::string> out;
        for (const auto& p : problems)
            out.insert(p.first);
        return out;
    }
};

WalkResult walk(const std::string& start, VersionControl::Mode mode,
                const std::vector<std::string>& maskTexts = {}, int threads = 2,
                const std::atomic<bool>* cancel = nullptr) {
    std::error_code error;
    const RootDir root = RootDir::open(start, RootDir::ForReading, error);
    EXPECT_FALSE(error) << start;
    const MaskSet masks(maskTexts);
    const std::atomic<bool> never{false};
    VersionControl judge(start, mode, cancel ? cancel : &never);
    TreeWalker::Options options;
    options.threads = threads;
    options.judge = &judge;
    TreeWalker walker(root, masks, options);
    Collector sink;
    EXPECT_FALSE(walker.run(sink, cancel ? *cancel : never));
    return {sink.listed, sink.sparedCount.load(), sink.undecidedCount.load(), judge.problems(),
            judge.foundRepository()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// body with the checksum an index ends in, as Git would have written it.
std::string withChecksum(const std::string& body, size_t hashSize = 20) {
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(body),
                                                     hashSize == 32 ? QCryptographicHash::Sha256
                                                                    : QCryptographicHash::Sha1);
    return body + hash.toStdString();
}

// An index's bytes with their checksum made anew.
std::string resealed(const std::string& bytes, size_t hashSize = 20) {
    return bytes.size() < hashSize
               ? bytes
               : withChecksum(bytes.substr(0, bytes.size() - hashSize), hashSize);
}

// ---- the rules -------------------------------------------------------------

TEST(GitIgnore, WildmatchAsGitReadsIt) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*.o", "a.o", true},
        {"*.o", "dir/a.o", false},
        {"a/*/c", "a/b/c", true},
        {"a/*/c", "a/b/x/c", false},
        {"a/**/c", "a/c", true},
        {"a/**/c", "a/b/x/c", true},
        {"**/c", "c", true},
        {"**/c", "a/b/c", true},
        {"a/**", "a/b/c", true},
        {"a/**", "a", false},
        {"a**b", "axb", true},
        {"a**b", "a/b", false},
        {"?", "/", false},
        {"[a-c]x", "bx", true},
        {"[!a-c]x", "bx", false},
        {"[[:digit:]]*", "7up", true},
        {"[[:upper:]]", "a", false},
        {"\\*", "*", true},
        {"\\*", "x", false},
        {"[]]", "]", true},
        {"[a-]", "-", true},
        {"*", "", true},
        {"foo", "Foo", false},
        // Runs of "**/" are one, and so keep their meaning.
        {"**/**/**/c", "c", true},
        {"**/**/**/c", "a/b/c", true},
        {"a/**/**/c", "a/c", true},
        {"a/**/**/c", "a/x/y/c", true},
        {"a/**/**/c", "ax/y/c", false},
        {"a**/**/c", "ax/y/c", true},
        {"a**/**/c", "a/c", true},
        {"a**/**/c", "c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wildmatch(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
        // The same through a file of rules, where runs of "**/" are made one.
        const std::string pattern = c.pattern, text = c.text;
        if (pattern.find("**/") == std::string::npos)
            continue;
        const IgnoreRules rules("/" + pattern + "\n", "");
        EXPECT_EQ(rules.match(text, text.substr(text.rfind('/') + 1), false, false) ==
                      IgnoreRules::Verdict::Ignored,
                  c.matches)
            << c.pattern << " / " << c.text << " in a file";
    }
    // core.ignoreCase, as Git folds: the text and plain pattern letters,
    // but not an escaped letter nor a letter alone in a set.
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } folded[] = {{"foo", "Foo", true},
                  {"*.O", "x.o", true},
                  {"\\Debug", "Debug", false},
                  {"\\debug", "Debug", true},
                  {"Release[X]", "ReleaseX", false},
                  {"Release[x]", "ReleaseX", true},
                  {"[A-Z]ebug", "Debug", true},
                  {"[[:upper:]]ebug", "debug", true}};
    for (const auto& c : folded)
        EXPECT_EQ(wildmatch(c.pattern, c.text, true), c.matches) << c.pattern << " / " << c.text;
    // As Git matches a path: the text before the first wildcard apart, so
    // that "**" right after it stands at the pattern's start.
    const IgnoreRules quirk("build/\n!b**/uild\n", "");
    EXPECT_EQ(quirk.match("build", "build", true, false), IgnoreRules::Verdict::Included);
}

// Patterns that make Git's own matcher try the same thing again and again
// end (forty "**/" in a row, many "**/a/" against a path of many "a/"),
// and a match stops once the search is cancelled.
TEST(GitIgnore, EveryMatchEnds) {
    std::string forty, deep;
    for (int i = 0; i < 40; ++i)
        forty += "**/";
    for (int i = 0; i < 60; ++i)
        deep += "d" + std::to_string(i) + "/";
    EXPECT_TRUE(wildmatch(forty + "x.o", deep + "x.o"));
    EXPECT_FALSE(wildmatch(forty + "x.o", deep + "y.o"));
    const IgnoreRules rules(forty + "x.o\n", "");
    EXPECT_EQ(rules.match(deep + "x.o", "x.o", false, false), IgnoreRules::Verdict::Ignored);
    EXPECT_EQ(rules.match(deep + "y.o", "y.o", false, false), IgnoreRules::Verdict::None);

    std::string many, path;
    for (int i = 0; i < 20; ++i)
        many += "**/a/";
    many += "b";
    for (int i = 0; i < 300; ++i)
        path += "a/";
    EXPECT_FALSE(wildmatch(many, path + "c"));
    EXPECT_TRUE(wildmatch(many, path + "b"));
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(wildmatch(many, path + "b", false, &cancelled)) << "cancelled, it fails";

    // Three stars and more before a "/" are "**/" too; a line longer than
    // any path is not used, and says so.
    std::string threes;
    for (int i = 0; i < 1000; ++i)
        threes += "***/";
    const IgnoreRules collapsed(threes + "x.o\n", "");
    EXPECT_FALSE(collapsed.hasTooLongRule());
    EXPECT_EQ(collapsed.match(deep + "x.o", "x.o", false, false), IgnoreRules::Verdict::Ignored);
    std::string endless;
    for (int i = 0; i < 60000; ++i)
        endless += i % 2 ? "***/" : "a/";
    const IgnoreRules tooLong("*.o\n" + endless + "\n", "");
    EXPECT_TRUE(tooLong.hasTooLongRule());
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

// ---- configuration -----------------------------------------------------------

// Git's configuration syntax: what the settings a search needs read as.
TEST(GitConfig, ReadsAsGitReadsIt) {
    TempTree t;
    t.file("inc/more", "[core]\n\texcludesFile = ~/from-include\n");
    t.file("inc/branch", "[core]\n\tignoreCase = yes\n");
    t.file("inc/worktree", "[extensions]\n\tfromWorktree\n");
    t.file("inc/home", "[home]\n\tread = yes\n");
    const std::string text = "\xEF\xBB\xBF# a comment\n"
                             "[core]\n"
                             "\trepositoryformatversion = 1 ; comment\n"
                             "\tbare\n"
                             "\tIgnoreCase = off\n"
                             "[Extensions]\n"
                             "\tobjectFormat = \"sha\"256\n"
                             "\tworktreeConfig = true\n"
                             "[remote \"Origin\"]\n"
                             "\turl = \"a # b\"\\\n"
                             "  c\n"
                             "[include]\n"
                             "\tpath = inc/more\n"
                             "[includeIf \"gitdir:**/repo/\"]\n"
                             "\tpath = inc/worktree\n"
                             "[includeIf \"gitdir:**/other/\"]\n"
                             "\tpath = inc/none\n"
                             "[includeIf \"onbranch:topic/**\"]\n"
                             "\tpath = inc/branch\n"
                             "[includeIf \"gitdir:~/repo/\"]\n"
                             "\tpath = inc/home\n";
    GitConfig config;
    RecordsProblem problem;
    // "~/" is the home of the run's environment, not of the process's now.
    config.addText(text, t.path("config"), {"/x/repo/.git", "topic/a", "/x"}, problem);
    ASSERT_FALSE(problem) << problem.error.message() << " " << problem.detail;
    EXPECT_EQ(config.integer("core.repositoryFormatVersion"), 1);
    EXPECT_EQ(config.boolean("core.bare"), true) << "a key alone is true";
    EXPECT_EQ(config.boolean("core.ignorecase"), true) << "the branch's include came later";
    EXPECT_EQ(config.value("extensions.objectformat"), "sha256");
    EXPECT_EQ(config.value("remote.Origin.url"), "a # b  c");
    EXPECT_EQ(config.value("remote.origin.url"), std::nullopt) << "subsections keep their case";
    EXPECT_EQ(config.value("core.excludesfile"), "~/from-include");
    EXPECT_EQ(config.boolean("home.read"), true) << "gitdir:~/ names the run's home";
    EXPECT_EQ(config.keysOf("extensions"),
              (std::vector<std::string>{"objectformat", "worktreeconfig", "fromworktree"}));

    const char* const malformed[] = {"key = outside any section\n", "[core\n", "[core]\n\t1x = 2\n",
                                     "[core]\n\tx = \"open\n", "[core]\n\tx = bad\\escape\n"};
    for (const char* m : malformed) {
        GitConfig c;
        RecordsProblem p;
        c.addText(m, t.path("config"), {}, p);
        EXPECT_EQ(p.error, Errc::FormatUnknown) << m;
    }
    // An include that is a FIFO is refused, never waited on.
    t.fifo("inc/fifo");
    GitConfig c;
    RecordsProblem p;
    c.addText("[include]\n\tpath = inc/fifo\n", t.path("config"), {}, p);
    EXPECT_EQ(p.error, Errc::NotRegularFile);
}

// ---- the index ---------------------------------------------------------------

// An index of every form Git writes, made by git, against what git itself
// lists of it: plain files, a conflict in three stages, a submodule, a
// file added with intent to add (extended flags), a path longer than the 12
// bits of an entry's name length, names that are not UTF-8 or hold a line
// feed; in formats 2, 3 and 4, in a SHA-256 repository, split, and sparse.
struct IndexForm {
    const char* name;
    std::vector<std::string> init;
    std::function<void(GitRepo&)> shape;
    size_t hashSize = 20;
    bool sparse = false;
};

std::vector<std::string> indexPaths() {
    std::string deep;
    for (int i = 0; i < 20; ++i)
        deep += std::string(240, char('a' + i)) + "/";
    deep += "deep.bak";
    return {"a.bak", "a/b.bak",     "a/b/c.bak", "a-b",          "a0",
            "ab/x",  "src/new.bak", deep,        "\xff\xfe.bak", "line\nfeed.bak"};
}

void fillIndex(GitRepo& repo) {
    std::vector<GitRepo::Entry> entries;
    for (const std::string& p : indexPaths())
        entries.push_back({p});
    entries.push_back({"sub", 0160000});
    for (int stage = 1; stage <= 3; ++stage)
        entries.push_back({"conflict.bak", 0100644, stage});
    repo.addEntries(entries);
}

std::vector<IndexForm> indexForms() {
    const auto version = [](int v) {
        return [v](GitRepo& r) {
            fillIndex(r);
            r.run({"update-index", "--index-version", std::to_string(v)});
            if (v >= 3) {
                std::ofstream(r.workTree() + "/intent.bak") << "x";
                r.run({"add", "-N", "intent.bak"});
            }
        };
    };
    return {
        {"format 2", {}, version(2)},
        {"format 3", {}, version(3)},
        {"format 4", {}, version(4)},
        {"SHA-256, format 2", {"--object-format=sha256"}, version(2), 32},
        {"SHA-256, format 4", {"--object-format=sha256"}, version(4), 32},
        {"split",
         {},
         [](GitRepo& r) {
             fillIndex(r);
             r.run({"update-index", "--split-index"});
             // Entries deleted, replaced and added after the split.
             r.run({"update-index", "--force-remove", "a0"});
             r.addEntries({{"a.bak", 0100755}, {"added.bak"}, {"zz/new"}});
             r.run({"update-index", "--force-remove", "ab/x"});
         }},
        {"sparse",
         {},
         [](GitRepo& r) {
             for (const char* f : {"top.c", "in/a.c", "out/b.c", "out/deep/c.c", "out2/d.c"}) {
                 const std::string path = r.workTree() + "/" + f;
                 std::string dir = path.substr(0, path.rfind('/'));
                 std::filesystem::create_directories(dir);
                 std::ofstream(path) << "";
             }
             r.run({"add", "."});
             r.commit();
             r.run({"sparse-checkout", "init", "--cone", "--sparse-index"});
             r.run({"sparse-checkout", "set", "in"});
         },
         20,
         true},
    };
}

// What git lists of an index: every path (for a sparse index, its
// directory entries as they are).
std::set<std::string> gitListed(const GitRepo& repo, bool sparse) {
    std::set<std::string> out;
    std::vector<std::string> args = {"ls-files", "-z", "--stage"};
    if (sparse)
        args.push_back("--sparse");
    const std::string text = repo.run(args);
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\0', from);
        const std::string line = text.substr(from, end - from);
        out.insert(line.substr(line.find('\t') + 1));
        from = end + 1;
    }
    return out;
}

TEST(TrackedPaths, ReadsEveryFormAsGitDoes) {
    for (const IndexForm& form : indexForms()) {
        SCOPED_TRACE(form.name);
        TempTree t;
        GitRepo repo(t.path("w"), std::string(), form.init);
        form.shape(repo);
        const std::set<std::string> listed = gitListed(repo, form.sparse);
        ASSERT_FALSE(listed.empty());
        TrackedPaths::Format format;
        format.hashSize = form.hashSize;
        RecordsProblem problem;
        const TrackedPaths read = TrackedPaths::read(repo.gitDir() + "/index", format, problem);
        ASSERT_FALSE(problem) << problem.error.message() << " " << problem.detail;
        EXPECT_EQ(read.size(), listed.size()) << "each path once, conflicts too";
        for (const std::string& path : listed) {
            if (path.back() == '/') {
                // A sparse directory entry tracks all that lies below it.
                const std::string dir = path.substr(0, path.size() - 1);
                EXPECT_TRUE(read.holdsTracked(dir)) << path;
                EXPECT_TRUE(read.tracks(dir + "/anything")) << path;
                EXPECT_TRUE(read.tracksIn(read.below(dir + "/deeper"), "x")) << path;
            } else {
                EXPECT_TRUE(read.tracks(path)) << path;
            }
        }
        // Every file git lists, expanded from the sparse entries.
        for (const std::string& path : repo.trackedPaths())
            EXPECT_TRUE(read.tracks(path)) << path;
        EXPECT_FALSE(read.tracks("untracked.bak"));
        EXPECT_FALSE(read.holdsTracked("untracked"));
    }
}

// Directory look-ups: what a directory holds, a name among its own
// directory's paths, submodules.
TEST(TrackedPaths, LooksUpDirectories) {
    TempTree t;
    GitRepo repo(t.path("w"));
    fillIndex(repo);
    RecordsProblem problem;
    const TrackedPaths read = TrackedPaths::read(repo.gitDir() + "/index", {}, problem);
    ASSERT_FALSE(problem);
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
    const TrackedPaths::Range a = read.below("a");
    EXPECT_TRUE(read.tracksIn(a, "b.bak"));
    EXPECT_FALSE(read.tracksIn(a, "b")) << "a directory is not a tracked file";
    EXPECT_FALSE(read.tracksIn(a, "c.bak")) << "a/b/c.bak is not in a";
    EXPECT_FALSE(read.tracksIn(read.below("a-b"), "x"));
    EXPECT_TRUE(read.tracksIn(read.below(""), "a0"));

    // core.ignoreCase: a name in another letter case is the tracked file.
    TrackedPaths::Format folding;
    folding.foldCase = true;
    const TrackedPaths folded = TrackedPaths::read(repo.gitDir() + "/index", folding, problem);
    ASSERT_FALSE(problem);
    EXPECT_TRUE(folded.tracks("A/B.BAK"));
    EXPECT_TRUE(folded.tracksIn(folded.below("SRC"), "New.Bak"));
    EXPECT_TRUE(folded.holdsTracked("AB"));
    EXPECT_FALSE(read.tracks("A/B.BAK"));
}

// An index that is damaged, or of a form not known, is never read as one
// that tracks less: cut anywhere (and sealed again), bytes changed at
// random, a byte of a path flipped, an extension not known.
TEST(TrackedPaths, DamageIsNeverFewerPaths) {
    TempTree t;
    for (const IndexForm& form : indexForms()) {
        if (std::string(form.name) == "sparse")
            continue; // the same entries as the others, with a directory among them
        SCOPED_TRACE(form.name);
        GitRepo repo(t.path(std::string("w-") + form.name), std::string(), form.init);
        form.shape(repo);
        const std::string dir = repo.gitDir();
        const std::string bytes = TestSupport::readAll(dir + "/index");
        TrackedPaths::Format format;
        format.hashSize = form.hashSize;
        RecordsProblem problem;
        const TrackedPaths whole = TrackedPaths::parse(bytes, format, problem, dir);
        ASSERT_FALSE(problem);
        const std::set<std::string> expected = gitListed(repo, false);
        const auto holdsAll = [&](const TrackedPaths& read) {
            return std::all_of(expected.begin(), expected.end(),
                               [&](const std::string& p) { return read.tracks(p); });
        };
        ASSERT_TRUE(holdsAll(whole));
        // Cut anywhere, in a buffer of exactly that size for the sanitizer
        // to see a read past its end, with a checksum that matches.
        for (size_t cut = 0; cut + form.hashSize < bytes.size(); cut += 1 + cut / 64) {
            const std::string sealed = withChecksum(bytes.substr(0, cut), form.hashSize);
            const std::unique_ptr<char[]> exact(new char[sealed.size()]);
            std::copy(sealed.begin(), sealed.end(), exact.get());
            const TrackedPaths part = TrackedPaths::parse(
                std::string_view(exact.get(), sealed.size()), format, problem, dir);
            if (!problem) {
                EXPECT_TRUE(holdsAll(part)) << "cut at " << cut;
            }
        }
        // Bytes changed at random, sealed again: a problem or a list, never
        // a read past the end.
        std::mt19937 rng(7);
        for (int i = 0; i < 3000; ++i) {
            std::string b = bytes;
            for (int flips = 1 + int(rng() % 4); flips > 0; --flips)
                b[rng() % (b.size() - form.hashSize)] = static_cast<char>(rng());
            TrackedPaths::parse(resealed(b, form.hashSize), format, problem, dir);
        }
    }

    // A byte of a path flipped, the checksum left as Git wrote it: damaged.
    GitRepo repo(t.path("flip"));
    fillIndex(repo);
    const std::string bytes = TestSupport::readAll(repo.gitDir() + "/index");
    const size_t at = bytes.find("src/new.bak");
    ASSERT_NE(at, std::string::npos);
    std::string flipped = bytes;
    flipped[at + 4] = 'N';
    RecordsProblem problem;
    TrackedPaths read = TrackedPaths::parse(flipped, {}, problem);
    EXPECT_EQ(problem.error, Errc::GitIndexChecksum);
    EXPECT_EQ(read.size(), 0u);
    // Git's index.skipHash leaves the checksum zero: then it is not checked.
    read = TrackedPaths::parse(bytes.substr(0, bytes.size() - 20) + std::string(20, '\0'), {},
                               problem);
    EXPECT_FALSE(problem);
    EXPECT_TRUE(read.tracks("src/new.bak"));

    const std::string entries = bytes.substr(0, bytes.size() - 20);
    const auto extension = [](const char* name, const std::string& data) {
        const auto n = static_cast<uint32_t>(data.size());
        return std::string(name, 4) + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) + data;
    };
    const struct {
        const char* name;
        std::string bytes;
        std::error_code error;
    } damaged[] = {
        {"an optional extension", withChecksum(entries + extension("ZZZZ", "opt")), {}},
        {"an extension not known", withChecksum(entries + extension("abcd", "")),
         Errc::FormatUnknown},
        {"a split index whose shared index is elsewhere",
         withChecksum(entries + extension("link", std::string(20, 'x'))), Errc::GitIndexDamaged},
        {"no signature", resealed("DIRX" + bytes.substr(4)), Errc::GitIndexDamaged},
        {"a format not known", resealed(bytes.substr(0, 7) + char(5) + bytes.substr(8)),
         Errc::FormatUnknown},
        {"more entries than there are",
         resealed(bytes.substr(0, 8) + std::string("\0\0\1\0", 4) + bytes.substr(12)),
         Errc::GitIndexDamaged},
        {"trailing bytes", withChecksum(entries + "xx"), Errc::GitIndexDamaged},
        {"text", "DIRC this is no index", Errc::GitIndexDamaged},
    };
    for (const auto& d : damaged) {
        read = TrackedPaths::parse(d.bytes, {}, problem);
        EXPECT_EQ(problem.error, d.error) << d.name << ": " << problem.error.message();
        if (problem)
            EXPECT_EQ(read.size(), 0u) << d.name;
        else
            EXPECT_TRUE(read.tracks("src/new.bak")) << d.name;
    }
    // A split index whose shared index is gone cannot be read.
    GitRepo split(t.path("split"));
    fillIndex(split);
    split.run({"update-index", "--split-index"});
    split.addEntries({{"later.bak"}});
    for (const auto& entry : std::filesystem::directory_iterator(split.gitDir()))
        if (entry.path().filename().string().rfind("sharedindex.", 0) == 0)
            std::filesystem::remove(entry.path());
    read = TrackedPaths::read(split.gitDir() + "/index", {}, problem);
    EXPECT_EQ(problem.error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(problem.detail.rfind("sharedindex.", 0), 0u);
    // A FIFO in the index's place is refused, never waited on.
    t.fifo("fifo-index");
    read = TrackedPaths::read(t.path("fifo-index"), {}, problem);
    EXPECT_EQ(problem.error, Errc::NotRegularFile);
    // A missing index tracks nothing and is no problem (no first commit yet).
    EXPECT_EQ(TrackedPaths::read(t.path("none/index"), {}, problem).size(), 0u);
    EXPECT_FALSE(problem);
}

// ---- sparing what is tracked -----------------------------------------------

// Tracked and untracked twins; a directory entry with a tracked file in it;
// a nested repository and a submodule (a ".git" file), each with files of
// its own; a start directory below the top of the work tree.
TEST(VersionControl, SparesWhatARepositoryTracks) {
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
        walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak", "__pycache__/"});
    EXPECT_EQ(all.listed, (std::set<std::string>{"other.bak", "src/new.bak", "lib/__pycache__/",
                                                 "inner/fresh.bak", "sub/t.bak"}));
    EXPECT_EQ(all.spared, 5);
    EXPECT_EQ(all.undecided, 0);
    EXPECT_TRUE(all.problems.empty());

    // Found from a directory below the top.
    const WalkResult below = walk(t.path("w/src"), VersionControl::Mode::SpareTracked, {"*.bak"});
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
    repo.addWorktree(t.path("topic"));
    ASSERT_TRUE(exists(t.path("topic/fixture.bak")));
    t.file("topic/new.bak");
    t.file("topic/out.o");
    t.file("topic/data.xyz");
    t.file("main/only-in-main.bak");

    const WalkResult spare = walk(t.path("topic"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(spare.listed, std::set<std::string>{"new.bak"});
    EXPECT_EQ(spare.spared, 1);
    EXPECT_TRUE(spare.problems.empty());
    const WalkResult ignored = walk(t.path("topic"), VersionControl::Mode::ListIgnored);
    EXPECT_EQ(ignored.listed, (std::set<std::string>{"out.o", "data.xyz"}));
}

// A repository of every form stock Git makes is read; one that cannot be
// read keeps everything in it (counted as undecided, never listed) and is
// named once; outside any repository nothing is kept and nothing is said.
TEST(VersionControl, ARepositoryThatCannotBeReadKeepsEverythingInIt) {
    const auto config = [](const char* text) {
        return [text](GitRepo& r) { writeFile(r.gitDir() + "/config", text); };
    };
    const struct {
        const char* name;
        std::vector<std::string> init;
        std::function<void(GitRepo&)> change;
        bool readable;
    } cases[] = {
        {"plain", {}, [](GitRepo&) {}, true},
        {"SHA-256", {"--object-format=sha256"}, [](GitRepo&) {}, true},
        {"split index",
         {},
         [](GitRepo& r) {
             r.run({"update-index", "--split-index"});
         },
         true},
        {"index format 4",
         {},
         [](GitRepo& r) {
             r.run({"update-index", "--index-version", "4"});
         },
         true},
        {"worktreeConfig",
         {},
         [](GitRepo& r) {
             r.setConfig("core.repositoryFormatVersion", "1");
             r.setConfig("extensions.worktreeConfig", "true");
         },
         true},
        {"an extension Git does not know",
         {},
         [](GitRepo& r) {
             r.setConfig("core.repositoryFormatVersion", "1");
             r.setConfig("extensions.frobnicate", "true");
         },
         false},
        {"format version 99",
         {},
         [](GitRepo& r) { r.setConfig("core.repositoryFormatVersion", "99"); },
         false},
        {"SHA-256 in format 0",
         {},
         [](GitRepo& r) { r.setConfig("extensions.objectFormat", "sha256"); },
         false},
        {"a damaged index",
         {},
         [](GitRepo& r) { writeFile(r.gitDir() + "/index", "DIRC this is no index"); },
         false},
        {"a byte of a path flipped",
         {},
         [](GitRepo& r) {
             std::string bytes = TestSupport::readAll(r.gitDir() + "/index");
             bytes[bytes.find("fixture.bak")] = 'F';
             writeFile(r.gitDir() + "/index", bytes);
         },
         false},
        {"an index that is a FIFO",
         {},
         [](GitRepo& r) {
             std::remove((r.gitDir() + "/index").c_str());
             mkfifo((r.gitDir() + "/index").c_str(), 0644);
         },
         false},
        {"a configuration that is a FIFO",
         {},
         [](GitRepo& r) {
             const std::string path = r.gitDir() + "/config";
             std::remove(path.c_str());
             mkfifo(path.c_str(), 0644);
         },
         false},
        {"a malformed configuration", {}, config("[core\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("w/fixture.bak");
        t.file("w/new.bak");
        t.file("w/lib/__pycache__/m.pyc");
        t.file("w/lib/x.o");
        t.file("w/.gitignore", "*.o\n");
        GitRepo repo(t.path("w"), std::string(), c.init);
        repo.track({"fixture.bak", "lib/__pycache__/m.pyc", ".gitignore"});
        c.change(repo);
        const WalkResult spare =
            walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak", "__pycache__/"});
        const WalkResult ignored = walk(t.path("w"), VersionControl::Mode::ListIgnored);
        // Started below the top: the repository above is asked all the same.
        const WalkResult below =
            walk(t.path("w/lib"), VersionControl::Mode::SpareTracked, {"__pycache__/"});
        if (c.readable) {
            EXPECT_EQ(spare.listed, std::set<std::string>{"new.bak"});
            EXPECT_EQ(spare.spared, 2);
            EXPECT_EQ(spare.undecided, 0);
            EXPECT_TRUE(spare.problems.empty());
            EXPECT_EQ(ignored.listed, std::set<std::string>{"lib/x.o"});
            EXPECT_TRUE(below.listed.empty());
            EXPECT_EQ(below.spared, 1);
        } else {
            EXPECT_TRUE(spare.listed.empty());
            EXPECT_EQ(spare.spared, 0);
            EXPECT_EQ(spare.undecided, 3);
            EXPECT_EQ(spare.problemPaths(), std::set<std::string>{t.path("w")});
            EXPECT_TRUE(ignored.listed.empty());
            EXPECT_EQ(ignored.problemPaths(), std::set<std::string>{t.path("w")});
            EXPECT_TRUE(ignored.foundRepository) << "in a work tree, if one not read";
            EXPECT_TRUE(below.listed.empty());
            EXPECT_EQ(below.undecided, 1);
            EXPECT_EQ(below.problemPaths(), std::set<std::string>{t.path("w")});
        }
    }
    TempTree t;
    t.file("plain/a.bak");
    const WalkResult outside = walk(t.path("plain"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(outside.listed, std::set<std::string>{"a.bak"});
    EXPECT_TRUE(outside.problems.empty());
    EXPECT_FALSE(outside.foundRepository);
}

// A ".git" in a folder below a work tree hides nothing of what the work
// tree tracks there; one that leads to no repository that can be read
// keeps all of that folder.
TEST(VersionControl, ANestedGitHidesNothingTrackedAbove) {
    const struct {
        const char* name;
        std::function<void(TempTree&)> make;
        bool readable;
    } cases[] = {
        {"a fresh repository", [](TempTree& t) { GitRepo nested(t.path("w/lib")); }, true},
        {"an empty .git file", [](TempTree& t) { t.file("w/lib/.git", ""); }, false},
        {"a .git file of garbage", [](TempTree& t) { t.file("w/lib/.git", "\x01\x02garbage"); },
         false},
        {"a .git file leading nowhere",
         [](TempTree& t) { t.file("w/lib/.git", "gitdir: ../nowhere\n"); }, false},
        {"an empty .git folder", [](TempTree& t) { t.dir("w/lib/.git"); }, false},
        {"a repository of format 99",
         [](TempTree& t) {
             GitRepo nested(t.path("w/lib"));
             nested.setConfig("core.repositoryFormatVersion", "99");
         },
         false},
        {"a .git that is a FIFO", [](TempTree& t) { t.fifo("w/lib/.git"); }, false},
        {"a .git link leading nowhere", [](TempTree& t) { t.link("w/lib/.git", "nowhere"); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("w/lib/fixture.bak");
        t.file("w/lib/new.bak");
        t.file("w/lib/__pycache__/m.pyc");
        t.file("w/top.bak");
        GitRepo repo(t.path("w"));
        repo.track({"lib/fixture.bak", "lib/__pycache__/m.pyc"});
        c.make(t);
        for (const char* start : {"w", "w/lib"}) {
            SCOPED_TRACE(start);
            const WalkResult r =
                walk(t.path(start), VersionControl::Mode::SpareTracked, {"*.bak", "__pycache__/"});
            const std::string prefix = std::string(start) == "w" ? "lib/" : "";
            std::set<std::string> expected;
            if (c.readable)
                expected.insert(prefix + "new.bak");
            if (prefix == "lib/")
                expected.insert("top.bak");
            EXPECT_EQ(r.listed, expected);
            EXPECT_EQ(r.spared, c.readable ? 2 : 0);
            EXPECT_EQ(r.undecided, c.readable ? 0 : 3);
            EXPECT_EQ(r.problemPaths(), c.readable ? std::set<std::string>()
                                                   : std::set<std::string>{t.path("w/lib")});
        }
    }
}

// Where a repository is checked out is Git's to say, from the repository's
// own configuration: a linked work tree of a bare repository is a work
// tree; core.bare and core.worktree of the user's configuration count for
// nothing; a .git folder whose own configuration says it is bare is not
// what Git works with, and what its index means is not known.
TEST(VersionControl, WhereARepositoryIsCheckedOutAsGitSays) {
    TempTree t;
    t.file("src/a.bak");
    t.file("src/.gitignore", "*.o\n");
    GitRepo source(t.path("src"));
    source.track({"a.bak", ".gitignore"});
    source.commit();
    TestSupport::git("/", {"clone", "-q", "--bare", t.path("src"), t.path("proj.git")});
    TestSupport::git(t.path("proj.git"), {"worktree", "add", "-q", t.path("wt")});
    t.file("wt/new.bak");
    t.file("wt/x.o");
    const WalkResult linked = walk(t.path("wt"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(linked.listed, std::set<std::string>{"new.bak"});
    EXPECT_EQ(linked.spared, 1);
    EXPECT_EQ(walk(t.path("wt"), VersionControl::Mode::ListIgnored).listed,
              std::set<std::string>{"x.o"});

    // The user's configuration says bare, and elsewhere.
    t.file("global", "[core]\n\tbare = true\n\tworktree = /tmp\n");
    setenv("GIT_CONFIG_GLOBAL", t.path("global").c_str(), 1);
    t.file("src/new.bak");
    const WalkResult global = walk(t.path("src"), VersionControl::Mode::SpareTracked, {"*.bak"});
    unsetenv("GIT_CONFIG_GLOBAL");
    EXPECT_EQ(global.listed, std::set<std::string>{"new.bak"});
    EXPECT_EQ(global.spared, 1);

    // Its own configuration says bare.
    source.setConfig("core.bare", "true");
    const WalkResult bare = walk(t.path("src"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_TRUE(bare.listed.empty());
    EXPECT_EQ(bare.undecided, 2);
    EXPECT_EQ(bare.problemPaths(), std::set<std::string>{t.path("src")});
}

// A repository's own folder is version control's records whatever its name
// (a bare repository, a git directory kept apart from its work tree): no
// mask lists anything in it, Delete All deletes nothing in it, and a
// search started in it lists nothing.
TEST(VersionControl, ARepositorysOwnFolderIsNeverListedWhateverItsName) {
    TempTree t;
    t.file("src/a.c");
    GitRepo source(t.path("src"));
    source.track({"a.c"});
    source.commit();
    source.run({"gc", "-q"});
    TestSupport::git("/", {"clone", "-q", "--bare", t.path("src"), t.path("tree/mirror.git")});
    GitRepo apart(t.path("tree/r"), t.path("tree/store"));
    t.file("tree/r/b.c");
    apart.track({"b.c"});
    t.file("tree/HEADS.txt");
    const auto before = TestSupport::snapshot(t.path("tree/store"));
    const auto mirror = TestSupport::snapshot(t.path("tree/mirror.git"));
    CleanupSession session;
    const QStringList masks = {"*.pack", "*.idx",    "index", "HEAD",
                               "config", "objects/", "refs/", "*.txt"};
    ASSERT_FALSE(session.buildList(TestSupport::search(t.path("tree"), masks)));
    ASSERT_EQ(session.filesListed(), 1);
    EXPECT_EQ(session.results().path(0).toStdString(), t.path("tree/HEADS.txt"));
    // Whatever a list names, nothing in such a folder is deleted.
    std::error_code error;
    const RootDir root = RootDir::open(t.path("tree"), RootDir::ForChanging, error);
    FileDeleter deleter(root);
    EXPECT_EQ(deleter.remove(t.path("tree/store/index")), Errc::VersionControlRecords);
    EXPECT_EQ(deleter.remove(t.path("tree/mirror.git/HEAD")), Errc::VersionControlRecords);
    EXPECT_EQ(deleter.remove(t.path("tree/r/.git")), Errc::VersionControlRecords);
    EXPECT_EQ(TestSupport::snapshot(t.path("tree/store")), before);
    EXPECT_EQ(TestSupport::snapshot(t.path("tree/mirror.git")), mirror);
    // Started inside one.
    for (const char* inside : {"tree/mirror.git", "tree/mirror.git/refs", "tree/store/objects"})
        EXPECT_EQ(session.buildList(TestSupport::search(t.path(inside), masks)),
                  Errc::VersionControlRecords)
            << inside;
}

// A repository below a path longer than the system takes in one piece:
// what it tracks cannot be looked up by path, and is kept.
TEST(VersionControl, ARepositoryBeyondTheLongestPathKeepsWhatItTracks) {
    TempTree t;
    t.file("r/a.bak");
    t.file("r/new.bak");
    {
        GitRepo repo(t.path("r"));
        repo.track({"a.bak"});
    }
    t.deep("d", 22, std::string(200, 'x'), {}, "none");
    // Moved to the deepest directory, reached from its parent's descriptor
    // level by level.
    int fd = open(t.path("d").c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 22; ++i) {
        const int next = openat(fd, std::string(200, 'x').c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ASSERT_EQ(renameat(AT_FDCWD, t.path("r").c_str(), fd, "r"), 0);
    close(fd);
    CleanupSession session;
    SearchRequest request = TestSupport::search(t.path("d"), {"*.bak"});
    request.filters.spareTracked = true;
    ASSERT_FALSE(session.buildList(request));
    EXPECT_EQ(session.filesListed(), 0);
    EXPECT_EQ(session.undecided(), 2);
    EXPECT_EQ(session.recordsProblems().size(), 1u);
    // Listed without sparing, then deleted with it: asked again, kept.
    request.filters.spareTracked = false;
    ASSERT_FALSE(session.buildList(request));
    ASSERT_EQ(session.filesListed(), 2);
    TestSupport::ScriptedQuestions questions;
    DeleteOptions options = TestSupport::deleteOptions(false);
    options.spareTracked = true;
    const DeleteSummary summary = session.deleteAll(options, questions);
    EXPECT_EQ(summary.deleted, 0);
    EXPECT_EQ(summary.keptUndecided, 2);
}

// A match that cancel cut short decides nothing: a file that a later "!"
// rule would keep is never listed on it.
TEST(VersionControl, ACancelledMatchListsNothing) {
    TempTree t;
    t.file("w/.gitignore", "*.log\n!keep*.log\n");
    t.file("w/keep1.log");
    GitRepo repo(t.path("w"));
    repo.track({".gitignore"});
    std::atomic<bool> cancel{false};
    VersionControl judge(t.path("w"), VersionControl::Mode::ListIgnored, &cancel);
    const UniqueFd fd(open(t.path("w").c_str(), O_RDONLY | O_DIRECTORY));
    const auto place = judge.enter(nullptr, "", fd.get(), true);
    EXPECT_EQ(judge.file(*place, "keep1.log", false), WalkJudge::FileVerdict::NotListed);
    EXPECT_EQ(judge.file(*place, "other.log", false), WalkJudge::FileVerdict::Listed);
    cancel = true;
    EXPECT_EQ(judge.file(*place, "keep1.log", false), WalkJudge::FileVerdict::NotListed);
    EXPECT_EQ(judge.file(*place, "other.log", false), WalkJudge::FileVerdict::NotListed);
}

// core.ignoreCase: a name that differs from a tracked path in letter case
// only is that file on a file system that ignores case, and is kept.
TEST(VersionControl, LetterCaseAsTheRepositorySays) {
    TempTree t;
    t.file("w/fixture.bak");
    t.file("w/Lib/X.BAK");
    t.file("w/new.bak");
    GitRepo repo(t.path("w"));
    repo.addEntries({{"Fixture.BAK"}, {"lib/x.bak"}});
    EXPECT_EQ(walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak"}).listed,
              (std::set<std::string>{"fixture.bak", "Lib/X.BAK", "new.bak"}));
    repo.setConfig("core.ignoreCase", "true");
    const WalkResult r = walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak"});
    EXPECT_EQ(r.listed, std::set<std::string>{"new.bak"});
    EXPECT_EQ(r.spared, 2);
    std::error_code error;
    const RootDir root = RootDir::open(t.path("w"), RootDir::ForChanging, error);
    TrackedNow now(root);
    EXPECT_EQ(now.check(t.path("w/fixture.bak")), TrackedNow::Answer::Tracked);
    EXPECT_EQ(now.check(t.path("w/Lib/X.BAK")), TrackedNow::Answer::Tracked);
    EXPECT_EQ(now.check(t.path("w/new.bak")), TrackedNow::Answer::Untracked);
}

// A repository that GIT_DIR names (with GIT_WORK_TREE, as a bare
// "dotfiles" repository is used) keeps what it tracks too.
TEST(VersionControl, TheRepositoryGitDirNamesKeepsWhatItTracks) {
    TempTree t;
    t.file("home/notes.bak");
    t.file("home/src/new.bak");
    TestSupport::git("/", {"init", "-q", "--bare", t.path("dotfiles")});
    TestSupport::git(t.path("home"), {"--git-dir=" + t.path("dotfiles"),
                                      "--work-tree=" + t.path("home"), "add", "notes.bak"});
    EXPECT_EQ(walk(t.path("home"), VersionControl::Mode::SpareTracked, {"*.bak"}).listed,
              (std::set<std::string>{"notes.bak", "src/new.bak"}));
    setenv("GIT_DIR", t.path("dotfiles").c_str(), 1);
    setenv("GIT_WORK_TREE", t.path("home").c_str(), 1);
    const WalkResult r = walk(t.path("home"), VersionControl::Mode::SpareTracked, {"*.bak"});
    std::error_code error;
    const RootDir home = RootDir::open(t.path("home"), RootDir::ForChanging, error);
    TrackedNow now(home);
    const TrackedNow::Answer answer = now.check(t.path("home/notes.bak"));
    unsetenv("GIT_DIR");
    unsetenv("GIT_WORK_TREE");
    EXPECT_EQ(r.listed, std::set<std::string>{"src/new.bak"});
    EXPECT_EQ(r.spared, 1);
    EXPECT_EQ(answer, TrackedNow::Answer::Tracked);

    // Its work tree below a folder a directory mask names: never taken
    // whole.
    t.file("x/build/wt/keep.txt");
    t.file("x/build2/out.bin");
    TestSupport::git("/", {"init", "-q", "--bare", t.path("store.git")});
    TestSupport::git(t.path("x/build/wt"),
                     {"--git-dir=" + t.path("store.git"), "--work-tree=" + t.path("x/build/wt"),
                      "add", "keep.txt"});
    setenv("GIT_DIR", t.path("store.git").c_str(), 1);
    setenv("GIT_WORK_TREE", t.path("x/build/wt").c_str(), 1);
    const WalkResult builds = walk(t.path("x"), VersionControl::Mode::SpareTracked, {"build*/"});
    const RootDir x = RootDir::open(t.path("x"), RootDir::ForChanging, error);
    TrackedNow again(x);
    const TrackedNow::Answer whole = again.check(t.path("x/build/"));
    unsetenv("GIT_DIR");
    unsetenv("GIT_WORK_TREE");
    EXPECT_EQ(builds.listed, std::set<std::string>{"build2/"});
    EXPECT_EQ(whole, TrackedNow::Answer::Tracked);
}

// A repository checked out elsewhere than its .git: the walk names it,
// and Delete All asks it again before each entry there, as the index is by
// then.
TEST(VersionControl, DeleteAllAsksARepositoryCheckedOutElsewhere) {
    TempTree t;
    t.file("s/wt/keep.bak");
    t.file("s/wt/later.bak");
    t.file("s/wt/sub/in.bak");
    TestSupport::git("/", {"init", "-q", t.path("s/repoA")});
    TestSupport::git(t.path("s/repoA"), {"config", "core.worktree", "../../wt"});
    TestSupport::git(t.path("s/wt"), {"--git-dir=" + t.path("s/repoA/.git"), "add", "keep.bak"});
    std::error_code error;
    const RootDir root = RootDir::open(t.path("s"), RootDir::ForReading, error);
    const std::atomic<bool> never{false};
    VersionControl judge(t.path("s"), VersionControl::Mode::SpareTracked, &never);
    TreeWalker::Options options;
    options.judge = &judge;
    const MaskSet masks({"*.bak"});
    TreeWalker walker(root, masks, options);
    Collector sink;
    ASSERT_FALSE(walker.run(sink, never));
    const WorkTreesElsewhere elsewhere = judge.elsewhere();
    ASSERT_EQ(elsewhere.tops(), std::vector<std::string>{t.path("s/repoA")});
    std::string keptBy;
    EXPECT_EQ(elsewhere.judge("wt/keep.bak", keptBy), WorkTreesElsewhere::Verdict::Spared);
    EXPECT_EQ(elsewhere.judge("wt/later.bak", keptBy), WorkTreesElsewhere::Verdict::Listed);
    EXPECT_EQ(elsewhere.judge("wt/", keptBy), WorkTreesElsewhere::Verdict::Spared);
    EXPECT_EQ(keptBy, t.path("s/wt/keep.bak"));
    EXPECT_EQ(elsewhere.judge("repoA.bak", keptBy), WorkTreesElsewhere::Verdict::Listed);

    TestSupport::git(t.path("s/wt"), {"--git-dir=" + t.path("s/repoA/.git"), "add", "later.bak"});
    const RootDir changing = RootDir::open(t.path("s"), RootDir::ForChanging, error);
    TrackedNow now(changing, elsewhere.tops());
    EXPECT_EQ(now.check(t.path("s/wt/later.bak")), TrackedNow::Answer::Tracked);
    EXPECT_EQ(now.check(t.path("s/wt/sub/in.bak")), TrackedNow::Answer::Untracked);
    EXPECT_EQ(now.check(t.path("s/wt/")), TrackedNow::Answer::Tracked);
    TrackedNow unaware(changing);
    EXPECT_EQ(unaware.check(t.path("s/wt/later.bak")), TrackedNow::Answer::Untracked);
}

// The null device stands for no file, as Git's documentation has it
// (GIT_CONFIG_GLOBAL=/dev/null, core.excludesFile=/dev/null).
TEST(VersionControl, TheNullDeviceIsAnEmptyFile) {
    TempTree t;
    t.file("w/fixture.bak");
    t.file("w/x.o");
    t.file("w/.gitignore", "*.o\n");
    GitRepo repo(t.path("w"));
    repo.track({"fixture.bak", ".gitignore"});
    repo.setConfig("core.excludesFile", "/dev/null");
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    const WalkResult spare = walk(t.path("w"), VersionControl::Mode::SpareTracked, {"*.bak"});
    const WalkResult ignored = walk(t.path("w"), VersionControl::Mode::ListIgnored);
    unsetenv("GIT_CONFIG_GLOBAL");
    EXPECT_TRUE(spare.problems.empty());
    EXPECT_EQ(spare.spared, 1);
    EXPECT_EQ(ignored.listed, std::set<std::string>{"x.o"});
}

// ---- listing what is ignored -----------------------------------------------

// A work tree with every kind of rule: what is listed is what
// "git clean -ndX" removes.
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
                          "w/with-empty/z.o",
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
    t.dir("w/with-empty/e");
    t.dir("w/ignored-empty/build");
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
    repo.track(
        {".gitignore", "a.c", "sub/.gitignore", "tracked-build/build/tracked.txt", "tracked.o"});
    t.file("w/.git/info/exclude", "*.xyz\n");
    repo.setConfig("core.excludesFile", t.path("home/global-ignore"));

    const std::set<std::string> expected = {"a.o",
                                            "build/",
                                            "tracked-build/build/junk.o",
                                            "tracked-build/build/gen/",
                                            "only-ignored/",
                                            "mixed/z.o",
                                            "with-empty/z.o",
                                            "ignored-empty/",
                                            "sub/s.tmp",
                                            "rooted.txt",
                                            "logs/",
                                            ".cache/",
                                            "excluded.xyz",
                                            "global.gbl"};
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const WalkResult r = walk(t.path("w"), VersionControl::Mode::ListIgnored, {}, threads);
        EXPECT_EQ(r.listed, expected);
        EXPECT_EQ(r.spared, 2) << "tracked.o, and tracked.txt in an ignored directory";
        EXPECT_TRUE(r.foundRepository);
    }
    // Git's own verdict: "git clean -ndX" in the work tree passes the
    // nested repository over, and so does the listing; started in it, the
    // nested repository's own rules decide.
    EXPECT_EQ(expected, repo.cleanWouldRemove());
    EXPECT_EQ(walk(t.path("w/nested"), VersionControl::Mode::ListIgnored).listed,
              std::set<std::string>{"n.c"});
    EXPECT_EQ(nested.cleanWouldRemove(), std::set<std::string>{"n.c"});

    // Started inside an ignored directory: all of it is ignored.
    EXPECT_EQ(walk(t.path("w/build"), VersionControl::Mode::ListIgnored).listed,
              (std::set<std::string>{"out.bin", "deep/"}));
    // Outside any work tree: nothing.
    t.file("plain/a.o");
    const WalkResult outside = walk(t.path("plain"), VersionControl::Mode::ListIgnored);
    EXPECT_TRUE(outside.listed.empty());
    EXPECT_FALSE(outside.foundRepository);
}

// Ignore files that cannot be read (a FIFO, or too large) leave what they
// would decide unknown: nothing they govern is listed, the search ends, and
// the folder or repository is named.
TEST(VersionControl, IgnoreFilesThatCannotBeReadListNothing) {
    const struct {
        const char* name;
        std::function<void(TempTree&, GitRepo&)> make;
        std::set<std::string> listed;
        const char* problem;
    } cases[] = {
        {"a .gitignore that is a FIFO",
         [](TempTree& t, GitRepo&) { t.fifo("w/sub/.gitignore"); },
         {"a.o"},
         "w/sub"},
        {"info/exclude that is a FIFO",
         [](TempTree&, GitRepo& r) { mkfifo((r.gitDir() + "/info/exclude").c_str(), 0644); },
         {},
         "w"},
        {"core.excludesFile that is a FIFO",
         [](TempTree& t, GitRepo& r) {
             t.fifo("excludes");
             r.setConfig("core.excludesFile", t.path("excludes"));
         },
         {},
         "w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.file("w/a.o");
        t.file("w/sub/b.o");
        t.file("w/.gitignore", "*.o\n");
        GitRepo repo(t.path("w"));
        std::remove((repo.gitDir() + "/info/exclude").c_str());
        c.make(t, repo);
        const WalkResult r = walk(t.path("w"), VersionControl::Mode::ListIgnored);
        EXPECT_EQ(r.listed, c.listed);
        EXPECT_EQ(r.problemPaths(), std::set<std::string>{t.path(c.problem)});
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].second.ignoreRules, std::string(c.problem) == "w/sub");
    }
}

// A directory with a repository somewhere inside is never taken whole: a
// listing of what is ignored goes in and passes the repository over, as
// "git clean -X" does, and a directory mask spares it.
TEST(VersionControl, ADirectoryHoldingARepositoryIsNeverTakenWhole) {
    TempTree t;
    for (const char* f : {"w/deps/lib/x.c", "w/deps/lib/junk.o", "w/deps/other/y.txt",
                          "w/deps/z.txt", "w/web/node_modules/pkg/index.js",
                          "w/web2/node_modules/a.js", "w/web3/node_modules/hg/.hg/store"})
        t.file(f);
    t.file("w/.gitignore", "deps/\n");
    t.file("w/deps/lib/.gitignore", "*.o\n");
    GitRepo outer(t.path("w"));
    outer.track({".gitignore"});
    GitRepo lib(t.path("w/deps/lib"));
    lib.track({"x.c", ".gitignore"});
    GitRepo pkg(t.path("w/web/node_modules/pkg"));

    const WalkResult ignored = walk(t.path("w"), VersionControl::Mode::ListIgnored);
    EXPECT_EQ(ignored.listed, (std::set<std::string>{"deps/other/", "deps/z.txt"}));
    EXPECT_EQ(outer.cleanWouldRemove(), ignored.listed);

    const WalkResult spared =
        walk(t.path("w"), VersionControl::Mode::SpareTracked, {"node_modules/"});
    EXPECT_EQ(spared.listed, std::set<std::string>{"web2/node_modules/"});
    EXPECT_EQ(spared.spared, 2);
}

// Random trees (empty folders among them), rules and tracked files: what
// is listed is what "git clean -ndX" would remove.
TEST(VersionControl, AgreesWithGitCleanOnRandomTrees) {
    std::mt19937 rng(20261213);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const std::vector<std::string> names = {"a",     "b",   "x.o", "y.log",
                                            "build", "Doc", "k.o", "t.tmp"};
    const std::vector<std::string> patterns = {
        "*.o",       "!k.o",   "build/", "/a",    "b/",     "*.log",  "**/x.o", "Doc/*.tmp",
        "a/**",      "!a/b",   "[ab]",   "?.tmp", "!*.tmp", "x*",     "/b/a",   "**/b/**/x.o",
        "!b**/uild", "\\Doc/", "[D]oc",  "DOC/",  "*.O",    "***/k.o"};
    for (int round = 0; round < 120; ++round) {
        TempTree t;
        std::vector<std::string> files, dirs;
        for (size_t n = 3 + pick(25); n > 0; --n) {
            std::string path;
            for (size_t depth = pick(4); depth > 0; --depth)
                path += names[pick(names.size())] + "/";
            path += names[pick(names.size())];
            // A name cannot be a file and a directory at once.
            bool clash = false;
            for (const std::vector<std::string>* list : {&files, &dirs})
                for (const std::string& f : *list)
                    clash = clash || f.rfind(path + "/", 0) == 0 || path.rfind(f + "/", 0) == 0 ||
                            f == path;
            if (clash)
                continue;
            // Some become empty folders.
            (pick(5) == 0 ? dirs : files).push_back(path);
        }
        for (const std::string& f : files)
            t.file("w/" + f);
        for (const std::string& d : dirs)
            t.dir("w/" + d);
        const auto rules = [&] {
            std::string text;
            for (size_t n = pick(5); n > 0; --n)
                text += patterns[pick(patterns.size())] + "\n";
            return text;
        };
        std::string rulesText;
        const auto place = [&](const std::string& dir) {
            const std::string text = rules();
            rulesText += dir + ".gitignore:\n" + text;
            t.file("w/" + dir + ".gitignore", text);
        };
        place("");
        for (const std::string& f : files)
            if (f.find('/') != std::string::npos && pick(4) == 0)
                place(f.substr(0, f.rfind('/') + 1));
        GitRepo repo(t.path("w"));
        // Every fourth with letter case ignored, as on a file system that
        // ignores it.
        const bool foldCase = round % 4 == 3;
        if (foldCase)
            repo.setConfig("core.ignoreCase", "true");
        std::vector<std::string> tracked;
        for (const std::string& f : files)
            if (pick(4) == 0)
                tracked.push_back(f);
        repo.track(tracked);
        const WalkResult ours = walk(t.path("w"), VersionControl::Mode::ListIgnored);
        const std::set<std::string> theirs = repo.cleanWouldRemove();
        if (ours.listed != theirs) {
            std::string tree;
            for (const std::string& f : files)
                tree += f + (std::count(tracked.begin(), tracked.end(), f) ? " (tracked)\n" : "\n");
            for (const std::string& d : dirs)
                tree += d + "/ (empty)\n";
            FAIL() << "round " << round << (foldCase ? " (core.ignoreCase)" : "") << "; tree:\n"
                   << tree << "rules:\n"
                   << rulesText << "listed:\n"
                   << testing::PrintToString(ours.listed) << "\ngit clean:\n"
                   << testing::PrintToString(theirs);
        }
    }
}

// ---- Delete All asks the index again ---------------------------------------

// Delete All asks the index again before each entry, in the repository the
// folder really lies in (also when the list was built through a link), and
// a list of what Git ignores keeps what Git tracks by then even with the
// option off. An index that cannot be read by then keeps everything its
// repository holds, and the summary says so.
TEST(VersionControl, DeleteAllAsksGitAgainBeforeEachEntry) {
    const struct {
        const char* name;
        bool unattended, throughLink, gitType, spare;
        bool unreadable; // the index made unreadable, instead of files tracked
    } cases[] = {
        {"attended", false, false, false, true, false},
        {"unattended", true, false, false, true, false},
        {"through a link", false, true, false, true, false},
        {"unattended, through a link", true, true, false, true, false},
        {"what Git ignores, option off", false, false, true, false, false},
        {"index damaged, attended", false, false, false, true, true},
        {"index damaged, unattended", true, false, false, true, true},
        {"index damaged, what Git ignores", false, false, true, false, true},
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
        SearchRequest request = TestSupport::search(start, {"*.bak", "__pycache__/"});
        if (c.gitType)
            request = SearchRequest::forType(fileTypeCatalogue()[kGitIgnoredFileType],
                                             QByteArray::fromStdString(start));
        request.filters.spareTracked = true;
        ASSERT_FALSE(session.buildList(request));
        ASSERT_EQ(session.filesListed(), 3);
        if (c.unreadable) {
            // Made a split index whose shared index is then lost.
            repo.run({"update-index", "--split-index"});
            repo.track({"b.bak"});
            for (const auto& e : std::filesystem::directory_iterator(repo.gitDir()))
                if (e.path().filename().string().rfind("sharedindex.", 0) == 0)
                    std::filesystem::remove(e.path());
        } else {
            repo.track({"b.bak", "cache/__pycache__/c.pyc"});
        }
        TestSupport::ScriptedQuestions questions;
        DeleteOptions options = TestSupport::deleteOptions(false, false, false, c.unattended);
        options.spareTracked = c.spare;
        const DeleteSummary summary = session.deleteAll(options, questions);
        EXPECT_TRUE(exists(t.path("w/b.bak")));
        EXPECT_TRUE(exists(t.path("w/cache/__pycache__/c.pyc")));
        if (c.unreadable) {
            EXPECT_EQ(summary.deleted, 0);
            EXPECT_EQ(summary.keptUndecided, 3);
            EXPECT_TRUE(exists(t.path("w/a.bak")));
            EXPECT_EQ(deleteSummaryText(false, summary),
                      "0 deleted, 0 failed, 0 bytes freed; 3 kept: version control could "
                      "not tell");
        } else {
            EXPECT_EQ(summary.deleted, 1);
            EXPECT_EQ(summary.keptTracked, 2);
            EXPECT_FALSE(exists(t.path("w/a.bak")));
            EXPECT_EQ(deleteSummaryText(false, summary),
                      "1 deleted, 0 failed, 1 byte freed; 2 kept (tracked by "
                      "version control since the list was built)");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
