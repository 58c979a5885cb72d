// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The threads that share one piece of work: the walk's lanes, a folder
// summed or removed whole, Delete All's lanes. Work is handed out as items;
// each thread takes the next one, and the work is done once nothing is
// pending and no thread is busy with an item (only a busy thread can hand
// out more). While a thread's pieces (a directory read, a folder emptied)
// wait on the disk, helpers are added within a thread budget, and a helper
// ends once its pieces run freely again. A stop, a cancel or a failure on
// any thread ends every thread promptly; an exception thrown on any thread
// goes on to the caller once all have ended.

#include "threadbudget.h"

#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Varnolt {

class WorkPoolBase;

// One thread of a pool, as its work sees it.
class WorkLane {
public:
    WorkLane(const WorkLane&) = delete;
    WorkLane& operator=(const WorkLane&) = delete;

    // 0 to the pool's most threads - 1; one thread at a time has it.
    int index() const { return m_index; }
    // Added while pieces waited, beyond the threads the pool started with.
    bool added() const { return m_added; }
    // The thread that called run().
    bool isCaller() const { return m_caller; }
    WaitGauge& gauge() { return *m_gauge; }

    // Before a piece of work.
    void startPiece() { m_gauge->start(); }
    // After it: when it closed a window that waited on the disk, a helper
    // is added while there is work for one (pending, or about to be
    // handed out: moreToHandOut).
    void endPiece(bool moreToHandOut = false);

private:
    // Only the pool makes its lanes.
    friend class WorkPoolBase;
    WorkLane(WorkPoolBase& pool, int index, bool added, bool caller, WaitGauge* gauge,
             const WaitPolicy& policy)
        : m_pool(pool), m_index(index), m_added(added), m_caller(caller), m_ownGauge(policy),
          m_gauge(gauge ? gauge : &m_ownGauge) {}

    WorkPoolBase& m_pool;
    const int m_index;
    const bool m_added;
    const bool m_caller;
    bool m_busy = false;
    WaitGauge m_ownGauge;
    WaitGauge* const m_gauge;
};

// The rules every pool follows, whatever its items are.
class WorkPoolBase {
public:
    struct Options {
        // Threads working from the start (the calling thread one of them
        // with run()).
        int startThreads = 1;
        // The most threads of this pool at once.
        int mostThreads = 1;
        // Every thread started is taken from it (a pool nested in another
        // one's work shares its budget); none: a budget of mostThreads.
        ThreadBudget* budget = nullptr;
        // Whether helpers are added while pieces wait, as growth tells.
        bool grows = false;
        WaitPolicy growth;
        // Set from outside: every thread ends at its next look at the pool
        // (within kCancelLook while it waits).
        const std::atomic<bool>* cancel = nullptr;
        // Where a thread added is told of (none: nowhere).
        const QLoggingCategory* log = nullptr;
    };
    static constexpr std::chrono::milliseconds kCancelLook{20};

    using LaneWork = std::function<void(WorkLane&)>;

    explicit WorkPoolBase(Options options);
    // Stops, and waits for every thread; a failure not taken by run() or
    // finish() is dropped.
    ~WorkPoolBase();
    WorkPoolBase(const WorkPoolBase&) = delete;
    WorkPoolBase& operator=(const WorkPoolBase&) = delete;

    // Runs work on this thread (busy from the start: it brings work of its
    // own) and on the threads the pool starts with; returns once every
    // thread has ended, with the first exception any of them threw.
    // gauge, when given, is this thread's (one shared with an outer pool).
    void run(const LaneWork& work, WaitGauge* gauge = nullptr);
    // Runs work on the threads the pool starts with, leaving this thread
    // free; how many started (none: nothing runs). finish() waits for them.
    int start(const LaneWork& work);
    // No thread is added any more; waits for all to end and throws the
    // first exception any of them threw.
    void finish();

