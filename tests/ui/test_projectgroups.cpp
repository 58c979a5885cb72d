// SPDX-License-Identifier: GPL-3.0-or-later
// The result list grouped by project: the tree's projects and totals as a
// search adds entries, a sort moves them and a deletion takes them out;
// the grouped view in the window, Delete Selected on a project's row, and
// the choice kept across a restart.

#include "list/projectgroupmodel.h"
#include "projecttreeview.h"
#include "sizebardelegate.h"
#include "support/windowfixture.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace Varnolt;
using TestSupport::exists;
using TestSupport::ui;
using TestSupport::waitIdle;
using TestSupport::WindowFixture;

namespace {

// ---- The model ------------------------------------------------------------

// An entry a search finds: its path below /w/, its project folder below
// /w/ ("" for none) and its size.
struct Found {
    const char* path;
    const char* project;
    std::int64_t size;
};

void addFound(ResultListModel& list, const Found& e) {
    const std::string rest = e.path;
    const size_t slash = rest.rfind('/');
    FileFacts facts;
    facts.size = e.size;
    const std::uint32_t project =
        *e.project ? list.collector().projectNumber("/w/" + std::string(e.project)) : 0;
    list.collector().add(0, slash == std::string::npos ? "" : rest.substr(0, slash),
                         slash == std::string::npos ? rest : rest.substr(slash + 1), facts, 0,
                         project);
}

// What the tree shows: each project's name and size, and its entries'
// paths in order.
std::vector<std::pair<QString, std::vector<QByteArray>>> shown(const ProjectGroupModel& m) {
    std::vector<std::pair<QString, std::vector<QByteArray>>> out;
    for (int g = 0; g < m.rowCount(); ++g) {
        const QModelIndex group = m.index(g, 0);
        out.push_back({group.data().toString() + " " +
                           m.index(g, ResultListModel::SizeColumn).data().toString(),
                       {}});
        for (int r = 0; r < m.rowCount(group); ++r)
            out.back().second.push_back(m.sourceModel()->path(m.listRow(m.index(r, 0, group))));
    }
    return out;
}

// The groups as the list itself says they must be: every entry once, under
// its own project, a project's size the sum of its entries', the largest
// project first (until another order is asked for).
void expectInStep(const ProjectGroupModel& m) {
    const ResultListModel& list = *m.sourceModel();
    std::map<std::uint32_t, std::vector<int>> byProject;
    for (int row = 0; row < list.count(); ++row)
        byProject[list.projectNumber(row)].push_back(row);
    ASSERT_EQ(size_t(m.rowCount()), byProject.size());
    std::int64_t before = INT64_MAX;
    for (int g = 0; g < m.rowCount(); ++g) {
        const QModelIndex group = m.index(g, 0);
        std::vector<int> rows;
        for (int r = 0; r < m.rowCount(group); ++r)
            rows.push_back(m.listRow(m.index(r, 0, group)));
        ASSERT_FALSE(rows.empty());
        const std::uint32_t project = list.projectNumber(rows.front());
        EXPECT_EQ(rows, byProject[project]) << "in the list's order, the project's alone";
        std::int64_t bytes = 0;
        for (const int row : rows)
            bytes += list.size(row);
        EXPECT_EQ(m.tally(group).bytes, bytes);
        if (m.sortColumn() == ResultListModel::SizeColumn && m.sortOrder() == Qt::DescendingOrder) {
            EXPECT_LE(bytes, before) << "the largest project first";
        }
        before = bytes;
    }
}

// The tree follows the list through a search's batches, sorts and a
// deletion, under Qt's own tester; what an index and a chosen project
// stand for stays theirs while rows move.
TEST(ProjectGroupModel, FollowsTheListAsASearchAddsAndADeletionRemoves) {
    ResultListModel list;
    list.clear("/w/");
    ProjectGroupModel groups;
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::Fatal);
    groups.setSourceModel(&list);
    QItemSelectionModel selection(&groups);
    const std::vector<std::vector<Found>> batches = {
        // The first batch: two projects and an entry outside any.
        {{"p1/b.bak", "p1", 100}, {"p2/x.bak", "p2", 4000}, {"loose.bak", "", 50}},
        // Before and after existing entries, a new project, more outside.
        {{"p1/a.bak", "p1", 10}, {"p1/c.bak", "p1", 7000}, {"p3/m.bak", "p3", 1}, {"a.bak", "", 2}},
        // A batch that changes the projects' order by size.
        {{"p3/n.bak", "p3", 20000}, {"p2/y.bak", "p2", 5}},
    };
    QPersistentModelIndex b, p2;
    for (size_t i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        for (const Found& e : batches[i])
            addFound(list, e);
        list.flush();
        expectInStep(groups);
        if (i == 0) {
            // p1's b.bak, and p2's row chosen.
            const QModelIndex p1 = groups.projectIndex(1); // numbered as first found
            b = groups.index(0, 0, p1);
            ASSERT_EQ(list.path(groups.listRow(b)), "/w/p1/b.bak");
            p2 = groups.index(0, 0);
            ASSERT_EQ(p2.data().toString(), "p2");
            selection.select(p2, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        EXPECT_EQ(list.path(groups.listRow(b)), "/w/p1/b.bak") << "the index kept its entry";
        EXPECT_EQ(p2.data().toString(), "p2");
        const auto chosen = groups.listRows(selection.selectedRows());
        std::set<QByteArray> paths;
        for (const int row : chosen)
            paths.insert(list.path(row));
        EXPECT_EQ(paths, (i < 2 ? std::set<QByteArray>{"/w/p2/x.bak"}
                                : std::set<QByteArray>{"/w/p2/x.bak", "/w/p2/y.bak"}))
            << "a project's row stands for all of its entries";
    }
    EXPECT_EQ(shown(groups), (std::vector<std::pair<QString, std::vector<QByteArray>>>{
                                 {"p3 20.0 kB", {"/w/p3/m.bak", "/w/p3/n.bak"}},
                                 {"p1 7.1 kB", {"/w/p1/a.bak", "/w/p1/b.bak", "/w/p1/c.bak"}},
                                 {"p2 4.0 kB", {"/w/p2/x.bak", "/w/p2/y.bak"}},
                                 {"(no project) 52 bytes", {"/w/a.bak", "/w/loose.bak"}}}));

    // Sorted by a column: the projects by their totals, the entries as the
    // list sorts them.
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList projects;
        std::vector<QByteArray> p1;
    } sorts[] = {
        {ResultListModel::SizeColumn,
         Qt::AscendingOrder,
         {"(no project)", "p2", "p1", "p3"},
         {"/w/p1/a.bak", "/w/p1/b.bak", "/w/p1/c.bak"}},
        {ResultListModel::SizeColumn,
         Qt::DescendingOrder,
         {"p3", "p1", "p2", "(no project)"},
         {"/w/p1/c.bak", "/w/p1/b.bak", "/w/p1/a.bak"}},
        {ResultListModel::NameColumn,
         Qt::AscendingOrder,
         {"(no project)", "p1", "p2", "p3"},
         {"/w/p1/a.bak", "/w/p1/b.bak", "/w/p1/c.bak"}},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.column);
        groups.sort(s.column, s.order);
        QStringList projects;
        std::vector<QByteArray> p1;
        for (int g = 0; g < groups.rowCount(); ++g) {
            projects << groups.index(g, 0).data().toString();
            if (projects.back() == "p1")
                for (int r = 0; r < groups.rowCount(groups.index(g, 0)); ++r)
                    p1.push_back(list.path(groups.listRow(groups.index(r, 0, groups.index(g, 0)))));
        }
        EXPECT_EQ(projects, s.projects);
        EXPECT_EQ(p1, s.p1);
        EXPECT_EQ(list.path(groups.listRow(b)), "/w/p1/b.bak");
    }

