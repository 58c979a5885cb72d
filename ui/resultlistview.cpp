// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultlistview.h"

#include <QAbstractItemDelegate>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QResizeEvent>
#include <QStyleOptionViewItem>
#include <QTimer>

#include <algorithm>

namespace Varnolt {

ResultListView::ResultListView(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A long folder keeps its start and its end; the whole path is in the
    // row's tooltip.
    setTextElideMode(Qt::ElideMiddle);
    setWordWrap(false);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list, as it leaves every other control.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    fitRowsToFont();
    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { sortBy(column); });
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        // A width the user gave the names is kept from then on.
        if (column == ResultListModel::NameColumn && !m_fitting)
            m_userResizedName = true;
    });
}

void ResultListView::setResults(ResultListModel* results) {
    m_results = results;
    setModel(results);
    QHeaderView* header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectedRowsChanged(); });
    // Rows that arrive may have longer names: the columns are fitted again
    // once the rows of this turn of the event loop are in.
    const auto refit = [this] {
        if (m_fitPending)
            return;
        m_fitPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fitPending = false;
                fitColumns();
            },
            Qt::QueuedConnection);
    };
    connect(results, &QAbstractItemModel::rowsInserted, this, refit);
    connect(results, &QAbstractItemModel::layoutChanged, this, refit);
    connect(results, &QAbstractItemModel::modelReset, this, [this, refit] {
        m_nameWidth = 0;
        m_projectWidth = 0;
        refit();
        // A new list comes in path order.
        if (m_results->sortColumn() == ResultListModel::kPathOrder)
            horizontalHeader()->setSortIndicatorShown(false);
        emit selectedRowsChanged();
    });
    fitColumns();
}

void ResultListView::fitRowsToFont() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setMinimumSectionSize(
        fontMetrics().horizontalAdvance(QStringLiteral("Name")) + 24);
}

void ResultListView::fitColumns() {
    m_fitting = true;
    struct Fitted {
        bool& fitting;
        ~Fitted() { fitting = false; }
    } fitted{m_fitting};
    QHeaderView* header = horizontalHeader();
    const QFontMetrics fm = fontMetrics();
    // Room for the longest size and time the desktop writes.
    const int size = fm.horizontalAdvance(QStringLiteral("9,999.9 MB")) + 24;
    const int time = fm.horizontalAdvance(QLocale().toString(
                         QDateTime(QDate(2026, 12, 31), QTime(23, 59)), QLocale::ShortFormat)) +
                     24;
    header->resizeSection(ResultListModel::SizeColumn, size);
    header->resizeSection(ResultListModel::ModifiedColumn, time);
    // The Type and Project columns show where they tell something, as the
    // printout's do.
    const PrintColumns shown = m_results->shownColumns();
    setColumnHidden(ResultListModel::TypeColumn, !shown.type);
    setColumnHidden(ResultListModel::ProjectColumn, !shown.project);
    // The type's names are few and known; projects as wide as the widest
    // shown, up to a quarter of the room. A hidden column is measured once
    // it shows.
    int type = 0;
    if (!isColumnHidden(ResultListModel::TypeColumn)) {
        type = header->minimumSectionSize();
        for (const QString& name : m_results->typeNames())
            type = std::max(type, fm.horizontalAdvance(name) + 24);
    }
    int project = 0;
    if (!isColumnHidden(ResultListModel::ProjectColumn)) {
        m_projectWidth = std::max(m_projectWidth, widthHint(ResultListModel::ProjectColumn));
        project = std::clamp(m_projectWidth, header->minimumSectionSize(),
                             std::max(header->minimumSectionSize(), viewport()->width() / 4));
    }
    // The names shown, whole: the name's width only grows while the list
    // is the same, so that the columns do not jump as rows come and go.
    const int folderMin = fm.averageCharWidth() * 10;
    if (!m_userResizedName) {
        m_nameWidth = std::max(m_nameWidth, widthHint(ResultListModel::NameColumn));
        header->resizeSection(ResultListModel::NameColumn,
                              std::max(header->minimumSectionSize(),
                                       std::min(m_nameWidth, viewport()->width() - folderMin)));
    }
    const int name = header->sectionSize(ResultListModel::NameColumn);
    // Where the room is short the Folder column gives way first, down to a
    // few characters; then the types and the projects are cut short in the
    // middle, down to a few characters each, so that every column stays in
    // sight. Only past that do columns move out of sight to the right,
    // where the list scrolls.
    int over = name + size + time + type + project + folderMin - viewport()->width();
    const auto giveWay = [&over, &fm](int& width) {
        const int least = fm.averageCharWidth() * 10;
        const int cut = std::clamp(over, 0, std::max(0, width - least));
        width -= cut;
        over -= cut;
    };
    giveWay(type);
    giveWay(project);
    if (type > 0)
        header->resizeSection(ResultListModel::TypeColumn, type);
    if (project > 0)
        header->resizeSection(ResultListModel::ProjectColumn, project);
    // The folder takes the rest.
    header->resizeSection(
        ResultListModel::FolderColumn,
        std::max(folderMin, viewport()->width() - size - time - type - project - name));
}

void ResultListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

// The desktop's font may change while the window is open: rows and columns
// follow it, as they would at a new start.
void ResultListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitRowsToFont();
        fitColumns();
    }
}

void ResultListView::setSortable(bool on) {
    m_sortable = on;
    horizontalHeader()->setSectionsClickable(on);
}

void ResultListView::setRunGoingOn(bool on) {
    m_runEnded = !on;
    if (on) {
        m_runGoingOn = true;
        return;
    }
    // Fitted to a thousand rows again once the run's end is through, apart
    // from it: the window answers first. A run started meanwhile keeps the
    // rows in view.
    QTimer::singleShot(0, this, [this] {
        if (!m_runEnded)
            return;
        m_runGoingOn = false;
        fitColumns();
    });
}

int ResultListView::widthHint(int column) const {
    if (!m_runGoingOn)
        return sizeHintForColumn(column);
    // The rows in view, found from the scrolled offset: every row is as
    // high as the others. Asking the header where they are would have it
    // lay out a million rows after every batch.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const int first = std::max(0, verticalHeader()->offset() / rowHeight);
    const int last =
        std::min(model()->rowCount() - 1, first + viewport()->height() / rowHeight + 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, column);
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return hint;
}

void ResultListView::sortBy(int column) {
    if (!m_sortable || !m_results || m_results->hasPlaceholder())
        return;
    // The first click sorts up (names from A, sizes from the smallest),
    // another click on the same column reverses.
    const Qt::SortOrder order =
        m_results->sortColumn() == column && m_results->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    m_results->sort(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void ResultListView::showSortIndicator() {
    const bool sorted = m_results && m_results->sortColumn() != ResultListModel::kPathOrder;
    horizontalHeader()->setSortIndicatorShown(sorted);
    if (sorted)
        horizontalHeader()->setSortIndicator(m_results->sortColumn(), m_results->sortOrder());
}

QString ResultListView::text(int index) const {
    return m_results->text(index);
}

bool ResultListView::isSelected(int index) const {
    return selectionModel()->isSelected(m_results->index(index, 0));
}

int ResultListView::currentRow() const {
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() && !m_results->hasPlaceholder() ? i.row() : -1;
}

void ResultListView::setCurrentRow(int index, bool select) {
    if (index < 0 || index >= m_results->count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex i = m_results->index(index, 0);
    selectionModel()->setCurrentIndex(i, select ? QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows
                                                : QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

std::vector<int> ResultListView::selectedRows() const {
    std::vector<int> rows;
    if (m_results->hasPlaceholder())
        return rows;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace Varnolt