    // Every thread ends after its current piece, and no item is taken.
    void stop();
    bool stopped() const;
    // The stop flag, for work that takes a cancel flag of its own.
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    // The first failure stops the pool; true when error is that first one
    // (then noted() runs under the pool's lock, before anyone reads it).
    bool fail(std::error_code error, const std::function<void()>& noted = nullptr);
    std::error_code failure() const;
    // Some thread waits for an item: work about to go on alone hands some
    // out instead.
    bool hasIdle() const { return m_idle.load(std::memory_order_relaxed) > 0; }
    // The threads of the pool still running (under the pool's lock: inside
    // waitFor() or update()).
    int runningLocked() const { return m_running; }
    ThreadBudget& budget() { return *m_budget; }

    // Waits until ready() holds, checked under the pool's lock whenever a
    // thread changes anything (update(), an item taken or done, a thread
    // ended, a stop); false once the pool is stopped, unless untilEnded:
    // then only ready() tells (the caller waits out threads that end).
    template <typename Ready> bool waitFor(const Ready& ready, bool untilEnded = false) {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // A stop comes first: what it stops does not go on even when
            // ready() holds by now.
            if (!untilEnded && stoppedLocked())
                return false;
            if (ready())
                return true;
            waitLocked(lock);
        }
    }
    // Runs change under the pool's lock and wakes every waiter.
    template <typename Change> void update(const Change& change) {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
        m_changed.notify_all();
    }
    // Runs change under the pool's lock, waking nobody: for what no
    // thread waits on.
    template <typename Change> void underLock(const Change& change) {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
    }

protected:
    // The next item of this lane, taken by take() under the lock.
    bool takeTurn(WorkLane& lane, std::unique_lock<std::mutex>& lock);
    // Items were handed out: a waiting thread takes them.
    void wake() { m_changed.notify_all(); }

    mutable std::mutex m_mutex;
    // Items pending (under m_mutex); the derived pool holds them.
    size_t m_pending = 0;

private:
    friend class WorkLane;
    void grow(bool moreToHandOut);
    // Under m_mutex: a thread for work, as the budget allows; false when
    // none could start.
    bool addThread(const LaneWork& work, bool added);
    void runLane(WorkLane& lane, const LaneWork& work);
    bool stoppedLocked();
    void waitLocked(std::unique_lock<std::mutex>& lock);
    void joinAll();

    Options m_options;
    std::unique_ptr<ThreadBudget> m_ownBudget;
    ThreadBudget* m_budget;
    std::condition_variable m_changed;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_idle{0};
    // Under m_mutex.
    LaneWork m_work;
    int m_busy = 0;
    int m_running = 0;
    bool m_closed = false;
    int m_lanes = 0;          // lane numbers handed out
    std::vector<int> m_freed; // those of threads that ended, for new ones
    std::list<std::thread> m_threads;
    std::error_code m_failure;
    std::exception_ptr m_thrown;
};

// A pool whose items are Items, taken last in first out: an item's own
// items, handed out in reverse, are taken in order, so that on one thread
// work goes depth first.
template <typename Item> class WorkPool : public WorkPoolBase {
public:
    using WorkPoolBase::WorkPoolBase;

    void handOut(Item item) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_items.push_back(std::move(item));
            ++m_pending;
        }
        wake();
    }
    // Items from first to last, each made an Item by make; the last is
    // taken first.
    template <typename It, typename Make> void handOut(It first, It last, const Make& make) {
        if (first == last)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (; first != last; ++first) {
                m_items.push_back(make(*first));
                ++m_pending;
            }
        }
        wake();
    }
    // The lane's next item; false when the lane ends: nothing pending and
    // no thread busy, the pool stopped, or a helper no longer needed.
    // Whatever the lane was busy with before is done.
    bool take(WorkLane& lane, Item& item) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!takeTurn(lane, lock))
            return false;
        item = std::move(m_items.back());
        m_items.pop_back();
        --m_pending;
        return true;
    }

private:
    std::vector<Item> m_items;
};

} // namespace Varnolt
