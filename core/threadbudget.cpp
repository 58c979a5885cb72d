// SPDX-License-Identifier: GPL-3.0-or-later
#include "threadbudget.h"

#include <algorithm>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace Varnolt {

// With no finite soft limit on open descriptors, room stays perThread * most, so the result is
// most. Otherwise 256 descriptors are held back and the rest is shared out. For example, a limit
// of 1024 and 64 per thread gives (1024 - 256) / 64 = 12. With 8 cores and most 16 the clamp keeps
// 12. A limit of 512 would give 4, which is raised to 8. The lower bound min(cores, most) never
// exceeds most, as std::clamp needs.
int ThreadBudget::fitting(int most, long perThread) {
    constexpr long kReserve = 256;
    long room = perThread * most;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        room = long(files.rlim_cur) - kReserve;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(int(room / std::max(1L, perThread)), std::min(cores, most), most);
}

// On failure compare_exchange_weak reloads left, so the loop retries with the current count and
// gives up only once no slot is left. The peak loop stops as soon as another thread has stored a
// peak at least as high.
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

void ThreadBudget::yieldToOthers() {
#ifdef __linux__
    // On Linux a thread has its own niceness.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
#endif
}

// Pairs with a successful take(). Calling it without one would raise m_left above the budget the
// object started with.
void ThreadBudget::giveBack() {
    m_running.fetch_sub(1);
    m_left.fetch_add(1);
}

// The count covers the calling thread only. ru_inblock counts 512-byte blocks, so dividing by 8
// gives 4 KiB blocks. Without RUSAGE_THREAD it is always 0. Then, with a positive share, waited()
// never returns true and ranFreely() holds after each window.
long WaitGauge::signs() const {
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) == 0)
        return m_policy.sign == WaitPolicy::Sign::Waits ? usage.ru_nvcsw
                                                        : usage.ru_inblock / 8; // 4 KiB blocks
#endif
    return 0;
}

// While a window is open this returns early, so the pieces of later calls are counted into the
// same window until waited() closes it.
void WaitGauge::start() {
    if (m_open)
        return;
    m_open = true;
    m_since = std::chrono::steady_clock::now();
    m_signsBefore = signs();
    m_pieces = 0;
}

// Example with the default policy: 8 pieces in a window of at least 1 ms and 2 signs gives 2 >=
// 0.25 * 8, so true. One sign gives false.
bool WaitGauge::waited() {
    ++m_pieces;
    if (!m_open || std::chrono::steady_clock::now() - m_since < m_policy.window)
        return false;
    m_open = false;
    const long seen = signs() - m_signsBefore;
    m_ranFreely = seen == 0;
    return double(seen) >= m_policy.share * double(m_pieces);
}

} // namespace Varnolt
