// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/resultlistview.h"

#include <QItemSelectionModel>

namespace Varnolt {

ResultListView::ResultListView(QWidget* Parent) : QListView(Parent), m_model(this) {
    setModel(&m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::SinglePass);
}

QString ResultListView::text(int Index) const {
    return QString::fromUtf8(path(Index));
}

bool ResultListView::isSelected(int Index) const {
    return selectionModel()->isSelected(m_model.index(Index));
}

int ResultListView::currentRow() const {
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() && !m_model.hasPlaceholder() ? i.row() : -1;
}

void ResultListView::setCurrentRow(int Index) {
    if (Index < 0 || Index >= m_model.count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex i = m_model.index(Index);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

void ResultListView::setFilling(bool On) {
    setLayoutMode(On ? QListView::Batched : QListView::SinglePass);
    setBatchSize(1000);
}

void ResultListView::setScrollWidth(int Width) {
    m_model.setRowWidth(Width);
    doItemsLayout();
}

} // namespace Varnolt
