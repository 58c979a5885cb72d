// SPDX-License-Identifier: GPL-3.0-or-later
#include "projecttreeview.h"

#include "accessibility.h"
#include "sizebardelegate.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>

#include <algorithm>

namespace Varnolt {

ResultViews::ResultViews(QWidget* parent) : QStackedWidget(parent) {
    announceShownChildrenOnly(staticMetaObject, QAccessible::Pane);
}

ProjectTreeView::ProjectTreeView(QWidget* parent) : QTreeView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every row as high as the others: a project of a million entries
    // opens without measuring them.
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideMiddle);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setAllColumnsShowFocus(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegateForColumn(ResultListModel::SizeColumn,
                             new SizeBarDelegate(ProjectGroupModel::kShareRole, this));
    QHeaderView* header = this->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { sortBy(column); });
}

void ProjectTreeView::setGroups(ProjectGroupModel* groups) {
    m_groups = groups;
    setModel(groups);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectedRowsChanged(); });
    connect(groups, &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        emit selectedRowsChanged();
    });
    // A project's total changes as its entries come: the line under the
    // list follows.
    connect(groups, &QAbstractItemModel::dataChanged, this, [this] {
        if (selectionModel()->hasSelection())
            emit selectedRowsChanged();
    });
    fitColumns();
    showSortIndicator();
}

void ProjectTreeView::fitColumns() {
    if (!m_groups)
        return;
    // Grouped by project, the Project column says nothing more; the Type
    // column shows where the flat list shows it.
    setColumnHidden(ResultListModel::ProjectColumn, true);
    const ResultListModel* list = m_groups->sourceModel();
    setColumnHidden(ResultListModel::TypeColumn, !list || list->typeNames().size() < 2);
    const QFontMetrics fm = fontMetrics();
    // Room for the longest size with its bar, and for a project's total.
    const int size = fm.horizontalAdvance(QStringLiteral("9,999.9 MB")) + 32;
    QHeaderView* header = this->header();
    header->resizeSection(ResultListModel::SizeColumn, size);
    header->resizeSection(
        ResultListModel::ModifiedColumn,
        fm.horizontalAdvance(QLocale().toString(QDateTime(QDate(2026, 12, 31), QTime(23, 59)),
                                                QLocale::ShortFormat)) +
            24);
    const int room = std::max(200, viewport()->width() - size -
                                       header->sectionSize(ResultListModel::ModifiedColumn));
    header->resizeSection(ResultListModel::NameColumn, room * 2 / 5);
    header->resizeSection(ResultListModel::FolderColumn, room - room * 2 / 5);
}

void ProjectTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    fitColumns();
}

void ProjectTreeView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

void ProjectTreeView::setSortable(bool on) {
    m_sortable = on;
    header()->setSectionsClickable(on);
}

void ProjectTreeView::showSortIndicator() {
    if (!m_groups)
        return;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(m_groups->sortColumn(), m_groups->sortOrder());
}

void ProjectTreeView::sortBy(int column) {
    if (!m_sortable || !m_groups)
        return;
    // As the flat list: the first click sorts up, another click on the
    // same column reverses.
    const Qt::SortOrder order =
        m_groups->sortColumn() == column && m_groups->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    m_groups->sort(column, order);
    showSortIndicator();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

std::vector<int> ProjectTreeView::selectedRows() const {
    if (!m_groups)
        return {};
    // Range by range: a project of a million entries selected is one range.
    QModelIndexList chosen;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            chosen << m_groups->index(row, 0, r.parent());
    return m_groups->listRows(chosen);
}

} // namespace Varnolt
