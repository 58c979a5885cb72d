// SPDX-License-Identifier: GPL-3.0-or-later
#include "elidinglabel.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace Varnolt {

// The Preferred policy lets a layout shrink the label below its sizeHint, down to minimumSizeHint;
// that squeezed state is what paintEvent draws cut.
ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The width ignores the text and is about four average characters; only the height comes from
// QLabel.
QSize ElidingLabel::minimumSizeHint() const {
    // A few characters and the ellipsis; the height of a line.
    return {fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height()};
}

// A text exactly as wide as the contents rectangle is not cut. Rich text never counts as cut, so
// event and paintEvent hand it to QLabel unchanged.
bool ElidingLabel::isCut() const {
    // A link (rich text) is short and drawn as QLabel draws it.
    return textFormat() != Qt::RichText &&
           fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool ElidingLabel::event(QEvent* event) {
    // Returning true keeps QLabel from showing its own tooltip as well. An uncut label shows only
    // its own hint, through QLabel.
    if (event->type() == QEvent::ToolTip && isCut()) {
        const QString hint = toolTip();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           hint.isEmpty() ? text() : text() + QStringLiteral("\n") + hint, this);
        return true;
    }
    return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
    if (!isCut())
        return QLabel::paintEvent(event);
    // Only the drawn string is elided at the right to the contents width; text() is untouched and
    // stays whole.
    const QRect room = contentsRect();
    QPainter painter(this);
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, room.width()),
                          foregroundRole());
}

CountLabel::CountLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QSize CountLabel::sizeHint() const {
    const QSize text = QLabel::sizeHint();
    // The width is never less than 999999 in the current locale's format, which may include group
    // separators, plus the margin on both sides.
    return {std::max(text.width(),
                     fontMetrics().horizontalAdvance(QLocale().toString(999999)) + 2 * margin()),
            text.height()};
}

} // namespace Varnolt
