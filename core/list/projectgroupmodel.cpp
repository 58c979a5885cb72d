// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/projectgroupmodel.h"

#include "displayname.h"
#include "list/runwording.h"

#include <algorithm>
#include <numeric>

namespace Varnolt {

namespace {
// Swapping with an empty vector gives its memory back, which clear() would keep as capacity.
template <typename V> void release(V& v) {
    V().swap(v);
}
} // namespace

ProjectGroupModel::ProjectGroupModel(QObject* parent) : QAbstractItemModel(parent) {}

// The whole change is one reset. The old list's connections go first, so its signals no longer
// reach this model, and the groups are rebuilt before endResetModel, so views ask for rows only
// once they match the new list.
void ProjectGroupModel::setSourceModel(ResultListModel* list) {
    beginResetModel();
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_list = list;
    if (list) {
        // Kept so that the next call can disconnect exactly these and nothing else this model
        // listens to.
        m_connections = {
            connect(list, &QAbstractItemModel::modelAboutToBeReset, this,
                    &ProjectGroupModel::sourceAboutToBeReset),
            connect(list, &QAbstractItemModel::modelReset, this, &ProjectGroupModel::sourceReset),
            connect(list, &QAbstractItemModel::rowsInserted, this,
                    &ProjectGroupModel::sourceRowsInserted),
            connect(list, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &ProjectGroupModel::sourceLayoutAboutToBeChanged),
            connect(list, &QAbstractItemModel::layoutChanged, this,
                    &ProjectGroupModel::sourceLayoutChanged),
            connect(list, &QAbstractItemModel::dataChanged, this,
                    &ProjectGroupModel::sourceDataChanged),
            // The list takes rows out only by a reset; any other removal is
            // followed as one.
            connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    &ProjectGroupModel::sourceAboutToBeReset),
            connect(list, &QAbstractItemModel::rowsRemoved, this, &ProjectGroupModel::sourceReset),
        };
    }
    // With nullptr, regroup sees no entries and frees its vectors, leaving an empty tree.
    regroup();
    endResetModel();
}

// Number 0 and a missing list share one text. Any other number is named by the list, which gives
// an empty text for a number it does not hold.
QString ProjectGroupModel::projectName(std::uint32_t project) const {
    if (project == 0 || !m_list)
        return tr("(no project)");
    return m_list->projectText(project);
}

QString ProjectGroupModel::groupText(const Group& group) const {
    return projectName(group.project);
}

// Expects m_list set and row below its count. The position is taken before the push, so a group
// holding 3 rows gives the new row position 3; group.rows[position] and m_positionOfRow[row] thus
// point at each other. A project not yet grouped gets a new group at the end, with
// m_groupOfProject grown with -1 up to its number.
void ProjectGroupModel::add(int row) {
    const ListDetail::Entry& e = m_list->entries()[static_cast<size_t>(row)];
    if (e.project >= m_groupOfProject.size())
        m_groupOfProject.resize(e.project + 1, -1);
    int& at = m_groupOfProject[e.project];
    if (at < 0) {
        at = static_cast<int>(m_groups.size());
        m_groups.emplace_back();
        m_groups.back().project = e.project;
    }
    Group& group = m_groups[static_cast<size_t>(at)];
    if (static_cast<size_t>(row) >= m_positionOfRow.size())
        m_positionOfRow.resize(static_cast<size_t>(row) + 1);
    m_positionOfRow[static_cast<size_t>(row)] = static_cast<int>(group.rows.size());
    group.rows.push_back(row);
    // Counted as the list counts its own total.
    ListDetail::count(group.tally, e, m_list->storeData());
    group.newest = std::max(group.newest, ListDetail::modifiedOf(e));
}

