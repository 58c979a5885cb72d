// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How many threads a piece of work may run at once, and when to add one.
// Reading and removing files wait on the disk more than they use a core:
// work starts with one thread per core and adds threads, within a budget,
// while its threads wait, so that more requests are in flight for the disk
// to serve.

#include <atomic>
#include <chrono>

namespace Varnolt {

// The threads a run may have at once, the first ones among them.
class ThreadBudget {
public:
    // The most threads any run has.
    static constexpr int kMostThreads = 16;

    // At most this many, within the descriptors the process may open when
    // each thread holds perThread of them (room is left for the rest of the
    // program), and never fewer than one per core.
    static int fitting(int most, long perThread);

    explicit ThreadBudget(int most) : m_left(most) {}
    ThreadBudget(const ThreadBudget&) = delete;
    ThreadBudget& operator=(const ThreadBudget&) = delete;

    // One more thread may start; giveBack() once it has ended.
    bool take();
    void giveBack();
    // Called on a thread added beyond the first ones: it yields its core
    // to the program's other threads (the window's first of all) whenever
    // they want one, so that many threads busy at once never hold up the
    // window.
    static void yieldToOthers();
    // The most that ran at once.
    int peak() const { return m_peak.load(); }

private:
    std::atomic<int> m_left;
    std::atomic<int> m_running{0};
    std::atomic<int> m_peak{0};
};

// Whether a thread's work waits on the disk: pieces of work (a directory
// read, a folder emptied) are counted, and once a window of time has gone
// by, the signs of waiting the system counted for the thread in it are set
// against them. Warm, reading and removing never wait; from the disk (or
// from the host behind a virtual disk) most pieces do, however short each
// wait. A thread pushed off its core because others want it does not
// count: that is no reason to add one more.
struct WaitPolicy {
    enum class Sign {
        // Blocks the thread read from the disk: what a read waits for,
        // never a lock another thread holds.
        DiskReads,
        // The times the thread gave up its core to wait, for anything:
        // removing waits on the file system's journal, not on reads.
        Waits,
    };
    Sign sign = Sign::DiskReads;
    std::chrono::microseconds window{1000};
    double share = 0.25; // signs per piece
};

class WaitGauge {
public:
    explicit WaitGauge(WaitPolicy policy = WaitPolicy()) : m_policy(policy) {}
    const WaitPolicy& policy() const { return m_policy; }
    // Before a piece of work.
    void start();
    // After it: true when it closed a window with enough signs of waiting.
    bool waited();
    // The last window closed showed no sign of waiting at all: a thread
    // added while reads waited is not needed any more.
    bool ranFreely() const { return m_ranFreely; }

private:
    long signs() const;

    WaitPolicy m_policy;
    bool m_open = false;
    std::chrono::steady_clock::time_point m_since;
    long m_signsBefore = 0;
    long m_pieces = 0;
    bool m_ranFreely = false;
};

} // namespace Varnolt
