// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The longest the window's thread went without handling events: a timer
// due every millisecond measures the gaps between its ticks.

#include "benchsupport.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace Bench {

class FrameGaps {
public:
    FrameGaps() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = nowSeconds();
            if (m_last > 0)
                m_worst = std::max(m_worst, now - m_last);
            m_last = now;
            if (onTick)
                onTick();
        });
        m_timer.start(1);
    }
    double worstMs() const { return m_worst * 1000; }
    std::function<void()> onTick;

private:
    QTimer m_timer;
    double m_last = 0, m_worst = 0;
};

} // namespace Bench
