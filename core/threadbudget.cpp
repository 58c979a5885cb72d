// SPDX-License-Identifier: GPL-3.0-or-later
#include "threadbudget.h"

#include <algorithm>
#include <sys/resource.h>
#include <thread>

namespace Varnolt {

int ThreadBudget::fitting(int most, long perThread) {
    constexpr long kReserve = 256;
    long room = perThread * most;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        room = long(files.rlim_cur) - kReserve;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(int(room / std::max(1L, perThread)), std::min(cores, most), most);
}

bool ThreadBudget::take() {
    int left = m_left.load();
    while (left > 0) {
        if (m_left.compare_exchange_weak(left, left - 1)) {
            const int now = m_running.fetch_add(1) + 1;
            int peak = m_peak.load();
            while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
            }
            return true;
        }
    }
    return false;
}

void ThreadBudget::giveBack() {
    m_running.fetch_sub(1);
    m_left.fetch_add(1);
}

namespace {
// The times this thread gave up its core to wait (for the disk, or for a
// lock), as the system counts them.
long threadWaits() {
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) == 0)
        return usage.ru_nvcsw;
#endif
    return 0;
}
} // namespace

void WaitGauge::start() {
    if (m_open)
        return;
    m_open = true;
    m_since = std::chrono::steady_clock::now();
    m_waitsBefore = threadWaits();
    m_pieces = 0;
}

bool WaitGauge::waited() {
    ++m_pieces;
    if (!m_open || std::chrono::steady_clock::now() - m_since < m_policy.window)
        return false;
    m_open = false;
    const long waits = threadWaits() - m_waitsBefore;
    return double(waits) >= m_policy.share * double(m_pieces);
}

} // namespace Varnolt
