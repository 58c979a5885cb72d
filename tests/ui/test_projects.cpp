// SPDX-License-Identifier: GPL-3.0-or-later
// A whole ~/src cleaned from the window: several types ticked in the type
// box, one list with the Type and Project columns, a project's total, an
// age cut, Delete Selected on exactly the rows chosen, and what Git spared
// a click away.

#include "list/runwording.h"
#include "spareddialog.h"
#include "support/gitrepo.h"
#include "support/modal.h"
#include "support/srctree.h"
#include "support/windowfixture.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>
#include <thread>

using namespace Varnolt;
using TestSupport::exists;
using TestSupport::MainWindowControls;
using TestSupport::ui;
using TestSupport::waitIdle;
using TestSupport::WindowFixture;

namespace {

QStringList column(const ResultListModel& m, int column) {
    QStringList out;
    for (int r = 0; r < m.count(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}

// Ticks the types in the box's open list with the keyboard, as a user
// would: Down to each, Space to tick it.
void tick(FileTypeBox* box, const std::vector<int>& types) {
    box->setFocus();
    box->showPopup();
    QAbstractItemView* list = box->view();
    for (const int type : types) {
        list->setCurrentIndex(list->model()->index(box->findData(type), 0));
        QTest::keyClick(list, Qt::Key_Space);
        ASSERT_TRUE(box->view()->isVisible()) << "the list stays open while ticking";
    }
    box->hidePopup();
    // The window takes the keys again once the list is gone.
    box->window()->activateWindow();
    QApplication::setActiveWindow(box->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
}

// The window shown at a desktop's size, and taking the keys.
void showActive(MainWindow& w) {
    w.resize(1280, 800);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST(WholeSource, SeveralTypesInOneListWithTypesAndProjects) {
    WindowFixture f;
    const auto expected = TestSupport::makeSourceTree(f.home, "start/src");
    MainWindow& w = f.create(f.home.path("start/src"));
    showActive(w);
    const MainWindowControls c = ui(w);
    // Node modules and the CMake build folders, ticked in the open list.
    c.fileMask1->setChosen({kDefaultFileType}, kDefaultFileType);
    // Only what is ticked is searched: the type shown is not taken along;
    // ticking it too adds it, and ticking it again leaves it out.
    tick(c.fileMask1, {11, 15});
    EXPECT_EQ(c.fileMask1->chosen(), (std::vector<int>{11, 15}));
    tick(c.fileMask1, {kDefaultFileType});
    EXPECT_EQ(c.fileMask1->chosen(), (std::vector<int>{kDefaultFileType, 11, 15}));
    tick(c.fileMask1, {kDefaultFileType});
    EXPECT_EQ(c.fileMask1->chosen(), (std::vector<int>{11, 15}));
    EXPECT_TRUE(c.fileMask1->choiceText().startsWith("2 types: Node modules, CMake build"));
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitIdle(w));
    const ResultListModel& m = w.session().results();
    const QStringList typeColumn = column(m, ResultListModel::TypeColumn);
    const std::set<QString> types(typeColumn.begin(), typeColumn.end());
    EXPECT_EQ(types, (std::set<QString>{"CMake build folders", "Node modules"}));
    EXPECT_EQ(m.count(), 7);

    // Every artefact type in one list: the gathering type, chosen alone.
    c.fileMask1->setChosen({kProjectArtefacts}, kProjectArtefacts);
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(size_t(m.count()), expected.size());
    for (int r = 0; r < m.count(); ++r) {
        const auto& e = expected[size_t(r)];
        EXPECT_EQ(m.path(r).toStdString(), f.home.path(e.rel) + "/");
        EXPECT_EQ(m.index(r, ResultListModel::TypeColumn).data().toString().toStdString(), e.type);
        EXPECT_EQ(m.index(r, ResultListModel::ProjectColumn).data().toString().toStdString(),
                  e.project.substr(std::string("start/src/").size()));
    }
    // The columns show in the window's room, Type and Project included.
    QHeaderView* header = c.listBox1->horizontalHeader();
    for (const int col : {ResultListModel::TypeColumn, ResultListModel::ProjectColumn})
        EXPECT_LE(header->sectionViewportPosition(col) + header->sectionSize(col),
                  c.listBox1->viewport()->width())
            << col;
    EXPECT_GT(header->sectionSize(ResultListModel::TypeColumn),
              c.listBox1->fontMetrics().horizontalAdvance("Build output of Cargo and Maven"));

    // A project's rows, sorted together by the Project column and selected,
    // show the project's total.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(ResultListModel::ProjectColumn) + 5, 5));
    QStringList projects = column(m, ResultListModel::ProjectColumn);
    const int first = int(projects.indexOf("p03")), last = int(projects.lastIndexOf("p03"));
    ASSERT_EQ(last - first, 2) << "three artefact folders in the Python project";
    c.listBox1->setCurrentRow(first, true);
    for (int r = first + 1; r <= last; ++r)
        c.listBox1->selectionModel()->select(c.listBox1->model()->index(r, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    EXPECT_EQ(c.lblSelected->text(), "Selected in p03: 3 folders with 30 files, 72.8 kB");

    // Delete Selected deletes exactly those rows, and nothing else.
    c.chkConfirm->setChecked(false);
    f.boxes.script = {QMessageBox::Yes};
    c.listBox1->setFocus();
    QTest::keyClick(c.listBox1, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(waitIdle(w));
    for (const auto& e : expected)
        EXPECT_EQ(exists(f.home.path(e.rel)), e.project != "start/src/p03") << e.rel;
    EXPECT_TRUE(exists(f.home.path("start/src/p03/pkg/mod.py")));
    EXPECT_EQ(size_t(m.count()), expected.size() - 3);
}

// Older than N days keeps the older entries only, and is kept.
TEST(WholeSource, TheAgeFieldKeepsWhatIsOlder) {
    WindowFixture f;
    const std::int64_t now = std::time(nullptr);
    const auto expected = TestSupport::makeSourceTree(f.home, "start/src", 20, now - 3600);
    MainWindow& w = f.create(f.home.path("start/src"));
    showActive(w);
    const MainWindowControls c = ui(w);
    c.fileMask1->setChosen({kProjectArtefacts}, kProjectArtefacts);
    c.spnOlderThan->setFocus();
    QTest::keyClick(c.spnOlderThan, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(c.spnOlderThan, "10");
    EXPECT_EQ(c.spnOlderThan->value(), 10);
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitIdle(w));
    size_t older = 0;
    for (const auto& e : expected)
        older += e.newest < now - std::int64_t{10} * 86400;
    EXPECT_EQ(size_t(w.session().results().count()), older);
    EXPECT_GT(older, 0u);
    EXPECT_LT(older, expected.size());
    f.destroy();
    EXPECT_NE(f.readIni().find("OlderThan=10\n"), std::string::npos);
}

// A folder CMake was configured from inside is kept, counted on the
// counters row and named in the spared box with why.
TEST(WholeSource, TheSparedBoxSaysWhyACMakeFolderWasKept) {
    WindowFixture f;
    f.home.file("start/p/CMakeLists.txt");
    f.home.file("start/p/src/main.c");
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // then CMake ran
    TestSupport::cmakeBuildFolder(f.home, "start/p/src", "start/p");
    MainWindow& w = f.create(f.home.path("start"));
    showActive(w);
    const MainWindowControls c = ui(w);
    c.fileMask1->setChosen({15}, 15);
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(w.session().results().count(), 0);
    auto* spared = w.findChild<QLabel*>("lblSpared");
    ASSERT_NE(spared, nullptr);
    EXPECT_TRUE(spared->isVisible());
    EXPECT_EQ(spared->text(), "Spared: 1 folder that may hold sources");
    QPushButton* show = w.findChild<QPushButton*>("btnSpared");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isVisible());
    QStringList rows;
    QString title;
    TestSupport::whenModalShown<QWidget>([&](QWidget* dialog) {
        auto* table = dialog ? dialog->findChild<QTreeWidget*>("sparedEntries") : nullptr;
        title = dialog ? dialog->windowTitle() : QString();
        for (int i = 0; table && i < table->topLevelItemCount(); ++i)
            rows << table->topLevelItem(i)->text(0) + " | " + table->topLevelItem(i)->text(1);
    });
    QTest::keyClick(&w, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(title, "Spared");
    EXPECT_EQ(rows, QStringList{QString::fromStdString(
                        f.home.path("start/p/src/") + " | CMake was configured here from " +
                        f.home.path("start/p") + ", but main.c was there before")});
}

// What Git spared is a click away, with the tracked file that spared it.
TEST(WholeSource, TheSparedBoxNamesTheTrackedFile) {
    WindowFixture f;
    f.home.file("start/app/package.json");
    f.home.file("start/app/node_modules/patched/index.js");
    f.home.file("start/app/node_modules/other/index.js");
    f.home.file("start/app/target/x.o");
    f.home.file("start/app/Cargo.toml");
    TestSupport::GitRepo repo(f.home.path("start/app"));
    repo.track({"package.json", "Cargo.toml", "node_modules/patched/index.js"});
    repo.commit();
    MainWindow& w = f.create(f.home.path("start"));
    showActive(w);
    const MainWindowControls c = ui(w);
    c.fileMask1->setChosen({kProjectArtefacts}, kProjectArtefacts);
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(w.session().results().count(), 1);
    QPushButton* show = w.findChild<QPushButton*>("btnSpared");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isVisible());
    QStringList rows;
    TestSupport::whenModalShown<QWidget>([&](QWidget* dialog) {
        auto* table = dialog ? dialog->findChild<QTreeWidget*>("sparedEntries") : nullptr;
        for (int i = 0; table && i < table->topLevelItemCount(); ++i)
            rows << table->topLevelItem(i)->text(0) + " | " + table->topLevelItem(i)->text(1);
    });
    QTest::keyClick(&w, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(rows, QStringList{QString::fromStdString(f.home.path("start/app/node_modules/") +
                                                       " | Git tracks " +
                                                       f.home.path("start/app/node_modules/"
                                                                   "patched/index.js"))});
}
