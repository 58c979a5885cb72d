// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a repository may cost: a configuration that includes itself
// hundreds of times over, an index too large for memory, a run cancelled
// while a repository is read. And every reader of Git's files fed damaged
// input from a fixed seed, a fixed number of times, with its budget on:
// each ends, within its budget, and never takes a damaged file for a whole
// one.

#include "errors.h"
#include "git/gitbudget.h"
#include "git/gitconfig.h"
#include "git/gitignore.h"
#include "git/gitindex.h"
#include "git/gitrepository.h"
#include "support/gitrepo.h"
#include "support/temptree.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Varnolt;
using TestSupport::GitRepo;
using TestSupport::TempTree;

namespace {

// A configuration that includes a file count times, which includes the
// next one count times, levels deep: count to the power of levels reads.
void writeIncludeBomb(TempTree& t, const std::string& gitDir, int count, int levels) {
    const auto includes = [&](const std::string& target) {
        std::string text = "[core]\n\trepositoryformatversion = 0\n";
        for (int i = 0; i < count; ++i)
            text += "[include]\n\tpath = " + target + "\n";
        return text;
    };
    for (int level = 1; level < levels; ++level)
        t.file(gitDir + "/level" + std::to_string(level),
               includes("level" + std::to_string(level + 1)));
    t.file(gitDir + "/level" + std::to_string(levels), "[user]\n\tname = x\n");
    t.file(gitDir + "/config", includes("level1"));
}

} // namespace

// The 300 x 300 x 300 include: the repository cannot be read (too costly),
// after at most the files its budget allows, and what it holds is kept.
TEST(GitBudget, ARepositoryPastItsBudgetCannotBeRead) {
    TempTree t;
    GitRepo repo(t.path("r"));
    writeIncludeBomb(t, "r/.git", 300, 3);
    const struct Case {
        const char* name;
        GitLimits limits;
    } cases[] = {
        {"the default budget", GitLimits()},
        {"few files", GitLimits{10, GitLimits().bytes, GitLimits().entries}},
        {"few settings", GitLimits{GitLimits().files, GitLimits().bytes, 100}},
        {"few bytes", GitLimits{GitLimits().files, 1000, GitLimits().entries}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitRepository::Options options;
        options.limits = c.limits;
        RecordsProblem problem;
        EXPECT_EQ(GitRepository::openTop(t.path("r"), options, problem), nullptr);
        EXPECT_EQ(problem.error, Errc::GitTooCostly) << problem.error.message();
    }

    // Within its budget the same repository reads.
    t.file("r/.git/config", "[core]\n\trepositoryformatversion = 0\n[include]\n\tpath = level3\n");
    RecordsProblem problem;
    EXPECT_NE(GitRepository::openTop(t.path("r"), {}, problem), nullptr);
    EXPECT_FALSE(problem) << problem.error.message();
}

// Cancel reaches a repository being read: with a budget that would let the
// include run for minutes, it ends as cancelled.
TEST(GitBudget, CancelStopsAReadingRepository) {
    TempTree t;
    GitRepo repo(t.path("r"));
    writeIncludeBomb(t, "r/.git", 300, 3);
    std::atomic<bool> cancel{false};
    GitRepository::Options options;
    options.cancel = &cancel;
    options.limits = GitLimits{std::int64_t(1) << 40, std::int64_t(1) << 50, std::int64_t(1) << 40};
    RecordsProblem problem;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
    });
    const auto opened = GitRepository::openTop(t.path("r"), options, problem);
    stopper.join();
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(problem.error, std::errc::operation_canceled) << problem.error.message();
}

