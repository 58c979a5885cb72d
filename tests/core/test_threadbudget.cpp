// SPDX-License-Identifier: GPL-3.0-or-later
// When work adds threads: only while they wait on the disk, and never more
// than the budget or the descriptors the process may open allow.

#include "support/temptree.h"
#include "threadbudget.h"
#include "uniquefd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using Varnolt::ThreadBudget;
using Varnolt::WaitGauge;
using Varnolt::WaitPolicy;

namespace {

TEST(ThreadBudget, TakesNoMoreThanItHoldsAndCountsThePeak) {
    ThreadBudget budget(3);
    EXPECT_TRUE(budget.take());
    EXPECT_TRUE(budget.take());
    EXPECT_TRUE(budget.take());
    EXPECT_FALSE(budget.take());
    budget.giveBack();
    EXPECT_TRUE(budget.take());
    budget.giveBack();
    budget.giveBack();
    EXPECT_EQ(budget.peak(), 3);
}

TEST(ThreadBudget, FitsTheDescriptorsTheProcessMayOpen) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const struct {
        rlim_t limit;
        int most;
        int expected;
    } cases[] = {
        {256 + 64 * 20, 16, 16},                              // room for more than the most
        {256 + 64 * 5, 16, std::max(5, std::min(cores, 16))}, // ulimit -n 576
        {256, 16, std::min(cores, 16)},                       // no room: still one per core
        {256, 1, 1},
    };
    std::string notRun;
    for (const auto& c : cases) {
        if (c.limit > saved.rlim_max) {
            notRun += " " + std::to_string(c.limit);
            continue;
        }
        rlimit few = saved;
        few.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
        EXPECT_EQ(ThreadBudget::fitting(c.most, 64), c.expected) << c.limit;
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    // The rows this process may not raise its limit to are not passed
    // silently.
    if (!notRun.empty())
        GTEST_SKIP() << "descriptor limits above this process's hard limit (" << saved.rlim_max
                     << ") not tried:" << notRun;
}

// What counts as waiting: any time the thread gives up its core (Waits),
// or only blocks read from the disk (DiskReads, which a lock another
// thread holds never causes). Computing, however long, is neither.
TEST(WaitGauge, TellsWaitingFromComputing) {
    using Sign = WaitPolicy::Sign;
    TestSupport::TempTree t;
    t.file("data", std::string(1 << 20, 'd'));
    const std::string data = t.path("data");
    const auto sleeping = [&] { std::this_thread::sleep_for(std::chrono::microseconds(300)); };
    const auto computing = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        volatile unsigned sink = 0;
        while (std::chrono::steady_clock::now() < until)
            sink = sink + 1;
    };
    // The file's pages are dropped from the cache, so the next read goes
    // to the disk (where the temporary folder has one).
    const auto readingTheDisk = [&] {
        const Varnolt::UniqueFd fd(::open(data.c_str(), O_RDONLY | O_CLOEXEC));
        fdatasync(fd.get());
        posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
        char buffer[4096];
        for (off_t at = 0; at < (1 << 20); at += off_t{256} * 1024)
            (void)!pread(fd.get(), buffer, sizeof buffer, at);
    };
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    readingTheDisk();
    getrusage(RUSAGE_THREAD, &after);
    const bool hasDisk = after.ru_inblock > before.ru_inblock;

    const struct {
        const char* name;
        std::function<void()> piece;
        Sign sign;
        bool waited;
    } cases[] = {
        {"sleeping, any wait", sleeping, Sign::Waits, true},
        {"sleeping, disk reads", sleeping, Sign::DiskReads, false},
        {"computing, any wait", computing, Sign::Waits, false},
        {"computing, disk reads", computing, Sign::DiskReads, false},
        {"reading the disk", readingTheDisk, Sign::DiskReads, true},
    };
    std::string notRun;
    for (const auto& c : cases) {
        // A temporary folder in memory reads no disk.
        if (c.sign == Sign::DiskReads && c.waited && !hasDisk) {
            notRun += std::string(" \"") + c.name + "\"";
            continue;
        }
        WaitGauge gauge(WaitPolicy{c.sign, std::chrono::microseconds(1000), 0.25});
        int waited = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < end) {
            gauge.start();
            c.piece();
            if (gauge.waited())
                ++waited;
        }
        if (c.waited)
            EXPECT_GE(waited, 3) << c.name;
        else
            EXPECT_EQ(waited, 0) << c.name;
    }
    if (!notRun.empty())
        GTEST_SKIP() << "the temporary folder is in memory, not on a disk; not tried:" << notRun;
}

} // namespace
