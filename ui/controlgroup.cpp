// SPDX-License-Identifier: GPL-3.0-or-later
#include "controlgroup.h"

#include "accessibility.h"

#include <QEvent>

namespace Varnolt {

ControlGroup::ControlGroup(QWidget* parent) : QGroupBox(parent) {
    announceShownChildrenOnly(staticMetaObject, QAccessible::Grouping);
}

ControlGroup::ControlGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    announceShownChildrenOnly(staticMetaObject, QAccessible::Grouping);
}

QSize ControlGroup::minimumSizeHint() const {
    // The layout's own minimum, with the margins the title and frame take:
    // QGroupBox's would add the caption's whole width, which a caption that
    // names a folder must never impose on the window.
    return QWidget::minimumSizeHint(); // NOLINT(bugprone-parent-virtual-call)
}

bool ControlGroup::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut && m_target && m_target->isVisible() &&
        m_target->isEnabled()) {
        m_target->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(event);
}

} // namespace Varnolt
