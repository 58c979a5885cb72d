// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Labels for what a run reports.
//
// ElidingLabel: a one-line label for what a run reports (totals, progress, the last run's
// outcome): it asks for the room its text needs but takes what the window
// has, showing the text cut with "..." when it must, so that a long line
// never widens the window or pushes its neighbours. The text itself stays
// whole for screen readers and tooltips.

#include <QLabel>

namespace Varnolt {

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A cut text shows whole in the tooltip, above the label's own hint.
    bool event(QEvent* event) override;

private:
    bool isCut() const;
};

// A counter: every digit always shows, and room for six is kept from the
// start, so that a search does not widen it as it counts.
class CountLabel : public QLabel {
    Q_OBJECT
public:
    explicit CountLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace Varnolt
