// SPDX-License-Identifier: GPL-3.0-or-later
#include "workpool.h"

#include <algorithm>

namespace Varnolt {

void WorkLane::endPiece(bool moreToHandOut) {
    if (m_gauge->waited())
        m_pool.grow(moreToHandOut);
}

WorkPoolBase::WorkPoolBase(Options options) : m_options(options) {
    m_options.mostThreads = std::max(1, m_options.mostThreads);
    m_options.startThreads = std::clamp(m_options.startThreads, 1, m_options.mostThreads);
    if (!m_options.budget)
        m_ownBudget = std::make_unique<ThreadBudget>(m_options.mostThreads);
    m_budget = m_options.budget ? m_options.budget : m_ownBudget.get();
}

WorkPoolBase::~WorkPoolBase() {
    stop();
    joinAll();
}

void WorkPoolBase::run(const LaneWork& work, WaitGauge* gauge) {
    WorkLane lane(*this, 0, false, true, gauge, m_options.growth);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work = work;
        // This thread is lane 0, busy with what it brings until it takes
        // an item.
        m_lanes = 1;
        ++m_running;
        ++m_busy;
        lane.m_busy = true;
        while (!m_closed && m_running < m_options.startThreads && addThread(work, false)) {
        }
    }
    runLane(lane, work);
    finish();
}

int WorkPoolBase::start(const LaneWork& work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_work = work;
    while (!m_closed && m_running < m_options.startThreads && addThread(work, false)) {
    }
    return m_running;
}

void WorkPoolBase::finish() {
    joinAll();
    std::exception_ptr thrown;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(thrown, m_thrown);
    }
    if (thrown)
        std::rethrow_exception(thrown);
}

void WorkPoolBase::joinAll() {
    // Once joining has begun, no thread is added: each one joined stays
    // joined.
    for (;;) {
        std::thread next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            if (m_threads.empty())
                return;
            next = std::move(m_threads.front());
            m_threads.pop_front();
        }
        next.join();
    }
}

void WorkPoolBase::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
}

bool WorkPoolBase::stopped() const {
    return m_stop.load(std::memory_order_relaxed) ||
           (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed));
}

bool WorkPoolBase::stoppedLocked() {
    if (!m_stop && m_options.cancel && m_options.cancel->load()) {
        m_stop = true;
        m_changed.notify_all();
    }
    return m_stop;
}

void WorkPoolBase::waitLocked(std::unique_lock<std::mutex>& lock) {
    // Nobody notifies when the cancel flag is set from outside: a waiting
    // thread looks at it now and then.
    if (m_options.cancel)
        m_changed.wait_for(lock, kCancelLook);
    else
        m_changed.wait(lock);
}

bool WorkPoolBase::fail(std::error_code error, const std::function<void()>& noted) {
    if (!error)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once stopped, the other threads end with errors of their own: the
    // first failure tells.
    const bool first = !m_failure;
    if (first) {
        m_failure = error;
        if (noted)
            noted();
    }
    m_stop = true;
    m_changed.notify_all();
    return first;
}

std::error_code WorkPoolBase::failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

bool WorkPoolBase::takeTurn(WorkLane& lane, std::unique_lock<std::mutex>& lock) {
    // Waiting threads look at the busy count only once it is zero: then
    // nobody is left to hand out more.
    if (lane.m_busy) {
        lane.m_busy = false;
        if (--m_busy == 0)
            m_changed.notify_all();
    }
    // A helper added while pieces waited ends once they no longer do.
    if (lane.m_added && lane.m_gauge->ranFreely())
        return false;
    m_idle.fetch_add(1, std::memory_order_relaxed);
    while (!stoppedLocked() && m_pending == 0 && m_busy > 0)
        waitLocked(lock);
    m_idle.fetch_sub(1, std::memory_order_relaxed);
    // Stopped, or nothing left and nobody to hand out more.
    if (m_stop || m_pending == 0)
        return false;
    lane.m_busy = true;
    ++m_busy;
    return true;
}

void WorkPoolBase::grow(bool moreToHandOut) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_options.grows || m_closed || stoppedLocked() || m_running >= m_options.mostThreads)
        return;
    // Only while there is more work than threads to do it.
    if (m_pending == 0 && !moreToHandOut)
        return;
    addThread(m_work, true);
}

bool WorkPoolBase::addThread(const LaneWork& work, bool added) {
    if (m_closed || !m_budget->take())
        return false;
    int index = m_lanes;
    if (m_freed.empty())
        ++m_lanes;
    else {
        index = m_freed.back();
        m_freed.pop_back();
    }
    ++m_running;
    try {
        m_threads.emplace_back([this, index, added, work] {
            WorkLane lane(*this, index, added, false, nullptr, m_options.growth);
            runLane(lane, work);
        });
    } catch (...) {
        // No more threads: the ones there share the work.
        --m_running;
        m_freed.push_back(index);
        m_budget->giveBack();
        m_closed = true;
        return false;
    }
    if (m_options.log)
        qCDebug((*m_options.log)) << "a thread added:" << m_running << "now";
    return true;
}

void WorkPoolBase::runLane(WorkLane& lane, const LaneWork& work) {
    if (lane.m_added)
        ThreadBudget::yieldToOthers();
    try {
        work(lane);
    } catch (...) {
        // A lane that fails stops the others; its failure goes on to the
        // caller once all have ended.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thrown)
            m_thrown = std::current_exception();
        m_stop = true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (lane.m_busy) {
        lane.m_busy = false;
        --m_busy;
    }
    --m_running;
    if (!lane.m_caller) {
        m_freed.push_back(lane.m_index);
        m_budget->giveBack();
    }
    if (m_options.log && lane.m_added)
        qCDebug((*m_options.log)) << "a thread ended:" << m_running << "now";
    m_changed.notify_all();
}

} // namespace Varnolt
