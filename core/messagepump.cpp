// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/messagepump.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace Varnolt {

ThrottledPump::ThrottledPump(std::function<void()> Refresh, int IntervalMs)
    : m_refresh(std::move(Refresh)), m_intervalMs(IntervalMs) {}

void ThrottledPump::processMessages() {
    using namespace std::chrono;
    const auto micros = [] {
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const std::int64_t start = micros();
    // While events are not yet due, Refresh is skipped too.
    if (m_nextEvents >= 0 && start < m_nextEvents)
        return;
    if (m_refresh && start >= m_nextRefresh) {
        m_refresh();
        const std::int64_t end = micros();
        // Waiting four times the refresh's cost keeps Refresh to at most a fifth of the time: a 20
        // ms refresh means a wait of 80 ms instead of 40.
        m_nextRefresh = end + std::max<std::int64_t>(kRefreshMs * 1000, 4 * (end - start));
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Measured after processEvents, so the time spent handling events never eats into the
    // interval.
    m_nextEvents = micros() + std::int64_t(m_intervalMs) * 1000;
}

MessagePump& applicationMessagePump() {
    // Made on first call, with no Refresh and a 10 ms interval.
    static ThrottledPump pump;
    return pump;
}

} // namespace Varnolt