// Builds from scratch each time. m_listed then says how many of the list's rows are grouped, which
// sourceRowsInserted checks new rows against. An empty or missing list frees the vectors instead
// of only clearing them.
void ProjectGroupModel::regroup() {
    m_groups.clear();
    m_groupOfProject.clear();
    m_listed = m_list ? m_list->count() : 0;
    if (m_listed == 0) {
        release(m_groups);
        release(m_positionOfRow);
        return;
    }
    // Every list row gets a slot, which add overwrites with its position.
    m_positionOfRow.assign(static_cast<size_t>(m_listed), 0);
    // Each project's number of entries first, so that its rows are filled
    // in without growing thousands of vectors over and over; then one pass
    // in which each project's rows come out in the list's order.
    std::vector<size_t> counts;
    for (const ListDetail::Entry& e : m_list->entries()) {
        const std::uint32_t project = e.project;
        if (project >= counts.size())
            counts.resize(project + 1, 0);
        ++counts[project];
    }
    // Groups are made in ascending project number with their exact capacity. Entries of projects
    // 0, 2, 2 give counts {1, 0, 2} and two groups, for 0 and 2, reserving 1 and 2 rows; add then
    // finds every group already made.
    for (std::uint32_t project = 0; project < counts.size(); ++project) {
        if (counts[project] == 0)
            continue;
        if (project >= m_groupOfProject.size())
            m_groupOfProject.resize(project + 1, -1);
        m_groupOfProject[project] = static_cast<int>(m_groups.size());
        m_groups.emplace_back();
        m_groups.back().project = project;
        m_groups.back().rows.reserve(counts[project]);
    }
    for (int row = 0; row < m_listed; ++row)
        add(row);
    // Grouping leaves the groups in project-number order; this puts them in the sort column's
    // order and renumbers m_groupOfProject.
    orderGroups();
}

void ProjectGroupModel::orderGroups() {
    // Positions are sorted rather than the groups, so a comparison only reads; each group is moved
    // once afterwards.
    std::vector<size_t> order(m_groups.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<QString> texts;
    const bool byText = m_sortColumn != ResultListModel::SizeColumn &&
                        m_sortColumn != ResultListModel::ModifiedColumn &&
                        m_sortColumn != ResultListModel::FolderColumn;
    // Texts are made once per group before sorting, not in every comparison. Size, Modified and
    // Folder compare numbers and need none; every other column compares texts.
    if (byText)
        for (const Group& g : m_groups)
            texts.push_back(groupText(g));
    const bool up = m_sortOrder == Qt::AscendingOrder;
    // Ties keep the order projects were found in, so any order repeats.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Group& x = m_groups[a];
        const Group& y = m_groups[b];
        int r = 0;
        // The Folder column orders projects by how many entries their tally counts.
        if (m_sortColumn == ResultListModel::SizeColumn)
            r = x.tally.bytes < y.tally.bytes ? -1 : y.tally.bytes < x.tally.bytes ? 1 : 0;
        else if (m_sortColumn == ResultListModel::ModifiedColumn)
            r = x.newest < y.newest ? -1 : y.newest < x.newest ? 1 : 0;
        else if (m_sortColumn == ResultListModel::FolderColumn)
            r = x.tally.entries() < y.tally.entries()   ? -1
                : y.tally.entries() < x.tally.entries() ? 1
                                                        : 0;
        else
            r = QString::localeAwareCompare(texts[a], texts[b]);
        // Descending order flips only the column's result. Equal totals still go by ascending
        // project number in either direction, which keeps the comparison a strict order.
        if (r != 0)
            return up ? r < 0 : r > 0;
        return x.project < y.project;
    });
    std::vector<Group> ordered;
    ordered.reserve(m_groups.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Each project's slot now points at its group's new position; projects without a group
        // keep -1.
        m_groupOfProject[m_groups[order[i]].project] = static_cast<int>(i);
        ordered.push_back(std::move(m_groups[order[i]]));
    }
    m_groups.swap(ordered);
}

