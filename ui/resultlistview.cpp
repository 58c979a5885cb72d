// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/resultlistview.h"

#include <QItemSelectionModel>

namespace Varnolt {

ResultListView::ResultListView(QWidget* Parent) : QListView(Parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::SinglePass);
}

void ResultListView::setResults(ResultListModel* Results) {
    m_results = Results;
    setModel(Results);
}

QString ResultListView::text(int Index) const {
    return m_results->text(Index);
}

bool ResultListView::isSelected(int Index) const {
    return selectionModel()->isSelected(m_results->index(Index));
}

int ResultListView::currentRow() const {
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() && !m_results->hasPlaceholder() ? i.row() : -1;
}

void ResultListView::setCurrentRow(int Index) {
    if (Index < 0 || Index >= m_results->count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex i = m_results->index(Index);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

void ResultListView::setScrollWidth(int Width) {
    m_results->setRowWidth(Width);
    doItemsLayout();
}

} // namespace Varnolt
