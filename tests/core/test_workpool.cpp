// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every thread pool of the program follows, tested once here:
// helpers added while pieces wait and ended once they run freely, a stop
// or a cancel at any moment ending every thread, a failure on any thread
// carried to the caller after all have ended, and never more threads than
// the descriptors the process may open allow. Waiting is made certain by
// sleeping (the gauge then counts the thread giving up its core), never by
// a real disk.

#include "threadbudget.h"
#include "workpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using Varnolt::ThreadBudget;
using Varnolt::WaitPolicy;
using Varnolt::WorkLane;
using Varnolt::WorkPool;
using Varnolt::WorkPoolBase;

namespace {

using namespace std::chrono_literals;

// Every piece closes a window of its own, and one that gave up its core
// once counts as waiting.
constexpr WaitPolicy kEveryPiece{WaitPolicy::Sign::Waits, std::chrono::microseconds(0), 1.0};

// A piece that waits: the thread gives up its core.
void waitingPiece() {
    std::this_thread::sleep_for(2ms);
}

// A piece that runs freely: no system call, nothing waited for.
void freePiece() {
    const auto until = std::chrono::steady_clock::now() + 50us;
    volatile unsigned sink = 0;
    while (std::chrono::steady_clock::now() < until)
        sink = sink + 1;
}

WorkPoolBase::Options growing(ThreadBudget& budget, int most) {
    WorkPoolBase::Options options;
    options.startThreads = 1;
    options.mostThreads = most;
    options.budget = &budget;
    options.grows = true;
    options.growth = kEveryPiece;
    return options;
}

// Which lanes ran at once, and what each kind of lane did.
struct Record {
    std::mutex mutex;
    std::set<int> running;
    int mostAtOnce = 0;
    bool indexReused = false; // two threads with one index at once
    bool indexTooHigh = false;
    std::set<std::thread::id> helpers;
    int freeByHelpers = 0;