// A top-level index carries internal id 0. An entry's index carries its group's position plus 1,
// so the third entry of group 4 is createIndex(2, column, 5). Rows or columns out of range, and
// parents that are entries, give an invalid index.
QModelIndex ProjectGroupModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ResultListModel::ColumnCount)
        return {};
    if (!parent.isValid())
        return static_cast<size_t>(row) < m_groups.size() ? createIndex(row, column, quintptr(0))
                                                          : QModelIndex();
    if (parent.internalId() != 0 || static_cast<size_t>(parent.row()) >= m_groups.size())
        return {};
    const Group& group = m_groups[static_cast<size_t>(parent.row())];
    if (static_cast<size_t>(row) >= group.rows.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ProjectGroupModel::childIndex(size_t group, int position, int column) const {
    return createIndex(position, column, quintptr(group) + 1);
}

// The id alone names the parent: an entry with id 5 has project row 4, column 0.
QModelIndex ProjectGroupModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

// Only a project's first column has children; entry rows and other columns have none.
int ProjectGroupModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(m_groups.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return static_cast<int>(m_groups[static_cast<size_t>(parent.row())].rows.size());
}

int ProjectGroupModel::columnCount(const QModelIndex&) const {
    return ResultListModel::ColumnCount;
}

// A project index names its group by its row, an entry's index by its id minus 1. Positions past
// the groups give nullptr.
const ProjectGroupModel::Group* ProjectGroupModel::groupOf(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    const size_t at = index.internalId() == 0 ? static_cast<size_t>(index.row())
                                              : static_cast<size_t>(index.internalId() - 1);
    return at < m_groups.size() ? &m_groups[at] : nullptr;
}

bool ProjectGroupModel::isProject(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == 0;
}

// rows.at throws std::out_of_range for a position past the group's rows, instead of reading beyond
// them.
int ProjectGroupModel::listRow(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0)
        return -1;
    const Group* group = groupOf(index);
    return group ? group->rows.at(static_cast<size_t>(index.row())) : -1;
}

// Indexes of another model are skipped. A project row adds all of its rows, so a selected project
// and one of its entries name that entry twice. Sort and unique then leave each row once,
// ascending: rows {4, 9} plus child row 9 give {4, 9}.
std::vector<int> ProjectGroupModel::listRows(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const QModelIndex& i : indexes) {
        if (i.model() != this)
            continue;
        if (isProject(i)) {
            if (const Group* group = groupOf(i))
                rows.insert(rows.end(), group->rows.begin(), group->rows.end());
        } else if (const int row = listRow(i); row >= 0) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// A project never seen lies past m_groupOfProject or holds -1 there; both give an invalid index.
QModelIndex ProjectGroupModel::projectIndex(std::uint32_t project) const {
    if (project >= m_groupOfProject.size() || m_groupOfProject[project] < 0)
        return {};
    return index(m_groupOfProject[project], 0);
}

// A static empty tally lets the result stay a reference for entry indexes, invalid ones and
// projects no longer grouped.
const ListTally& ProjectGroupModel::tally(const QModelIndex& project) const {
    static const ListTally none;
    const Group* group = isProject(project) ? groupOf(project) : nullptr;
    return group ? group->tally : none;
}

// Entry rows hand every role but kShareRole to the list's own index at the same row and column, so
// they show what the flat list shows.
QVariant ProjectGroupModel::data(const QModelIndex& index, int role) const {
    const Group* group = groupOf(index);
    if (!group || !m_list)
        return {};
    if (!isProject(index)) {
        const int row = group->rows.at(static_cast<size_t>(index.row()));
        // An entry's share is of its own project: 200 bytes in a project of 800 gives 0.25. A
        // project of no bytes gives 0 rather than a division by zero.
        if (role == kShareRole)
            return group->tally.bytes > 0 ? double(m_list->size(row)) / double(group->tally.bytes)
                                          : 0.0;
        return m_list->index(row, index.column()).data(role);
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ResultListModel::NameColumn:
            return groupText(*group);
        case ResultListModel::FolderColumn:
            return tallyText(group->tally);
        case ResultListModel::SizeColumn:
            return dataSizeText(group->tally.bytes);
        default:
            return {};
        }
    // Names a project by its full path, taken through its first entry (all of a group's rows share
    // one project), where the row shows it relative to the folder searched. The entries outside
    // any project show their row text.
    case Qt::ToolTipRole: {
        const QString where =
            group->project == 0
                ? groupText(*group)
                : displayName(m_list->project(group->rows.empty() ? 0 : group->rows[0]));
        return where + QLatin1Char('\n') + tallyText(group->tally);
    }
    case Qt::AccessibleTextRole:
        // A screen reader says the project with its total.
        return tr("%1: %2", "project p03: 3 folders with 30 files, 72.8 kB")
            .arg(groupText(*group), tallyText(group->tally));
    case Qt::TextAlignmentRole:
        if (index.column() == ResultListModel::SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    // A project's share is of the whole list's bytes, 0 when the list holds none.
    case kShareRole: {
        const std::int64_t total = m_list->tally().bytes;
        return total > 0 ? double(group->tally.bytes) / double(total) : 0.0;
    }
    default:
        return {};
    }
}

// Only the Name header is this model's own, since that column heads both project and entry rows.
// Every other section, role and orientation is the list's.
QVariant ProjectGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
        section == ResultListModel::NameColumn)
        return tr("Project / Name");
    return m_list ? m_list->headerData(section, orientation, role) : QVariant();
}

