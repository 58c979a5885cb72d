// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The size of a row with a bar behind it, as long as the row's share of
// its parent's size (a project's of the whole list's): where the space is,
// at a glance. The bar is the palette's highlight seen through, so the
// size's text stays in the palette's own text colour, light or dark.

#include <QStyledItemDelegate>

namespace Varnolt {

class SizeBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // shareRole: the role that gives a row's share, from 0 to 1.
    explicit SizeBarDelegate(int shareRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The bar's rectangle in a cell at rect for share (empty for none).
    static QRect barRect(const QRect& rect, double share);

private:
    int m_shareRole;
};

} // namespace Varnolt
