// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/resultlistview.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace Varnolt {

ResultListView::ResultListView(QWidget* Parent) : QTableView(Parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list, as it leaves every other control.
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    verticalHeader()->setMinimumSectionSize(1);
}

void ResultListView::setResults(ResultListModel* Results) {
    m_results = Results;
    setModel(Results);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
    horizontalHeader()->resizeSection(0, Width);
}

} // namespace Varnolt
