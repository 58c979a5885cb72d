// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list grouped by project: a tree over the list's own model, one
// row per project (the entries outside any project in one group of their
// own) with its total, its entries below it. It keeps no copy of an entry:
// each child row stands for a row of the list, and follows the list as a
// search adds entries, a sort moves them and a deletion takes them out.
//
// Projects are ordered by their totals for the column sorted by (the
// largest first unless the user asks otherwise); the entries of a project
// keep the list's order, so a sort of the tree sorts the list by the same
// rules. Grouping a million entries is one pass over the list, without a
// sort of its own.

#include "list/resultlistmodel.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace Varnolt {

class ProjectGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Beside the list's roles: a row's share of its parent's size (a
    // project's of the whole list's), from 0 to 1, as a double.
    static constexpr int kShareRole = Qt::UserRole + 1;

    explicit ProjectGroupModel(QObject* parent = nullptr);

    // The list grouped; nullptr lets it go (the tree is then empty and
    // costs nothing while the list changes).
    void setSourceModel(ResultListModel* list);
    ResultListModel* sourceModel() const { return m_list; }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Orders the projects by column and sorts the list by it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Whether index is a project's row.
    bool isProject(const QModelIndex& index) const;
    // The list's row an entry's index stands for; -1 for a project's row.
    int listRow(const QModelIndex& index) const;
    // The list's rows of the entries the indexes name, a project's row for
    // all of its entries; each once, in the list's order.
    std::vector<int> listRows(const QModelIndexList& indexes) const;
    // The index of the project numbered project (0: no project), invalid
    // when the list holds none of it.
    QModelIndex projectIndex(std::uint32_t project) const;
    // What a project's entries hold.
    const ListTally& tally(const QModelIndex& project) const;
    // A project's name as its row shows it.
    QString projectName(std::uint32_t project) const;

private:
    struct Group {
        std::uint32_t project = 0;
        ListTally tally;
        std::int64_t newest = 0;
        std::vector<int> rows; // the list's rows, in the list's order
    };

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    // The groups anew from the list, in one pass; then ordered.
    void regroup();
    // Orders m_groups by the sort column and renumbers them.
    void orderGroups();
    // Adds the list's row to its group (made at the end when new).
    void add(int row);
    QModelIndex childIndex(size_t group, int position, int column) const;
    const Group* groupOf(const QModelIndex& index) const;
    // A project's text for its row and for ordering by name.
    QString groupText(const Group& group) const;

    QPointer<ResultListModel> m_list;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<Group> m_groups;
    std::vector<int> m_groupOfProject; // by project number; -1: none
    std::vector<int> m_positionOfRow;  // each list row's place in its group
    int m_listed = 0;                  // the list's entries grouped
    int m_sortColumn = ResultListModel::SizeColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    // Across a change of the list's layout: what each of our persistent
    // indexes stood for (a list row held by the list, or a project).
    QModelIndexList m_changingFrom;
    std::vector<QPersistentModelIndex> m_changingRows;
    std::vector<std::int64_t> m_changingProjects; // -1 for an entry's index
};

} // namespace Varnolt