namespace {

// An index Git could have written with count entries "p<i>" of format 2, of
// at least size bytes (long names fill it), checksummed.
std::string largeIndex(std::uint32_t count, size_t nameLength) {
    std::string body = "DIRC";
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            body += static_cast<char>((v >> shift) & 0xff);
    };
    be32(2);
    be32(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const size_t start = body.size();
        body.append(24, '\0');
        be32(0100644); // mode
        body.append(12, '\0');
        body.append(20, '\x11'); // object name
        std::string name = std::to_string(i);
        name.insert(0, nameLength - std::min(nameLength, name.size()), 'p');
        body += static_cast<char>((std::min<size_t>(name.size(), 0xfff) >> 8) & 0x0f);
        body += static_cast<char>(std::min<size_t>(name.size(), 0xfff) & 0xff);
        body += name;
        const size_t length = body.size() - start;
        body.append(((length + 8) & ~size_t(7)) - length, '\0');
    }
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha1);
    return body + hash.toStdString();
}

} // namespace

// Parsing a large index may run out of memory while its checksum is
// computed on another thread: the reader says so, it never ends the
// program. Run in a child with its address space limited, where the entries
// cannot be kept but the file and the thread fit.
TEST(TrackedPathsDeathTest, RunningOutOfMemoryIsAProblemNotTheEnd) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
#endif
#endif
    // 600,000 entries of 64-byte names: 58 MB of file, whose entries take
    // 29 MB more to keep.
    const std::string bytes = largeIndex(600000, 40);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct rlimit limit;
            ::getrlimit(RLIMIT_AS, &limit);
            // What the process has mapped now, and a little room: the
            // checksum's thread and its stack fit, the entries do not.
            std::ifstream status("/proc/self/status");
            std::string line;
            long long mapped = 0;
            while (std::getline(status, line))
                if (line.rfind("VmSize:", 0) == 0)
                    mapped = std::atoll(line.c_str() + 7) * 1024;
            limit.rlim_cur = static_cast<rlim_t>(mapped + (20 << 20));
            ::setrlimit(RLIMIT_AS, &limit);
            RecordsProblem problem;
            const TrackedPaths paths = TrackedPaths::parse(bytes, {}, problem);
            std::_Exit(problem.error == std::errc::not_enough_memory ? 0
                       : paths.size() == 600000                      ? 2
                                                                     : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- every reader fed damaged input ----------------------------------------

namespace {

// input with a few random changes: bytes changed, dropped, repeated, a
// part of a seed spliced in.
std::string mutated(std::mt19937& random, std::string input,
                    const std::vector<std::string>& seeds) {
    std::uniform_int_distribution<int> kind(0, 5);
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
        const size_t at = input.empty() ? 0 : random() % input.size();
        switch (kind(random)) {
        case 0:
            if (!input.empty())
                input[at] = static_cast<char>(random());
            break;
        case 1:
            if (!input.empty())
                input.erase(at, 1 + random() % 8);
            break;
        case 2:
            input.insert(at, input.substr(at, 1 + random() % 16));
            break;
        case 3: {
            const std::string& seed = seeds[random() % seeds.size()];
            if (!seed.empty()) {
                const size_t from = random() % seed.size();
                input.insert(at, seed.substr(from, 1 + random() % 64));
            }
            break;
        }
        case 4:
            input.insert(at, 1, "[]\"\\=\n#;./*!"[random() % 13]);
            break;
        default:
            if (!input.empty() && input.size() > at)
                input.resize(at);
            break;
        }
    }
    return input;
}

} // namespace

TEST(GitReadersFuzz, TheConfigurationReaderEndsWithinItsBudget) {
    TempTree t;
    t.file("inc/a", "[core]\n\tignoreCase = true\n[include]\n\tpath = b\n");
    t.file("inc/b", "[include]\n\tpath = a\n");
    const std::vector<std::string> seeds = {
        "[core]\n\trepositoryformatversion = 1\n\tbare = false\n[extensions]\n\tobjectFormat = "
        "sha256\n",
        "[include]\n\tpath = inc/a\n[includeIf \"gitdir:**/r/\"]\n\tpath = inc/b\n",
        "[remote \"origin\"]\n\turl = \"a # b\"\\\n  c ; d\n[branch.main]\n\tremote\n",
        "[includeIf \"onbranch:topic/**\"]\n\tpath = inc/a\n[core]\n\tworktree = ../x\n"};
    std::mt19937 random(20261214);
    constexpr int kInputs = 50000; // a fixed number, not a time
    for (int i = 0; i < kInputs; ++i) {
        const std::string input = mutated(random, seeds[size_t(i) % seeds.size()], seeds);
        GitBudget budget(nullptr, GitLimits{16, 1 << 20, 1000});
        GitConfig config(&budget);
        RecordsProblem problem;
        config.addText(input, t.path("config"), {t.path("r/.git"), "topic/x", t.path("")}, problem);
        // Whatever it read, asking is safe and agrees with itself.
        const auto bare = config.boolean("core.bare");
        const auto text = config.value("core.bare");
        if (bare && !problem) {
            EXPECT_TRUE(text.has_value()) << input;
        }
        (void)config.integer("core.repositoryformatversion");
        (void)config.keysOf("extensions");
    }
}

