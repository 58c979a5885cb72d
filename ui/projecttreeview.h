// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list grouped by project, as the window shows it in place of
// the flat list (object name "ProjectTree"): each project with its total
// and a bar of its share, its entries below it. A project's row chosen
// stands for all of its entries.

#include "list/projectgroupmodel.h"

#include <QStackedWidget>
#include <QTreeView>

#include <vector>

namespace Varnolt {

class ProjectTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit ProjectTreeView(QWidget* parent = nullptr);

    // The grouped list shown; it must outlive the view.
    void setGroups(ProjectGroupModel* groups);
    ProjectGroupModel& groups() const { return *m_groups; }
    // The list's rows chosen: a project's row for all of its entries; each
    // once, in the list's order.
    std::vector<int> selectedRows() const;
    // Whether a click on a header sorts (not while a run fills the list).
    void setSortable(bool on);
    // The header shows the order the projects are in.
    void showSortIndicator();

signals:
    void selectedRowsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sortBy(int column);
    void fitColumns();

    ProjectGroupModel* m_groups = nullptr;
    bool m_sortable = true;
};

// The place the flat list and the tree share (object name "resultViews"):
// one of them shows, and a screen reader is told of that one alone.
class ResultViews : public QStackedWidget {
    Q_OBJECT
public:
    explicit ResultViews(QWidget* parent = nullptr);
};

} // namespace Varnolt
