// SPDX-License-Identifier: GPL-3.0-or-later
#include "panesplitter.h"

#include "accessibility.h"

namespace Varnolt {

PaneSplitter::PaneSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    announceShownChildrenOnly(staticMetaObject, QAccessible::Pane);
    // Dragging the line stops at each pane's minimum size instead of collapsing it.
    setChildrenCollapsible(false);
}

} // namespace Varnolt
