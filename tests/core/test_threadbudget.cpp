// SPDX-License-Identifier: GPL-3.0-or-later
// When work adds threads: only while they wait on the disk, and never more
// than the budget or the descriptors the process may open allow.

#include "threadbudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>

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
    for (const auto& c : cases) {
        if (c.limit > saved.rlim_max)
            continue;
        rlimit few = saved;
        few.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
        EXPECT_EQ(ThreadBudget::fitting(c.most, 64), c.expected) << c.limit;
        setrlimit(RLIMIT_NOFILE, &saved);
    }
}

// Pieces that sleep (as a read from the disk does) close a window that
// waited; pieces that only compute never do, however long they take.
TEST(WaitGauge, TellsWaitingFromComputing) {
    const auto sleeping = [] { std::this_thread::sleep_for(std::chrono::microseconds(300)); };
    const auto computing = [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        volatile unsigned sink = 0;
        while (std::chrono::steady_clock::now() < until)
            sink = sink + 1;
    };
    const struct {
        const char* name;
        void (*piece)();
        bool waited;
    } cases[] = {{"sleeping", +sleeping, true}, {"computing", +computing, false}};
    for (const auto& c : cases) {
        WaitGauge gauge(WaitPolicy{std::chrono::microseconds(1000), 0.25});
        int waited = 0;
        for (int i = 0; i < 20; ++i) {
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
}

} // namespace