// The column and order are stored even when nothing is listed, so the next regroup uses them.
void ProjectGroupModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ResultListModel::ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // Projects are not ordered here. The list's layout signals reach sourceLayoutChanged, whose
    // regroup orders them by the column just stored.
    if (!m_list || m_groups.empty())
        return;
    // The list sorts its entries by its own rules; the projects follow
    // when it says its rows moved.
    m_list->sort(column, order);
}

// Paired with sourceReset. The list's row removals are routed here too, so every removal becomes
// one reset of the tree.
void ProjectGroupModel::sourceAboutToBeReset() {
    beginResetModel();
}

void ProjectGroupModel::sourceReset() {
    regroup();
    endResetModel();
}

// Rows under a parent are ignored. Only rows appended right after those already grouped are
// followed one by one: with 100 grouped, rows 100 to 104 of a 105-row list are. Any other
// insertion regroups the whole tree.
void ProjectGroupModel::sourceRowsInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid())
        return;
    // The list adds its new entries after its last; anything else is
    // grouped anew.
    if (first != m_listed || m_list->count() != last + 1) {
        beginResetModel();
        regroup();
        endResetModel();
        return;
    }
    // New projects first, as rows at the end; then each project's new
    // entries after its last.
    std::vector<std::vector<int>> added(m_groups.size());
    std::vector<std::uint32_t> newProjects;
    for (int row = first; row <= last; ++row) {
        const std::uint32_t project = m_list->projectNumber(row);
        if (project >= m_groupOfProject.size())
            m_groupOfProject.resize(project + 1, -1);
        // A project seen twice in the new rows is listed once, in the order of its first row.
        if (m_groupOfProject[project] < 0 &&
            std::find(newProjects.begin(), newProjects.end(), project) == newProjects.end())
            newProjects.push_back(project);
    }
    // Project rows are inserted before their children, so each child insertion has a parent index
    // to name. New projects sit at the end, outside the sort order, until the next regroup.
    if (!newProjects.empty()) {
        const int at = static_cast<int>(m_groups.size());
        beginInsertRows(QModelIndex(), at, at + static_cast<int>(newProjects.size()) - 1);
        for (const std::uint32_t project : newProjects) {
            m_groupOfProject[project] = static_cast<int>(m_groups.size());
            m_groups.emplace_back();
            m_groups.back().project = project;
        }
        endInsertRows();
    }
    added.resize(m_groups.size());
    for (int row = first; row <= last; ++row)
        added[static_cast<size_t>(m_groupOfProject[m_list->projectNumber(row)])].push_back(row);
    // One insertion per group, after its last row, keeps each group's rows in the list's order,
    // because the new rows follow the old.
    for (size_t g = 0; g < added.size(); ++g) {
        if (added[g].empty())
            continue;
        const int from = static_cast<int>(m_groups[g].rows.size());
        beginInsertRows(index(static_cast<int>(g), 0), from,
                        from + static_cast<int>(added[g].size()) - 1);
        for (const int row : added[g])
            add(row);
        endInsertRows();
    }
    m_listed = last + 1;
    // All project rows and columns are announced, because the list's total grew and every
    // project's share of it changed.
    if (!m_groups.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_groups.size()) - 1,
                                            ResultListModel::ColumnCount - 1));
}