TEST(GitReadersFuzz, TheIndexReaderNeverTakesDamageForAWholeIndex) {
    TempTree t;
    GitRepo repo(t.path("r"));
    for (const char* name : {"a.txt", "dir/b.txt", "dir/sub/c.txt", "e f.txt", "z"})
        t.file(std::string("r/") + name);
    repo.track({"a.txt", "dir/b.txt", "dir/sub/c.txt", "e f.txt", "z"});
    std::vector<std::string> seeds;
    for (const char* version : {"2", "3", "4"}) {
        repo.run({"update-index", "--index-version", version});
        std::ifstream in(repo.gitDir() + "/index", std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::mt19937 random(1214);
    constexpr int kInputs = 50000;
    int whole = 0;
    for (int i = 0; i < kInputs; ++i) {
        std::string input = mutated(random, seeds[size_t(i) % seeds.size()], seeds);
        // Half of them sealed again: the checksum alone must not be what
        // refuses them.
        if (i % 2 == 0 && input.size() > 20) {
            input.resize(input.size() - 20);
            input +=
                QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Sha1)
                    .toStdString();
        }
        GitBudget budget(nullptr, GitLimits{4, 1 << 20, 1000});
        RecordsProblem problem;
        const TrackedPaths paths =
            TrackedPaths::parse(input, {}, problem, t.path("r/.git"), &budget);
        if (problem) {
            EXPECT_EQ(paths.size(), 0u);
            continue;
        }
        ++whole;
        // What it reads is what an index holds, and found again.
        EXPECT_LE(paths.size(), 5u);
        EXPECT_EQ(paths.holdsTracked(""), paths.size() > 0);
    }
    EXPECT_GT(whole, 0) << "some damage leaves an index Git would read";
}

TEST(GitReadersFuzz, TheIgnoreReaderEndsOnEveryRule) {
    const std::vector<std::string> seeds = {
        "*.o\n!keep.o\n/build/\n**/tmp/**\n\\#hash\n\\!bang\n", "a/**/b\n[a-z]*.log\n*.[ch]~\n",
        "# comment\n  trailing\\ \n!/x\n**\n/*\n", "[[:alpha:]]*\n[!0-9]?\ndir/\n"};
    const std::vector<std::string> paths = {"a.o",     "keep.o", "build",       "x/tmp/y", "#hash",
                                            "a/x/b",   "q.log",  "f.c~",        "sub/dir", "é.o",
                                            "A/B/C/d", "1x",     "  trailing ", "x"};
    std::mt19937 random(4141);
    constexpr int kInputs = 50000;
    const std::atomic<bool> never{false};
    for (int i = 0; i < kInputs; ++i) {
        const std::string input = mutated(random, seeds[size_t(i) % seeds.size()], seeds);
        GitBudget budget(nullptr, GitLimits{4, 1 << 20, 64});
        IgnoreRules rules(input, "");
        if (rules.hasTooLongRule())
            continue;
        const RecordsProblem spent = budget.spendEntries(
            static_cast<std::int64_t>(std::count(input.begin(), input.end(), '\n')), "x");
        if (spent)
            continue;
        const auto stack = IgnoreStack::root({rules}, i % 3 == 0);
        for (const std::string& path : paths) {
            const size_t slash = path.rfind('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            (void)stack->ignores(path, name, i % 2 == 0, &never);
        }
    }
}
