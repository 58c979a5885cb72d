// SPDX-License-Identifier: GPL-3.0-or-later
#include "sizebardelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace Varnolt {

SizeBarDelegate::SizeBarDelegate(int shareRole, QObject* parent)
    : QStyledItemDelegate(parent), m_shareRole(shareRole) {}

QRect SizeBarDelegate::barRect(const QRect& rect, double share) {
    if (!(share > 0) || rect.width() <= 2)
        return {};
    // A pixel of room on each side keeps the bar off the grid of the row
    // above and below; the logical pixel scales with the screen.
    const QRect room = rect.adjusted(1, 1, -1, -1);
    const int width =
        std::max(1, static_cast<int>(std::lround(std::min(share, 1.0) * room.width())));
    return QRect(room.left(), room.top(), width, room.height());
}

void SizeBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The row's own background (the selection's colour when selected)...
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    // ... the bar, seen through: the text above it keeps the contrast the
    // palette gives it.
    const QRect bar = barRect(opt.rect, index.data(m_shareRole).toDouble());
    if (!bar.isEmpty()) {
        QColor colour =
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Highlight);
        colour.setAlphaF(selected ? 0.25f : 0.35f);
        painter->fillRect(bar, colour);
    }
    // ... and the size, as the style would write it.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, static_cast<int>(opt.displayAlignment),
                      opt.fontMetrics.elidedText(opt.text, opt.textElideMode, textRect.width()));
    painter->restore();
}

} // namespace Varnolt