    // A deletion takes p3's entries and one of p1's out of the list.
    std::vector<bool> remove(size_t(list.count()), false);
    for (int row = 0; row < list.count(); ++row)
        remove[size_t(row)] = list.path(row).startsWith("/w/p3/") || list.path(row) == "/w/a.bak";
    list.removeFlagged(remove);
    expectInStep(groups);
    EXPECT_EQ(groups.rowCount(), 3);
    EXPECT_FALSE(groups.projectIndex(3).isValid()) << "a project without entries goes";

    // A new list empties the tree; a list let go of leaves it empty.
    list.clear("/w/");
    EXPECT_EQ(groups.rowCount(), 0);
    addFound(list, {"p9/z.bak", "p9", 3});
    list.flush();
    expectInStep(groups);
    groups.setSourceModel(nullptr);
    EXPECT_EQ(groups.rowCount(), 0);
}

// A project's row tells its share of the list, an entry its share of its
// project; a screen reader hears the project with its total.
TEST(ProjectGroupModel, SharesAndWhatAScreenReaderHears) {
    ResultListModel list;
    list.clear("/w/");
    for (const Found& e : {Found{"p1/a.bak", "p1", 300}, Found{"p1/b.bak", "p1", 100},
                           Found{"c.bak", "", 0}, Found{"p2/d.bak", "p2", 0}})
        addFound(list, e);
    list.flush();
    ProjectGroupModel groups;
    groups.setSourceModel(&list);
    const QModelIndex p1 = groups.projectIndex(1);
    ASSERT_TRUE(p1.isValid());
    EXPECT_DOUBLE_EQ(p1.data(ProjectGroupModel::kShareRole).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(groups.index(0, 0, p1).data(ProjectGroupModel::kShareRole).toDouble(), 0.75);
    // Nothing to share among: no bar, never a division by zero.
    const QModelIndex p2 = groups.projectIndex(2);
    EXPECT_DOUBLE_EQ(groups.index(0, 0, p2).data(ProjectGroupModel::kShareRole).toDouble(), 0.0);
    EXPECT_EQ(p1.data(Qt::AccessibleTextRole).toString(), "p1: 2 files, 400 bytes");
    EXPECT_EQ(groups.projectIndex(0).data(Qt::AccessibleTextRole).toString(),
              "(no project): 1 file, 0 bytes");
    EXPECT_EQ(groups.index(p1.row(), ResultListModel::FolderColumn).data().toString(),
              "2 files, 400 bytes");
}

// ---- The size bars ----------------------------------------------------------

// A bar is as long as the share it shows, never past its cell, and none
// for nothing; any share at all shows.
TEST(SizeBars, AsLongAsTheShare) {
    const QRect cell(10, 0, 102, 20); // 100 pixels of room inside
    const struct {
        double share;
        int width; // 0: no bar
    } cases[] = {{0.0, 0},
                 {0.5, 50},
                 {1.0, 100},
                 {2.0, 100},
                 {-1.0, 0},
                 {1e-9, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        const QRect bar = SizeBarDelegate::barRect(cell, c.share);
        EXPECT_EQ(bar.isEmpty() ? 0 : bar.width(), c.width);
        EXPECT_TRUE(bar.isEmpty() || cell.contains(bar));
    }
}

double luminance(QColor c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Drawn in a light and a dark palette, the bar shows against the row and
// the size's text stays as readable on it as body text must be.
TEST(SizeBars, ShowAndKeepTheSizeReadableInLightAndDarkPalettes) {
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    const struct {
        const char* name;
        QPalette palette;
    } cases[] = {{"light", QApplication::style()->standardPalette()}, {"dark", dark}};
    ResultListModel list;
    list.clear("/w/");
    for (const Found& e : {Found{"p1/a.bak", "p1", 900}, Found{"p2/b.bak", "p2", 100}})
        addFound(list, e);
    list.flush();
    ProjectGroupModel groups;
    groups.setSourceModel(&list);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectTreeView tree;
        tree.setPalette(c.palette);
        tree.setGroups(&groups);
        tree.resize(700, 200);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        const QImage image = tree.viewport()->grab().toImage();
        const QRect big = tree.visualRect(groups.index(0, ResultListModel::SizeColumn));
        const QRect small = tree.visualRect(groups.index(1, ResultListModel::SizeColumn));
        ASSERT_EQ(groups.index(0, 0).data().toString(), "p1");
        // Left in the cell, where the right-aligned size has no text: p1's
        // bar (90% of the list) is there, p2's (10%) ends before the middle.
        // The image has the screen's pixels: twice the view's at a scale
        // factor of 2.
        const double scale = image.devicePixelRatio();
        const auto at = [&](int x, int y) {
            return image.pixelColor(int(x * scale), int(y * scale));
        };
        const QColor base = c.palette.color(QPalette::Base);
        const QColor onBar = at(big.left() + 4, big.center().y());
        const QColor past = at(small.center().x() - 10, small.center().y());
        EXPECT_NE(onBar.rgb(), base.rgb()) << "a bar shows";
        EXPECT_EQ(past.rgb(), base.rgb()) << "a bar ends at its share";
        EXPECT_GE(contrast(c.palette.color(QPalette::Text), onBar), 4.5)
            << "the size is readable on its bar";
    }
}

// ---- The window -----------------------------------------------------------

constexpr int kBak = 3; // "DOS backup files (*.bak)"

// Two projects and a file outside any, with sizes that order them.
void makeProjects(WindowFixture& f) {
    f.home.file("start/small/package.json");
    f.home.file("start/small/a.bak", std::string(100, 'x'));
    f.home.file("start/big/Cargo.toml");
    f.home.file("start/big/x.bak", std::string(3000, 'x'));
    f.home.file("start/big/sub/y.bak", std::string(1000, 'x'));
    f.home.file("start/loose.bak", std::string(500, 'x'));
}

ProjectTreeView* treeOf(MainWindow& w) {
    auto* tree = w.findChild<ProjectTreeView*>("ProjectTree");
    if (!tree)
        throw std::runtime_error("no project tree");
    return tree;
}

QAction* groupAction(MainWindow& w) {
    auto* action = w.findChild<QAction*>("mnuGroupByProject");
    if (!action)
        throw std::runtime_error("no Group by Project");
    return action;
}

void buildBackups(MainWindow& w) {
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
}

// The choice is a checkable command of a menu of its own, each with its
// Alt-key letter; grouped, the tree shows each project's total, the
// largest first, and the flat list is back at a second choice.
TEST(GroupedView, ShowsEachProjectsTotalLargestFirst) {
    WindowFixture f;
    makeProjects(f);
    MainWindow& w = f.create();
    w.show();
    ProjectTreeView* tree = treeOf(w);
    QAbstractItemModelTester tester(tree->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAction* group = groupAction(w);
    EXPECT_TRUE(group->isCheckable());
    EXPECT_FALSE(group->isChecked()) << "the flat list by default";
    EXPECT_EQ(group->text(), "&Group by Project");
    auto* view = w.findChild<QMenu*>("V1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), "&View");
    EXPECT_TRUE(view->actions().contains(group));
    EXPECT_TRUE(w.menuBar()->actions().contains(view->menuAction()));
    EXPECT_TRUE(ui(w).listBox1->isVisible());
    EXPECT_FALSE(tree->isVisible());

    buildBackups(w);
    ASSERT_EQ(ui(w).listBox1->count(), 4);
    group->trigger();
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(ui(w).listBox1->isVisible());
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_EQ(tree->accessibleName(), "Results by project");
    QAbstractItemModel* m = tree->model();
    QStringList rows;
    for (int g = 0; g < m->rowCount(); ++g)
        rows << m->index(g, ResultListModel::NameColumn).data().toString() + " | " +
                    m->index(g, ResultListModel::FolderColumn).data().toString() + " | " +
                    m->index(g, ResultListModel::SizeColumn).data().toString() + " | " +
                    m->index(g, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(rows, (QStringList{"big | 2 files, 4.0 kB | 4.0 kB | big: 2 files, 4.0 kB",
                                 "(no project) | 1 file, 500 bytes | 500 bytes | (no project): 1 "
                                 "file, 500 bytes",
                                 "small | 1 file, 100 bytes | 100 bytes | small: 1 file, 100 "
                                 "bytes"}));
    EXPECT_TRUE(tree->header()->isSortIndicatorShown());
    EXPECT_EQ(tree->header()->sortIndicatorSection(), ResultListModel::SizeColumn);
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A click on the Size header turns the order round.
    QHeaderView* header = tree->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ResultListModel::SizeColumn) + 5, 5));
    EXPECT_EQ(m->index(0, 0).data().toString(), "small");
    // Alt+U takes the focus to the tree it shows.
    QTest::keyClick(&w, Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(tree->hasFocus());

    group->trigger();
    EXPECT_TRUE(ui(w).listBox1->isVisible());
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(ui(w).listBox1->hasFocus()) << "the focus goes with the view";
    EXPECT_EQ(m->rowCount(), 0) << "grouped only while shown";
}

// A project's row chosen and Delete Selected: exactly its entries go, with
// Delete All's questions, to the trash or for good; the others stay.
TEST(GroupedView, DeleteSelectedOnAProjectDeletesExactlyItsEntries) {
    const struct {
        const char* name;
        bool toTrash;
        bool byKey;
        QString question;
    } cases[] = {
        {"for good, by Shift+Delete", false, true,
         "Are you sure you want to delete the selected files permanently?\n2 files, 4.0 kB"},
        {"to the trash, by the File menu", true, false,
         "Are you sure you want to move the selected files to the trash?\n2 files, 4.0 kB"},
    };
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        makeProjects(f);
        MainWindow& w = f.create();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ProjectTreeView* tree = treeOf(w);
        QAbstractItemModelTester tester(tree->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        groupAction(w)->trigger();
        buildBackups(w);
        ui(w).chkConfirm->setChecked(false);
        ui(w).mnuMoveToTrash->setChecked(c.toTrash);
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.home.path("data")));
        ASSERT_EQ(tree->model()->index(0, 0).data().toString(), "big");
        tree->setFocus();
        tree->setCurrentIndex(tree->model()->index(0, 0));
        tree->selectionModel()->select(tree->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        EXPECT_EQ(ui(w).lblSelected->text(), "Selected in big: 2 files, 4.0 kB");
        f.boxes.script = {QMessageBox::Yes};
        if (c.byKey)
            QTest::keyClick(tree, Qt::Key_Delete, Qt::ShiftModifier);
        else
            w.findChild<QAction*>("deleteSelectedAction")->trigger();
        ASSERT_TRUE(waitIdle(w));
        qputenv("XDG_DATA_HOME", dataHome);
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_TRUE(f.boxes.shown[0].text.startsWith(c.question))
            << f.boxes.shown[0].text.toStdString();
        for (const char* n : {"big/x.bak", "big/sub/y.bak", "small/a.bak", "loose.bak"}) {
            const bool chosen = std::string(n).rfind("big/", 0) == 0;
            EXPECT_EQ(exists(f.home.path(std::string("start/") + n)), !chosen) << n;
        }
        EXPECT_EQ(exists(f.home.path("data/Trash/files/x.bak")), c.toTrash);
        EXPECT_TRUE(exists(f.home.path("start/big/Cargo.toml")));
        EXPECT_EQ(ui(w).listBox1->count(), 2);
        QStringList projects;
        for (int g = 0; g < tree->model()->rowCount(); ++g)
            projects << tree->model()->index(g, 0).data().toString();
        EXPECT_EQ(projects, (QStringList{"(no project)", "small"}));
    }
}

// The choice is kept in [Window] GroupByProject; a value that is not one
// the program writes shows the flat list, as a first start does.
TEST(GroupedView, TheChoiceSurvivesARestart) {
    {
        WindowFixture f;
        MainWindow& w = f.create();
        groupAction(w)->trigger();
        f.destroy();
        EXPECT_NE(f.readIni().find("GroupByProject=1\n"), std::string::npos) << f.readIni();
        MainWindow& again = f.create();
        EXPECT_TRUE(groupAction(again)->isChecked());
        EXPECT_FALSE(treeOf(again)->isHidden());
        EXPECT_TRUE(ui(again).listBox1->isHidden());
    }
    const struct {
        const char* stored;
        bool grouped;
    } cases[] = {{"1", true},    {"0", false}, {"2", false},
                 {"yes", false}, {"", false},  {"-1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WindowFixture f;
        f.writeIni(std::string("[Window]\nGroupByProject=") + c.stored + "\n");
        MainWindow& w = f.create();
        EXPECT_TRUE(f.boxes.shown.empty()) << "no box for a value read as the default";
        EXPECT_EQ(groupAction(w)->isChecked(), c.grouped);
        EXPECT_EQ(treeOf(w)->isHidden(), !c.grouped);
        f.destroy();
        EXPECT_NE(f.readIni().find(std::string("GroupByProject=") + (c.grouped ? "1" : "0")),
                  std::string::npos);
    }
}

} // namespace