    void began(const WorkLane& lane, int most) {
        std::lock_guard<std::mutex> lock(mutex);
        indexReused = indexReused || !running.insert(lane.index()).second;
        indexTooHigh = indexTooHigh || lane.index() >= most;
        mostAtOnce = std::max(mostAtOnce, int(running.size()));
        if (lane.added())
            helpers.insert(std::this_thread::get_id());
    }
    void ended(const WorkLane& lane, bool freeItem) {
        std::lock_guard<std::mutex> lock(mutex);
        running.erase(lane.index());
        if (lane.added() && freeItem)
            ++freeByHelpers;
    }
};

// Helpers are added while pieces wait and work is pending, never beyond
// the pool's most threads, each with a lane number of its own; once the
// pieces run freely, each helper ends after the first such piece.
TEST(WorkPool, GrowsWhilePiecesWaitAndShrinksOnceTheyRunFreely) {
    constexpr int kMost = 4;
    ThreadBudget budget(kMost);
    ASSERT_TRUE(budget.take()); // the caller's
    WorkPool<bool> pool(growing(budget, kMost));
    // Taken last first: the waiting pieces, then the free ones.
    const std::vector<bool> items = [] {
        std::vector<bool> v(200, false);
        v.insert(v.end(), 24, true);
        return v;
    }();
    pool.handOut(items.begin(), items.end(), [](bool waits) { return waits; });
    Record record;
    std::atomic<int> done{0};
    pool.run([&](WorkLane& lane) {
        bool waits = false;
        while (pool.take(lane, waits)) {
            record.began(lane, kMost);
            lane.startPiece();
            waits ? waitingPiece() : freePiece();
            lane.endPiece();
            record.ended(lane, !waits);
            ++done;
        }
    });
    budget.giveBack();
    EXPECT_EQ(done.load(), int(items.size()));
    EXPECT_GT(record.mostAtOnce, 1) << "no helper was added while pieces waited";
    EXPECT_LE(budget.peak(), kMost);
    EXPECT_FALSE(record.indexReused);
    EXPECT_FALSE(record.indexTooHigh);
    ASSERT_FALSE(record.helpers.empty());
    EXPECT_LE(record.freeByHelpers, int(record.helpers.size()))
        << "helpers went on once pieces ran freely";
}

// Nothing is added while pieces run freely, nor without work pending, nor
// in a pool that does not grow.
TEST(WorkPool, AddsNoHelperWithoutWaitingOrWork) {
    const struct {
        const char* name;
        bool waits;
        bool grows;
        int items;
    } cases[] = {
        {"free pieces", false, true, 50},
        {"no work pending", true, true, 1},
        {"a pool that does not grow", true, false, 20},
    };
    for (const auto& c : cases) {
        ThreadBudget budget(8);
        WorkPoolBase::Options options = growing(budget, 8);
        options.grows = c.grows;
        WorkPool<int> pool(options);
        for (int i = 0; i < c.items; ++i)
            pool.handOut(i);
        pool.run([&](WorkLane& lane) {
            int item = 0;
            while (pool.take(lane, item)) {
                lane.startPiece();
                c.waits ? waitingPiece() : freePiece();
                lane.endPiece();
            }
        });
        EXPECT_EQ(budget.peak(), 0) << c.name;
    }
}

// When a stop or a cancel comes, every thread ends at its next look at the
// pool, and finish() or the pool's end returns: no thread is left waiting.
TEST(WorkPool, AStopOrACancelAtAnyMomentEndsEveryThread) {
    enum class Moment { BeforeStart, WhileIdle, WhileBusy, WhileAddingAHelper, DuringTeardown };
    const struct {
        const char* name;
        Moment moment;
        bool byStop; // stop(), else the cancel flag set from outside
    } cases[] = {
        {"cancelled before the start", Moment::BeforeStart, false},
        {"stopped before the start", Moment::BeforeStart, true},
        {"cancelled while threads wait for work", Moment::WhileIdle, false},
        {"stopped while threads wait for work", Moment::WhileIdle, true},
        {"cancelled while every thread is busy", Moment::WhileBusy, false},
        {"stopped while every thread is busy", Moment::WhileBusy, true},
        {"cancelled as a helper is added", Moment::WhileAddingAHelper, false},
        {"stopped as a helper is added", Moment::WhileAddingAHelper, true},
        {"cancelled as the pool ends", Moment::DuringTeardown, false},
        {"the pool ends while threads are busy", Moment::DuringTeardown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kItems = 1000;
        std::atomic<bool> cancel{false};
        ThreadBudget budget(6);
        WorkPoolBase::Options options = growing(budget, 6);
        options.startThreads = 3;
        options.cancel = &cancel;
        std::atomic<int> taken{0}, ended{0};
        int started = 0;
        std::thread canceller;
        {
            WorkPool<int> pool(options);
            const auto halt = [&] {
                if (c.byStop)
                    pool.stop();
                else
                    cancel = true;
            };
            // While threads wait for work, one lane holds the only item.
            const int items = c.moment == Moment::WhileIdle ? 1 : kItems;
            for (int i = 0; i < items; ++i)
                pool.handOut(i);
            const auto work = [&](WorkLane& lane) {
                int item = 0;
                while (pool.take(lane, item)) {
                    ++taken;
                    lane.startPiece();
                    if (c.moment == Moment::WhileAddingAHelper) {
                        waitingPiece();
                    } else if (c.moment != Moment::BeforeStart) {
                        // A piece that lasts until the pool stops.
                        while (!pool.stopped())
                            std::this_thread::sleep_for(1ms);
                    }
                    // Adds a helper: this piece waited, and there is work.
                    lane.endPiece(true);
                    if (c.moment == Moment::WhileAddingAHelper && taken >= 4)
                        halt();
                }
                ++ended;
            };
            if (c.moment == Moment::BeforeStart)
                halt();
            started = pool.start(work);
            ASSERT_GE(started, 1);
            if (c.moment == Moment::WhileIdle || c.moment == Moment::WhileBusy ||
                c.moment == Moment::DuringTeardown) {
                while (taken.load() == 0)
                    std::this_thread::sleep_for(1ms);
                // Time for the other threads to take work, or to wait.
                std::this_thread::sleep_for(20ms);
            }
            if (c.moment == Moment::WhileIdle || c.moment == Moment::WhileBusy)
                halt();
            if (c.moment == Moment::DuringTeardown) {
                // The pool goes without finish(): its end stops it and waits
                // for every thread, a cancel meanwhile or not.
                if (!c.byStop)
                    canceller = std::thread([&] { cancel = true; });
            } else {
                pool.finish();
            }
        }
        if (canceller.joinable())
            canceller.join();
        EXPECT_GE(ended.load(), started);
        EXPECT_LT(taken.load(), kItems) << "the pool went on after it stopped";
        if (c.moment == Moment::BeforeStart) {
            EXPECT_EQ(taken.load(), 0);
        }
        if (c.moment == Moment::WhileBusy) {
            EXPECT_EQ(taken.load(), started) << "an item was taken once stopped";
        }
    }
}

// An exception on any thread stops the others; once all have ended, the
// first one goes on to the caller and the rest are dropped.
TEST(WorkPool, AFailureOnAnyThreadEndsTheOthersAndTheFirstGoesOn) {
    enum class Where { Caller, StartedLane, AddedHelper, TwoLanes };
    const struct {
        const char* name;
        Where where;
    } cases[] = {
        {"on the calling thread", Where::Caller},
        {"on a lane started with the pool", Where::StartedLane},
        {"on a helper added while pieces waited", Where::AddedHelper},
        {"on two lanes, one after the other", Where::TwoLanes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kItems = 400;
        ThreadBudget budget(4);
        WorkPoolBase::Options options = growing(budget, 4);
        options.startThreads = c.where == Where::AddedHelper ? 1 : 3;
        WorkPool<int> pool(options);
        for (int i = 0; i < kItems; ++i)
            pool.handOut(i);
        std::atomic<int> taken{0}, ended{0}, lanes{0};
        std::atomic<bool> thrownOnce{false};
        std::string caught;
        try {
            pool.run([&](WorkLane& lane) {
                ++lanes;
                int item = 0;
                while (pool.take(lane, item)) {
                    ++taken;
                    lane.startPiece();
                    waitingPiece();
                    lane.endPiece();
                    const bool mine =
                        (c.where == Where::Caller && lane.isCaller()) ||
                        (c.where == Where::StartedLane && !lane.isCaller() && !lane.added()) ||
                        (c.where == Where::AddedHelper && lane.added()) ||
                        (c.where == Where::TwoLanes && !lane.isCaller());
                    if (mine && !thrownOnce.exchange(true))
                        throw std::runtime_error("first");
                    if (c.where == Where::TwoLanes && lane.isCaller() && thrownOnce) {
                        // After the first has stopped the pool.
                        while (!pool.stopped())
                            std::this_thread::sleep_for(1ms);
                        throw std::runtime_error("second");
                    }
                }
                ++ended;
            });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, "first");
        EXPECT_LT(taken.load(), kItems) << "the pool went on after a failure";
        // Every lane ended: run() returned only once all had.
        EXPECT_EQ(pool.runningLocked(), 0);
        EXPECT_TRUE(pool.stopped());
    }
}

// A failure told as an error code: the first stops the pool and is the
// one kept, with what was noted of it.
TEST(WorkPool, TheFirstErrorIsKept) {
    WorkPool<int> pool(WorkPoolBase::Options{});
    int noted = 0;
    EXPECT_FALSE(pool.fail(std::error_code()));
    EXPECT_FALSE(pool.stopped());
    EXPECT_TRUE(pool.fail(std::make_error_code(std::errc::io_error), [&] { ++noted; }));
    EXPECT_FALSE(pool.fail(std::make_error_code(std::errc::no_space_on_device), [&] { ++noted; }));
    EXPECT_TRUE(pool.stopped());
    EXPECT_EQ(pool.failure(), std::errc::io_error);
    EXPECT_EQ(noted, 1);
}

// A lane held until something is ready does not go on once the pool is
// stopped, even when what it waited for is ready by then (Delete All's
// lanes held by a failure, when the answer to it is Cancel); the caller
// waiting for the lanes to end waits on regardless.
TEST(WorkPool, AWaitGivesWayToAStop) {
    WorkPool<int> pool(WorkPoolBase::Options{});
    bool ready = false;
    std::thread held([&] { EXPECT_FALSE(pool.waitFor([&] { return ready; })); });
    pool.stop();
    pool.update([&] { ready = true; });
    held.join();
    EXPECT_FALSE(pool.waitFor([&] { return ready; }));
    EXPECT_TRUE(pool.waitFor([&] { return ready; }, true));
}

// Under a low descriptor limit the budget fits it, and a pool that grows
// as pieces wait never runs more threads than the budget holds.
TEST(WorkPool, StaysWithinTheDescriptorsTheProcessMayOpen) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    constexpr long kPerThread = 64;
    const struct {
        rlim_t limit;
        int expected;
    } cases[] = {
        {256 + kPerThread * 3, std::max(3, std::min(cores, ThreadBudget::kMostThreads))},
        {256 + kPerThread * 6, std::max(6, std::min(cores, ThreadBudget::kMostThreads))},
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
        const int fits = ThreadBudget::fitting(ThreadBudget::kMostThreads, kPerThread);
        setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(fits, c.expected) << c.limit;
        ThreadBudget budget(fits);
        ASSERT_TRUE(budget.take()); // the caller's
        WorkPool<int> pool(growing(budget, ThreadBudget::kMostThreads));
        for (int i = 0; i < 60; ++i)
            pool.handOut(i);
        pool.run([&](WorkLane& lane) {
            int item = 0;
            while (pool.take(lane, item)) {
                lane.startPiece();
                waitingPiece();
                lane.endPiece();
            }
        });
        budget.giveBack();
        EXPECT_LE(budget.peak(), fits) << c.limit;
    }
    if (!notRun.empty())
        GTEST_SKIP() << "descriptor limits above this process's hard limit (" << saved.rlim_max
                     << ") not tried:" << notRun;
}

} // namespace