void ProjectGroupModel::sourceLayoutAboutToBeChanged() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // What each index held stands for, by the list's own persistent
    // indexes: the list moves them with its rows, however they move.
    m_changingFrom = persistentIndexList();
    m_changingRows.clear();
    m_changingProjects.clear();
    // A project index is held by its number (-2 when its group is gone), an entry's index by a
    // persistent index into the list's column 0. Project indexes push an empty one, so the three
    // vectors stay aligned by position.
    for (const QModelIndex& i : m_changingFrom) {
        if (isProject(i)) {
            m_changingRows.emplace_back();
            const Group* group = groupOf(i);
            m_changingProjects.push_back(group ? std::int64_t(group->project) : -2);
        } else {
            m_changingRows.emplace_back(m_list->index(listRow(i), 0));
            m_changingProjects.push_back(-1);
        }
    }
}

void ProjectGroupModel::sourceLayoutChanged() {
    // The groups are rebuilt from the list's new order before mapping, because an entry's group
    // and position come from the rebuilt m_groupOfProject and m_positionOfRow.
    regroup();
    QModelIndexList to;
    to.reserve(m_changingFrom.size());
    for (qsizetype k = 0; k < m_changingFrom.size(); ++k) {
        const int column = m_changingFrom[k].column();
        const std::int64_t project = m_changingProjects[size_t(k)];
        // A project keeps its number across the change, so it maps to its group's new row at the
        // same column, or to nothing if it left the list.
        if (project >= 0) {
            const QModelIndex group = projectIndex(static_cast<std::uint32_t>(project));
            to << (group.isValid() ? index(group.row(), column) : QModelIndex());
            continue;
        }
        const QPersistentModelIndex& held = m_changingRows[size_t(k)];
        const int row = held.isValid() ? held.row() : -1;
        // An entry whose list row was dropped, or lies past the rows grouped, maps to an invalid
        // index.
        if (project == -2 || row < 0 || row >= m_listed) {
            to << QModelIndex();
            continue;
        }
        const int group = m_groupOfProject[m_list->projectNumber(row)];
        to << childIndex(static_cast<size_t>(group), m_positionOfRow[static_cast<size_t>(row)],
                         column);
    }
    changePersistentIndexList(m_changingFrom, to);
    m_changingFrom.clear();
    m_changingRows.clear();
    m_changingProjects.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ProjectGroupModel::sourceDataChanged(const QModelIndex& topLeft,
                                          const QModelIndex& bottomRight) {
    // Changes below the list's top level are ignored.
    if (topLeft.parent().isValid())
        return;
    // A range of list rows may be scattered over many groups, so each row is announced alone at
    // its child index; rows not yet grouped are skipped.
    for (int row = topLeft.row(); row <= bottomRight.row() && row < m_listed; ++row) {
        const int group = m_groupOfProject[m_list->projectNumber(row)];
        const int at = m_positionOfRow[static_cast<size_t>(row)];
        emit dataChanged(childIndex(static_cast<size_t>(group), at, topLeft.column()),
                         childIndex(static_cast<size_t>(group), at, bottomRight.column()));
    }
}

} // namespace Varnolt
