// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Panes side by side or one above the other, with a line between them the
// user drags. A pane never folds away to nothing; screen readers are told
// about the panes and not about the lines, which only a mouse moves.

#include <QSplitter>

namespace Varnolt {

class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit PaneSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
};

} // namespace Varnolt
