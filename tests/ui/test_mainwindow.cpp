// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdialog.h"
#include "directorywidgets.h"
#include "mainwindow.h"
#include "resultlistview.h"
#include "search/foldermodel.h"
#include "settings/settings.h"
#include "support/gitrepo.h"
#include "support/modal.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

#include "support/qtprint.h"

using namespace Varnolt;
using TestSupport::ui;
using namespace std::string_literals;
using TestSupport::WindowFixture;

namespace {
// The number of built-in entries: the user's own types come after them.
const int kBuiltIn = static_cast<int>(fileTypeCatalogue().size());

// Lists a menu as the user sees it: hidden actions are skipped and a separator becomes "-", so the
// whole layout compares as one list.
QStringList visibleActionTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The texts of a list widget's items in row order.
QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Without a settings file, checks the window as first shown: title, empty results, hidden
// commands, File menu, default ticks and start folder. It also checks that the window is resizable
// but not below its old size, and the tab order.
TEST(MainWindow, FirstStartWithoutSettings) {
    WindowFixture f;
    MainWindow& w = f.create();
    EXPECT_EQ(w.windowTitle(), "Varnolt");
    EXPECT_EQ(QApplication::applicationName(), "Varnolt");
    EXPECT_EQ(ui(w).listBox1->count(), 0);
    EXPECT_EQ(ui(w).listBox1->model()->rowCount(), 1);
    EXPECT_EQ(ui(w).listBox1->model()->index(0, 0).data().toString(), "<none>");
    EXPECT_FALSE(ui(w).listBox1->isEnabled());
    EXPECT_EQ(ui(w).labelTotDirs->text(), "0");
    EXPECT_EQ(ui(w).labelFilesFound->text(), "0");
    EXPECT_TRUE(ui(w).btnRemove->isHidden());
    EXPECT_TRUE(ui(w).btnPrint->isHidden());
    EXPECT_TRUE(ui(w).btnDeleteFile->isHidden());
    EXPECT_EQ(visibleActionTexts(ui(w).f1),
              (QStringList{"&Build List", "Move to &Trash", "Spare Files Under &Version Control",
                           "&Own File Types...", "-", "E&xit"}));
    // The first-start entry is 5, whose description the message names as editor backup files.
    EXPECT_EQ(ui(w).fileMask1->currentType(), 5)
        << "Editor backup files: what a new user meets first";
    EXPECT_TRUE(ui(w).chkIncludeSubdirs->isChecked());
    EXPECT_TRUE(ui(w).chkConfirm->isChecked());
    EXPECT_TRUE(ui(w).chkMatch->isChecked());
    EXPECT_TRUE(w.showsHints());
    EXPECT_TRUE(ui(w).mnuHints->isChecked());
    // The folder searched shows in the field and the tree; the group keeps
    // its bare caption until the folder changes.
    EXPECT_EQ(ui(w).grpSearchFrom->title(), "S&earch from:");
    EXPECT_EQ(ui(w).edtPath->text().toStdString(), f.home.path("start"));
    EXPECT_EQ(ui(w).directoryListBox1->directory(),
              QByteArray::fromStdString(f.home.path("start")));
    EXPECT_EQ(ui(w).lblAppName->text(), "Varnolt");
    EXPECT_EQ(ui(w).lblVersion->text(), "Version 2.0");
    EXPECT_EQ(w.settingsFileName(), QString::fromStdString(f.iniPath()));
    EXPECT_TRUE(f.boxes.shown.empty());

    EXPECT_GT(w.maximumSize().width(), w.minimumSize().width()) << "resizable";
    // 578 x 364 is the floor the window must not go below at its opening size.
    EXPECT_GE(w.size().width(), 578) << "at least as large as it always was";
    EXPECT_GE(w.size().height(), 364);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);

    // Tab order, hidden controls included: reading order, the groups on the
    // left and right, then the row below.
    const QList<QWidget*> order = {w.findChild<QWidget*>("edtPath"),
                                   ui(w).driveComboBox1,
                                   ui(w).directoryListBox1,
                                   ui(w).fileListBox1,
                                   ui(w).fileMask1,
                                   ui(w).btnRemove,
                                   ui(w).btnPrint,
                                   ui(w).listBox1,
                                   ui(w).chkIncludeSubdirs,
                                   ui(w).chkConfirm,
                                   ui(w).chkMatch,
                                   ui(w).btnDeleteFile,
                                   ui(w).btnBuildList};
    // Walks the focus chain from the path field and keeps only the listed widgets until it has as
    // many as listed. Widgets that are not listed are skipped, so only their relative order is
    // compared.
    QList<QWidget*> chain;
    for (QWidget* x = order.front(); chain.size() < order.size(); x = x->nextInFocusChain())
        if (order.contains(x))
            chain << x;
    EXPECT_EQ(chain, order);
}

// For each built-in entry, checks whether the Match box shows, whether Build List is enabled and
// the default, and which files of a varied folder the file list shows.
TEST(MainWindow, CatalogueDrivesFileListBuildListAndMatch) {
    WindowFixture f;
    for (const char* n : {"a.dcu",       "B.DCU",
                          "c.~pas",      "d.bak",
                          "e.txt",       ".hidden.bak",
                          "sub/f.bak",   "main.c~",
                          "a~b",         "fix.orig",
                          "fix.rej",     "m.o",
                          "n.OBJ",       "p.pyc",
                          "q.pyo",       ".hidden~",
                          ".main.c.swp", ".#lock",
                          "#x#",         ".DS_Store",
                          "Thumbs.db",   "__pycache__/z.pyc"})
        f.home.file(std::string("start/") + n);
    // A FIFO named like a backup file appears in no expected list, not even for entry 3, so only
    // regular files are shown.
    f.home.fifo("start/pipe.bak");
    MainWindow& w = f.create();

    // matchVisible and buildList are the expected states of the Match box and of Build List
    // (enabled and default) after choosing index.
    const struct {
        int index;
        bool matchVisible;
        bool buildList;
        QStringList files;
    } cases[] = {
        {0, true, true, {"a.dcu", "B.DCU", "c.~pas"}},
        {1, false, true, {"c.~pas"}},
        {2, true, true, {"a.dcu", "B.DCU"}},
        {3, false, true, {"d.bak"}},
        {4,
         false,
         false,
         {"a.dcu", "B.DCU", "c.~pas", "d.bak", "e.txt", "main.c~", "a~b", "fix.orig", "fix.rej",
          "m.o", "n.OBJ", "p.pyc", "q.pyo", "#x#", "Thumbs.db"}},
        {5, false, true, {"main.c~", "fix.orig", "fix.rej"}},
        {6, false, true, {"m.o", "n.OBJ"}},
        {7, false, true, {"p.pyc", "q.pyo"}},
        {8, false, true, {".main.c.swp", ".#lock", "#x#"}},
        {9, false, true, {".DS_Store", "Thumbs.db"}},
        {10, false, true, {}},
        {11, false, true, {}},
        {12, false, true, {}},
        {13, false, true, {}},
    };
    // Ticking once before the loop lets each case check that hiding the box did not clear the
    // tick.
    ui(w).chkMatch->setChecked(true);
    for (const auto& c : cases) {
        ui(w).fileMask1->setChosen({c.index}, c.index);
        w.applyFileType();
        EXPECT_EQ(ui(w).chkMatch->isVisibleTo(&w), c.matchVisible) << c.index;
        EXPECT_EQ(ui(w).btnBuildList->isEnabled(), c.buildList) << c.index;
        EXPECT_EQ(ui(w).mnuBuildList->isEnabled(), c.buildList) << c.index;
        EXPECT_EQ(ui(w).btnBuildList->isDefault(), c.buildList) << c.index;
        // Both lists are sorted because only which files show is asserted, not their order.
        QStringList shown = items(ui(w).fileListBox1), expected = c.files;
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected) << c.index;
        EXPECT_TRUE(ui(w).chkMatch->isChecked()) << "hiding keeps the tick";
    }
    // With no own types in the settings, the combo holds exactly the built-in catalogue.
    EXPECT_EQ(ui(w).fileMask1->count(), kBuiltIn);
    // Index 4 is found by item data, not position, since the combo's order differs from the type
    // numbers.
    EXPECT_EQ(ui(w).fileMask1->itemText(ui(w).fileMask1->findData(4)),
              "All files (*.*) - for searching only!!");
    // Today's tools come first, the old unit and backup types last.
    EXPECT_EQ(ui(w).fileMask1->itemData(0).toInt(), Varnolt::kDefaultFileType);
    EXPECT_EQ(ui(w).fileMask1->itemData(kBuiltIn - 1).toInt(), 4);
}

// A settings file's text without its [Window] section, which holds the
// window's geometry as the platform measured it; checks that it is there.
std::string withoutWindow(const std::string& ini) {
    // The [Window] section is expected to come after every other one. Cutting there leaves text
    // that does not depend on the platform's geometry. If the section is missing, a failure is
    // recorded and the whole text is returned.
    const size_t at = ini.find("\n[Window]\nGeometry=");
    EXPECT_NE(at, std::string::npos) << "the window's geometry is kept";
    return at == std::string::npos ? ini : ini.substr(0, at);
}

// The window grows with its user: every extra pixel goes to the result list
// (and the directory tree's height), and at its smallest nothing overlaps
// and nothing leaves its group.
TEST(MainWindow, TheListGrowsWithTheWindowAndNothingOverlaps) {
    // At the smallest size, each named group's visible children must lie inside the group and not
    // touch one another. From a roomy size, growing the window must give all extra width to the
    // list and the extra height to the list and the folder tree.
    WindowFixture f;
    MainWindow& w = f.create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A 1 x 1 request is raised to the window's minimum size, which the next check shows is wider
    // than 1.
    w.resize(1, 1); // as small as it can be
    QCoreApplication::processEvents();
    EXPECT_GT(w.width(), 1);
    for (const char* group : {"client", "grpSearchFrom", "grpResults", "grpBuild"}) {
        SCOPED_TRACE(group);
        auto* parent = w.findChild<QWidget*>(group);
        ASSERT_NE(parent, nullptr);
        QList<QWidget*> shown;
        // Only direct, visible, non-window children are compared; nested widgets are judged within
        // their own group.
        for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                shown << child;
        // Every pair is compared once: n children give n(n-1)/2 overlap checks.
        for (int a = 0; a < shown.size(); ++a) {
            EXPECT_TRUE(parent->rect().contains(shown[a]->geometry()))
                << shown[a]->objectName().toStdString() << " is cut off";
            for (int b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
                    << shown[a]->objectName().toStdString() << " overlaps "
                    << shown[b]->objectName().toStdString();
        }
    }
    // From a size at which every control has the room it asks for.
    w.resize(w.sizeHint().expandedTo(QSize(900, 600)));
    QCoreApplication::processEvents();
    const QSize list = ui(w).listBox1->size();
    const QSize tree = ui(w).directoryListBox1->size();
    // Adding exactly 400 x 300 lets each dimension be checked to the pixel.
    w.resize(w.size() + QSize(400, 300));
    QCoreApplication::processEvents();
    // Width goes to the list, the folders keep theirs; height goes to the
    // list and the folder tree, not to the files below it.
    EXPECT_EQ(ui(w).listBox1->width(), list.width() + 400);
    EXPECT_EQ(ui(w).directoryListBox1->width(), tree.width());
    EXPECT_EQ(ui(w).listBox1->height(), list.height() + 300);
    EXPECT_EQ(ui(w).directoryListBox1->height(), tree.height() + 300);
}

// The highlighted folder is the one searched: the arrow keys, a click or
// the start of a name typed choose it at once, and "Search from:" and the
// file list follow. Moving the highlight reads no folder again, so any
// sibling can be reached from the keyboard; Right and Left open and close.
// "Search from:" at start: bare while the folder searched is the one the
// program started in, the folder's name once the saved folder is another.
TEST(MainWindow, TheSearchCaptionAtStart) {
    // Checks the "Search from:" caption at start for each saved folder. An empty saved value
    // writes no [StartLocation], and "start/" must count as the same folder as "start".
    const struct {
        const char* name;
        const char* saved; // below the fixture's home; empty: none
        QString title;
    } cases[] = {
        {"no saved folder", "", "S&earch from:"},
        {"the saved folder is the one started in", "start", "S&earch from:"},
        {"the same folder with a slash after it", "start/", "S&earch from:"},
        {"another saved folder", "start/other", "S&earch from: /.../start/other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        f.home.dir("start/other");
        // The StartLocation section is added only when saved is non-empty.
        f.writeIni(std::string("[Options]\nUseTrash=0\n") +
                   (*c.saved ? "[StartLocation]\nDirectory=" + f.home.path(c.saved) + "\n" : ""));
        MainWindow& w = f.create();
        EXPECT_EQ(ui(w).grpSearchFrom->title(), c.title);
        // Any change of folder names it.
        const bool inOther = std::string(c.saved) == "start/other";
        ui(w).directoryListBox1->setDirectory(
            QByteArray::fromStdString(f.home.path(inOther ? "start" : "start/other")));
        EXPECT_NE(ui(w).grpSearchFrom->title(), "S&earch from:");
    }
}

// Moves the tree's highlight with arrow keys and typed prefixes. Each step checks that the folder
// searched, the highlighted row and the caption follow, and that no folder was read again.
TEST(MainWindow, TheHighlightedFolderIsTheSearchFolder) {
    WindowFixture f;
    for (const char* d : {"start/alpha", "start/beta/inner", "start/gamma", "start/zeta"})
        f.home.dir(d);
    f.home.file("start/beta/b~");
    MainWindow& w = f.create();
    w.show();
    auto* dirs = ui(w).directoryListBox1;
    const auto path = [&](const char* name) {
        return QByteArray::fromStdString(f.home.path(name));
    };
    const auto highlighted = [&] { return dirs->currentIndex().data().toString(); };
    // Any insert or removal in the tree's model would mean a folder was re-read; the count must
    // stay 0.
    int rowsChanged = 0;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(dirs->model(), signal, [&] { ++rowsChanged; });
    dirs->setFocus();
    EXPECT_EQ(highlighted(), "start");
    EXPECT_TRUE(dirs->isExpanded(dirs->currentIndex())) << "its subfolders are shown";

    struct Step {
        std::vector<Qt::Key> keys;
        QString typed;
        const char* folder;
        QString row;
    };
    // The four Ups from zeta go zeta to gamma, beta, alpha, then start. Each typed prefix picks
    // the first sibling starting with it.
    const Step steps[] = {
        {{Qt::Key_Down}, {}, "start/alpha", "alpha"},
        {{Qt::Key_Down}, {}, "start/beta", "beta"},
        {{Qt::Key_Down}, {}, "start/gamma", "gamma"},
        {{Qt::Key_Up}, {}, "start/beta", "beta"},
        {{}, "ze", "start/zeta", "zeta"},
        {{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, {}, "start", "start"},
        {{}, "be", "start/beta", "beta"},
    };
    for (const Step& s : steps) {
        for (Qt::Key k : s.keys)
            QTest::keyClick(dirs, k);
        if (!s.typed.isEmpty()) {
            // Waiting longer than the keyboard search interval makes the typed letters start a new
            // search instead of extending the one before.
            QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search
            QTest::keyClicks(dirs, s.typed);
        }
        EXPECT_EQ(dirs->directory(), path(s.folder)) << s.row.toStdString();
        EXPECT_EQ(highlighted(), s.row);
        EXPECT_TRUE(ui(w).grpSearchFrom->title().endsWith(s.row)) << s.row.toStdString();
    }
    // The last step left beta chosen, whose only file is b~.
    EXPECT_EQ(items(ui(w).fileListBox1), QStringList{"b~"}) << "beta's files";
    EXPECT_EQ(rowsChanged, 0) << "no folder was read again";
    // Right opens beta, Down goes into it, Left goes back up and closes it.
    QTest::keyClick(dirs, Qt::Key_Right);
    EXPECT_TRUE(dirs->isExpanded(dirs->currentIndex()));
    QTest::keyClick(dirs, Qt::Key_Down);
    EXPECT_EQ(dirs->directory(), path("start/beta/inner"));
    QTest::keyClick(dirs, Qt::Key_Left);
    EXPECT_EQ(dirs->directory(), path("start/beta"));
    QTest::keyClick(dirs, Qt::Key_Left);
    EXPECT_FALSE(dirs->isExpanded(dirs->currentIndex()));
    // A click on gamma's row.
    const QModelIndex gamma = dirs->model()
                                  ->match(dirs->currentIndex(), Qt::DisplayRole,
                                          QStringLiteral("gamma"), 1, Qt::MatchExactly)
                                  .value(0);
    ASSERT_TRUE(gamma.isValid());
    dirs->scrollTo(gamma);
    QCoreApplication::processEvents();
    const QRect row = dirs->visualRect(gamma);
    // The click lands a row's height to the right of the row's left edge and at its vertical
    // centre, inside the row itself.
    QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + row.height(), row.center().y()));
    EXPECT_EQ(dirs->directory(), path("start/gamma")) << dirs->directory().toStdString();
    EXPECT_TRUE(f.boxes.shown.empty());
}

// A folder made after its parent was read shows when the parent is closed
// and opened again, and a folder typed in is shown in the tree even when it
// is hidden.
TEST(MainWindow, TheTreeShowsFoldersMadeSinceAndFoldersTypedIn) {
    // A folder made after start was read must show once start is closed and opened again. A hidden
    // folder typed in must appear in the tree under its hidden parent.
    WindowFixture f;
    f.home.dir("start/old");
    f.home.dir("start/.hidden/deep");
    MainWindow& w = f.create();
    w.show();
    auto* dirs = ui(w).directoryListBox1;
    const QModelIndex start = dirs->currentIndex();
    // .hidden is left out when the tree is filled, so start shows only old.
    EXPECT_EQ(dirs->model()->rowCount(start), 1) << "hidden folders are left out";
    f.home.dir("start/new");
    dirs->setFocus();
    QTest::keyClick(dirs, Qt::Key_Left);
    QTest::keyClick(dirs, Qt::Key_Right);
    // The re-read may finish later, so the test waits for the second child to appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dirs->model()->rowCount(start) == 2; }));
    // The test requires setDirectory on the hidden folder to return false and then to highlight
    // deep under .hidden.
    ASSERT_FALSE(dirs->setDirectory(QByteArray::fromStdString(f.home.path("start/.hidden/deep"))));
    EXPECT_EQ(dirs->currentIndex().data().toString(), "deep");
    EXPECT_EQ(dirs->currentIndex().parent().data().toString(), ".hidden");
}

// A folder that went away since the tree was filled gets one box, however
// many keys chose it while the box was open.
TEST(MainWindow, AFolderThatWentAwayGetsOneBox) {
    // The folder below start is removed after the tree shows it. Down highlights it and Return
    // chooses it again while the box is open. Only one "Invalid filename" box may show, and the
    // search stays on start.
    WindowFixture f;
    f.home.dir("start/gone");
    MainWindow& w = f.create();
    w.show();
    rmdir(f.home.path("start/gone").c_str());
    // A real box lets events in while it is open.
    f.boxes.whileShown = [](const TestSupport::ShownBox&) { QCoreApplication::processEvents(); };
    auto* dirs = ui(w).directoryListBox1;
    dirs->setFocus();
    QTest::keyClick(dirs, Qt::Key_Down);
    QTest::keyClick(dirs, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(f.boxes.texts(), QStringList{"Invalid filename"});
    EXPECT_EQ(dirs->directory(), QByteArray::fromStdString(f.home.path("start")));
}

// The folder searched changes only when the user chooses one: folders that
// go away or turn into links meanwhile, a folder read again, a closed parent
// never make another folder the one searched by themselves. When the
// folder itself is gone, the nearest folder above it is the one searched.
TEST(MainWindow, TheSearchFolderChangesOnlyByAChoice) {
    // One scenario: folders made, the folder set first, a change made behind the window, what the
    // user or code does, the folder expected to be searched afterwards, and the boxes expected.
    struct Case {
        const char* name;
        std::vector<std::string> dirs;
        const char* current;
        std::function<void(TestSupport::TempTree&)> meanwhile;
        std::function<void(Varnolt::DirectoryTree*, const QModelIndex& start)> act;
        const char* expected;
        QStringList boxes;
    };
    // Builds a change that removes the given folders; a failing ASSERT inside ends only that
    // lambda.
    const auto removeDirs = [](const std::vector<std::string>& rels) {
        return [rels](TestSupport::TempTree& t) {
            for (const std::string& r : rels)
                ASSERT_EQ(rmdir(t.path(r).c_str()), 0) << r;
        };
    };
    // Builds an action that focuses the tree and presses the given keys in order.
    const auto keys = [](const std::vector<Qt::Key>& pressed) {
        return [pressed](Varnolt::DirectoryTree* dirs, const QModelIndex&) {
            dirs->setFocus();
            for (Qt::Key k : pressed)
                QTest::keyClick(dirs, k);
        };
    };
    const auto reread = [](Varnolt::DirectoryTree* dirs, const QModelIndex&) { dirs->reread(); };
    // Closing and opening start makes the tree read its children again.
    const auto reopenStart = [](Varnolt::DirectoryTree* dirs, const QModelIndex& start) {
        dirs->collapse(start);
        dirs->expand(start);
    };
    // In each case where a folder went away or was hidden by a collapse, the folder searched falls
    // back to start. Only a later key press moves it on, for instance Down to start/a.
    const Case cases[] = {
        {"a highlighted folder that went away, with a sibling after it",
         {"start/gone", "start/zeta"},
         "start",
         removeDirs({"start/gone"}),
         keys({Qt::Key_Down}),
         "start",
         {"Invalid filename"}},
        {"a folder that became a link to another place",
         {"start/x", "elsewhere/secret"},
         "start",
         [](TestSupport::TempTree& t) {
             // start/x becomes a link to elsewhere, so following it with Right would leave the
             // tree's own folders.
             ASSERT_EQ(rmdir(t.path("start/x").c_str()), 0);
             t.link("start/x", t.path("elsewhere"));
         },
         keys({Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}),
         "start",
         {"Invalid filename"}},
        {"the current folder gone when the tree is read again",
         {"start/a", "start/b", "start/c"},
         "start/b",
         removeDirs({"start/b"}),
         reread,
         "start",
         {}},
        {"the current folder and its parent gone",
         {"start/a/x", "start/b"},
         "start/a/x",
         removeDirs({"start/a/x", "start/a"}),
         reread,
         "start",
         {}},
        {"the current folder gone when its parent is opened again",
         {"start/a", "start/b"},
         "start/b",
         removeDirs({"start/b"}),
         reopenStart,
         "start",
         {}},
        {"a parent of the current folder closed: it is the one searched",
         {"start/a", "start/b/x", "start/c"},
         "start/b/x",
         [](TestSupport::TempTree&) {},
         [](Varnolt::DirectoryTree* dirs, const QModelIndex& start) { dirs->collapse(start); },
         "start",
         {}},
        {"a parent closed, then opened and Down",
         {"start/a", "start/b/x", "start/c"},
         "start/b/x",
         [](TestSupport::TempTree&) {},
         [](Varnolt::DirectoryTree* dirs, const QModelIndex& start) {
             // Collapsing start moves the highlight to it, as the case above shows; Right opens it
             // again and Down lands on its first child, a.
             dirs->collapse(start);
             dirs->setFocus();
             QTest::keyClick(dirs, Qt::Key_Right);
             QTest::keyClick(dirs, Qt::Key_Down);
         },
         "start/a",
         {}},
        {"a vanished parent read again, then Down",
         {"start/a", "start/b/x"},
         "start/b/x",
         removeDirs({"start/b/x", "start/b"}),
         [](Varnolt::DirectoryTree* dirs, const QModelIndex& start) {
             // The short wait lets the re-read of start finish before Down, so Down moves over the
             // fresh children, where a comes first.
             dirs->collapse(start);
             dirs->expand(start);
             QTest::qWait(20);
             dirs->setFocus();
             QTest::keyClick(dirs, Qt::Key_Down);
         },
         "start/a",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        for (const std::string& d : c.dirs)
            f.home.dir(d);
        MainWindow& w = f.create();
        w.show();
        auto* dirs = ui(w).directoryListBox1;
        // Chooses the case's current folder, then climbs parents from the highlight until the row
        // named "start" is found.
        ASSERT_FALSE(dirs->setDirectory(QByteArray::fromStdString(f.home.path(c.current))));
        QModelIndex start = dirs->currentIndex();
        while (start.isValid() && start.data().toString() != "start")
            start = start.parent();
        ASSERT_TRUE(start.isValid());
        // A real box lets events in while it is open.
        f.boxes.whileShown = [](const TestSupport::ShownBox&) {
            QCoreApplication::processEvents();
        };
        // The change is made after the tree is filled, so the tree still holds rows for folders
        // that no longer exist.
        c.meanwhile(f.home);
        c.act(dirs, start);
        QTest::qWait(50);
        EXPECT_EQ(dirs->directory(), QByteArray::fromStdString(f.home.path(c.expected)))
            << dirs->directory().toStdString();
        // Both the folder searched and the path stored in the highlighted row must be the expected
        // folder.
        EXPECT_EQ(dirs->model()->data(dirs->currentIndex(), Varnolt::FolderModel::PathRole),
                  QByteArray::fromStdString(f.home.path(c.expected)))
            << "the highlight is on the folder searched";
        // The caption names the folder once it changed from the one started in.
        const bool neverChanged =
            std::string(c.current) == "start" && std::string(c.expected) == "start";
        if (neverChanged)
            EXPECT_EQ(ui(w).grpSearchFrom->title(), "S&earch from:");
        else
            EXPECT_TRUE(ui(w).grpSearchFrom->title().endsWith(
                QString::fromLatin1(c.expected).section(QLatin1Char('/'), -1)));
        EXPECT_EQ(f.boxes.texts(), c.boxes);
    }
}

// A folder typed into the field, or dropped on the window, is chosen as a
// click in the tree chooses it, with the same words for one that cannot be
// entered.
TEST(MainWindow, AFolderTypedOrDroppedIsChosen) {
    // Checks that a folder typed and entered in the path field is chosen without starting a
    // search, and that a missing one gives the same box and leaves the choice alone. It also
    // checks that a folder dropped on the window is chosen and a file's drag is refused.
    WindowFixture f;
    f.home.dir("typed");
    f.home.dir("dropped");
    MainWindow& w = f.create();
    w.show();
    EXPECT_EQ(ui(w).edtPath->text(), QString::fromStdString(f.home.path("start")));
    // selectAll makes the typed text replace the field's text. The completion popup is hidden so
    // Return reaches the field and not the popup.
    const auto type = [&](const std::string& text) {
        ui(w).edtPath->setFocus();
        ui(w).edtPath->selectAll();
        QTest::keyClicks(ui(w).edtPath, QString::fromStdString(text));
        // The list of completions closes, as Escape closes it.
        if (QCompleter* c = ui(w).edtPath->completer(); c && c->popup()->isVisible())
            c->popup()->hide();
        QTest::keyClick(ui(w).edtPath, Qt::Key_Return);
    };
    type(f.home.path("typed"));
    EXPECT_EQ(ui(w).directoryListBox1->directory(),
              QByteArray::fromStdString(f.home.path("typed")));
    EXPECT_TRUE(ui(w).grpSearchFrom->title().endsWith("typed"));
    EXPECT_FALSE(w.session().isBusy()) << "Enter in the field searches nothing";
    // A folder that does not exist shows one box and leaves typed as the folder searched.
    type(f.home.path("missing"));
    EXPECT_EQ(f.boxes.texts(), QStringList{"Couldn't change to directory: " +
                                           QString::fromStdString(f.home.path("missing"))});
    EXPECT_EQ(ui(w).directoryListBox1->directory(),
              QByteArray::fromStdString(f.home.path("typed")));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.home.path("dropped")))});
    // A drag carrying a folder's URL must be accepted on entering the window.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a folder may be dropped";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    // The drop may be handled later, so the test waits for the tree to change.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return ui(w).directoryListBox1->directory() ==
               QByteArray::fromStdString(f.home.path("dropped"));
    }));
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.iniPath()))});
    QDragEnterEvent notAFolder(QPoint(10, 10), Qt::CopyAction, &file, Qt::LeftButton,
                               Qt::NoModifier);
    // A QEvent starts out accepted, so it is ignored first; isAccepted then reflects only whether
    // the window accepted the file.
    notAFolder.ignore();
    QApplication::sendEvent(&w, &notAFolder);
    EXPECT_FALSE(notAFolder.isAccepted()) << "a file is no folder";
}

// A folder typed into the field and not yet entered is the one Build List
// searches, and the one the caption names; one that cannot be entered says
// so, and nothing is searched.
TEST(MainWindow, BuildListSearchesTheFolderTheFieldShows) {
    // Typing a folder and pressing Alt+B without Enter must build the list from that folder and
    // make it the chosen folder. A missing folder must give one box and leave the previous list in
    // place.
    WindowFixture f;
    f.home.file("start/a.bak");
    f.home.file("typed/b.bak");
    // Index 3 selects the *.bak entry, so each folder yields its one .bak file.
    f.writeIni("[FileMask]\nIndex=3\n");
    MainWindow& w = f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto typeAndBuild = [&](const std::string& text) {
        ui(w).edtPath->setFocus();
        ui(w).edtPath->selectAll();
        QTest::keyClicks(ui(w).edtPath, QString::fromStdString(text));
        if (QCompleter* c = ui(w).edtPath->completer(); c && c->popup()->isVisible())
            c->popup()->hide();
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier); // Build List, no Enter in the field
        return TestSupport::waitIdle(w);
    };
    ASSERT_TRUE(typeAndBuild(f.home.path("typed")));
    ASSERT_EQ(ui(w).listBox1->count(), 1);
    EXPECT_EQ(ui(w).listBox1->path(0).toStdString(), f.home.path("typed/b.bak"));
    EXPECT_EQ(ui(w).directoryListBox1->directory(),
              QByteArray::fromStdString(f.home.path("typed")));
    EXPECT_TRUE(ui(w).grpResults->title().contains("typed"))
        << ui(w).grpResults->title().toStdString();
    EXPECT_TRUE(f.boxes.shown.empty());

    // The helper still returns true here, because no search is running after the box.
    ASSERT_TRUE(typeAndBuild(f.home.path("missing")));
    EXPECT_EQ(f.boxes.texts(), QStringList{"Couldn't change to directory: " +
                                           QString::fromStdString(f.home.path("missing"))});
    EXPECT_EQ(ui(w).listBox1->path(0).toStdString(), f.home.path("typed/b.bak"))
        << "nothing was searched";
}

// The window opens where it was left, at the size it had; a place off
// every screen (a screen that is gone) is not used.
TEST(MainWindow, TheWindowComesBackWhereItWasLeft) {
    // Checks that geometry and splitter positions written at exit come back on the next start.
    // Damaged splitter data must make the window place the lines itself. A window saved far off
    // every screen must open where some screen can show it.
    WindowFixture f;
    QRect left;
    {
        MainWindow& w = f.create();
        w.show();
        w.setGeometry(QRect(40, 50, 1000, 700));
        QCoreApplication::processEvents();
        // The geometry as the platform applied it is kept, since it may differ from what was
        // asked.
        left = w.geometry();
        // The lines between the panes moved: the folders wider, the files
        // taller.
        auto* splitter = w.findChild<QSplitter*>("splitter");
        splitter->setSizes({420, splitter->width() - 420});
        auto* folders = w.findChild<QSplitter*>("folderSplitter");
        folders->setSizes({folders->height() - 200, 200});
        QCoreApplication::processEvents();
        // Destroying the window writes the settings file the next create reads.
        f.destroy();
    }
    EXPECT_NE(f.readIni().find("\nSplitter="), std::string::npos) << f.readIni();
    {
        MainWindow& w = f.create();
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.geometry(), left);
        EXPECT_EQ(w.findChild<QSplitter*>("splitter")->sizes().value(0), 420);
        EXPECT_EQ(w.findChild<QSplitter*>("folderSplitter")->sizes().value(1), 200);
        f.destroy();
    }
    // Damaged positions: the window places the lines itself.
    {
        std::string damaged = f.readIni();
        const size_t at = damaged.find("\nSplitter=");
        // "\nSplitter=" is 10 characters long, so the junk goes right after the '=' and spoils the
        // stored value.
        damaged.insert(at + 10, "AAAA");
        f.writeIni(damaged);
        MainWindow& w = f.create();
        w.show();
        QCoreApplication::processEvents();
        // A first pane wider than 100 but narrower than the stored 420 shows the saved position
        // was not used.
        const int folders = w.findChild<QSplitter*>("splitter")->sizes().value(0);
        EXPECT_GT(folders, 100);
        EXPECT_LT(folders, 420);
        f.destroy();
    }
    // The same window saved far off every screen.
    const std::string ini = f.readIni();
    {
        MainWindow& w = f.create();
        w.show();
        w.setGeometry(QRect(40000, 30000, 1000, 700));
        QCoreApplication::processEvents();
        f.destroy();
    }
    // Left unshown on purpose: the placement chosen at creation must overlap some screen's
    // available area.
    MainWindow& w = f.create();
    bool onScreen = false;
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(w.frameGeometry());
    EXPECT_TRUE(onScreen) << w.geometry().x() << "," << w.geometry().y();
    (void)ini;
}

// Changes the entry, the Match tick and the folder, then checks the exact settings text written.
// It then checks that a new window reads each value back.
TEST(MainWindow, SettingsRoundTripAsText) {
    WindowFixture f;
    f.newUser = true;
    f.home.dir("start/deeper dir");
    {
        MainWindow& w = f.create();
        ui(w).fileMask1->setChosen({2}, 2);
        w.applyFileType();
        ui(w).chkMatch->setChecked(false);
        ui(w).directoryListBox1->setDirectory(
            QByteArray::fromStdString(f.home.path("start/deeper dir")));
        f.destroy();
    }
    // UseTrash=1 follows from newUser with no file to start from; the other options keep their
    // first-start values.
    EXPECT_EQ(withoutWindow(f.readIni()),
              "[FileMask]\nIndex=2\n\n[Options]\nSearchSubdirs=1\n"
              "ConfirmOnDelete=1\nMatchDCU=0\nShowHints=1\nUseTrash=1\nSpareTracked=1\n"
              "OlderThan=0\nExclude=\n\n"
              "[StartLocation]\nDirectory=" +
                  f.home.path("start/deeper dir") + "\n");

    MainWindow& w = f.create(f.home.root());
    EXPECT_EQ(ui(w).fileMask1->currentType(), 2);
    EXPECT_TRUE(ui(w).chkMatch->isVisibleTo(&w));
    EXPECT_FALSE(ui(w).chkMatch->isChecked());
    EXPECT_EQ(ui(w).directoryListBox1->directory(),
              QByteArray::fromStdString(f.home.path("start/deeper dir")));
    // The caption is "S&earch from: " followed by the shortened folder name the window shows.
    EXPECT_EQ(ui(w).grpSearchFrom->title(), "S&earch from: " + ui(w).lblDirInfo->text());
    EXPECT_TRUE(f.boxes.shown.empty());
}

// BuiltIn and Types are written only while they say something, a stale
// one goes, and what is written reads back as it was chosen.
TEST(MainWindow, FileTypeKeysAreWrittenOnlyWhenTheyHoldSomething) {
    // For each case, chooses entries, closes the window and looks in the settings text for keys
    // that must and must not be there. It then checks that a new window restores the same chosen
    // entries.
    const std::string own = "[FileTypes]\nType1=Mine|*.mine\nType2=Yours|*.yours\n";
    const struct {
        const char* name;
        std::string ini;
        std::vector<int> chosen;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"one built-in entry", "", {2}, {"Index=2\n"}, {"BuiltIn=", "Types="}},
        {"a stale list goes",
         "[FileMask]\nIndex=3\nBuiltIn=" + std::to_string(kBuiltIn) + "\nTypes=3,4\n",
         {5},
         {"Index=5\n"},
         {"BuiltIn=", "Types="}},
        {"several built-in entries", "", {3, 4}, {"Types=3,4\n"}, {"BuiltIn="}},
        {"an own type",
         own,
         {kBuiltIn + 1},
         {"BuiltIn=" + std::to_string(kBuiltIn) + "\n"},
         {"Types="}},
        {"a list with an own type",
         own,
         {3, kBuiltIn},
         {"BuiltIn=" + std::to_string(kBuiltIn) + "\n",
          "Types=3," + std::to_string(kBuiltIn) + "\n"},
         {}},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        if (!c.ini.empty())
            f.writeIni(c.ini);
        {
            MainWindow& w = f.create();
            // The first chosen entry is also made the current one.
            ui(w).fileMask1->setChosen(c.chosen, c.chosen.front());
            w.applyFileType();
            f.destroy();
        }
        const std::string written = f.readIni();
        for (const std::string& text : c.present)
            EXPECT_NE(written.find(text), std::string::npos) << c.name << ": " << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(written.find(text), std::string::npos) << c.name << ": " << text;
        MainWindow& w = f.create();
        std::vector<int> expected = c.chosen;
        EXPECT_EQ(ui(w).fileMask1->chosen(), expected) << c.name;
        EXPECT_TRUE(f.boxes.shown.empty()) << c.name;
    }
}

// An age past what the window offers is a bad value: said as every bad
// value is, shown as any age, and left in the file until the user sets one.
TEST(MainWindow, OlderThanPastTheRangeIsReportedAndNotWrittenBack) {
    // Checks OlderThan values as stored: 99999 is out of range, so one error box shows and 0 is
    // displayed. The bad text stays in the file unless the user sets a value. 36500 is accepted,
    // and -5 is shown and written back as 0 without a box.
    const struct {
        const char* stored;
        bool message;
        int shown;
        int set; // -1: left alone
        const char* written;
    } cases[] = {
        {"99999", true, 0, -1, "OlderThan=99999\n"},
        {"99999", true, 0, 7, "OlderThan=7\n"},
        {"36500", false, 36500, -1, "OlderThan=36500\n"},
        {"-5", false, 0, -1, "OlderThan=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " set " + std::to_string(c.set));
        WindowFixture f;
        f.writeIni(std::string("[Options]\nOlderThan=") + c.stored + "\n");
        {
            MainWindow& w = f.create();
            EXPECT_EQ(ui(w).spnOlderThan->value(), c.shown);
            if (c.message) {
                ASSERT_EQ(f.boxes.shown.size(), 1u);
                EXPECT_TRUE(f.boxes.shown[0].isError);
                EXPECT_EQ(f.boxes.shown[0].text,
                          QString::fromStdString("The setting OlderThan in " + f.iniPath() +
                                                 " is out of range; the default is used"));
            } else {
                EXPECT_TRUE(f.boxes.shown.empty());
            }
            // set is -1 where the spin box is left untouched.
            if (c.set >= 0)
                ui(w).spnOlderThan->setValue(c.set);
            f.destroy();
        }
        EXPECT_NE(f.readIni().find(c.written), std::string::npos) << f.readIni();
    }
}

// Turning hints off must be saved. After a restart, the window's event filter must swallow tooltip
// events for its controls, and turning hints on again must let them through.
TEST(MainWindow, ShowHintsOffSurvivesARestartAndSilencesTooltips) {
    WindowFixture f;
    {
        MainWindow& w = f.create();
        w.toggleHints();
        EXPECT_FALSE(ui(w).mnuHints->isChecked());
        f.destroy();
    }
    MainWindow& w = f.create();
    EXPECT_FALSE(w.showsHints());
    EXPECT_FALSE(ui(w).mnuHints->isChecked());
    w.show();
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), ui(w).btnBuildList->mapToGlobal(QPoint(2, 2)));
    // The call goes through QObject so it reaches the window's override of eventFilter; true means
    // the event was swallowed.
    EXPECT_TRUE(static_cast<QObject&>(w).eventFilter(ui(w).btnBuildList, &tip))
        << "the tooltip is swallowed";
    w.toggleHints();
    EXPECT_FALSE(static_cast<QObject&>(w).eventFilter(ui(w).btnBuildList, &tip));
}

// Each settings text is checked for the entry it selects, the subfolder tick and the error boxes
// it causes. Examples: Index=15 with BuiltIn=15 names no entry and gives entry 0. An index past a
// 16-bit range gives the default 5 with one box. Lower-case keys and "0x3" are read. Malformed or
// NUL-holding files fall back to the defaults silently.
TEST(MainWindow, ValuesFromTheSettingsFile) {
    const struct {
        std::string text;
        int index;
        bool subdirs;
        const char* outOfRange; // the key named in the one error box, if any
    } cases[] = {
        {"[FileMask]\nIndex=4\n", 4, true, nullptr},
        {"[FileMask]\nIndex=7\n", 7, true, nullptr},
        {"[FileMask]\nIndex=8\nBuiltIn=15\n", 8, true, nullptr},
        {"[FileMask]\nIndex=14\nBuiltIn=15\n", 14, true, nullptr}, // the last entry
        {"[FileMask]\nIndex=15\nBuiltIn=15\n", 0, true, nullptr},  // names no entry: the first
        {"[FileMask]\nIndex=32767\n", 0, true, nullptr},
        // Without BuiltIn the index counts the entries as they are.
        {"[FileMask]\nIndex=8\n", 8, true, nullptr},
        {"[FileMask]\nIndex=14\n", 14, true, nullptr},
        // Own types added after an older count of entries move with it.
        {"[FileMask]\nIndex=8\nBuiltIn=8\n", 0, true, nullptr}, // own type 1 is not there
        {"[FileMask]\nIndex=7\nBuiltIn=99\n", 7, true, nullptr},
        {"[FileMask]\nIndex=9\nBuiltIn=-3\n", 9, true, nullptr},
        {"[FileMask]\nIndex=-1\n", 5, true, nullptr},
        {"[FileMask]\nIndex=32768\n[Options]\nSearchSubdirs=0\n", 5, false, "Index"},
        {"[FileMask]\nIndex=-32769\n", 5, true, "Index"},
        {"[FileMask]\nIndex=40000\n[Options]\nSearchSubdirs=0\n", 5, false, "Index"},
        {"[FileMask]\nIndex=$FFFF\n", 5, true, "Index"},
        {"[filemask]\nindex=0x3\n[OPTIONS]\nsearchsubdirs=no\n", 3, true, nullptr},
        {"\x01\x02\xff\xfe[[[\n=\n[FileMask\nIndex=2\n", 5, true, nullptr},
        {"[FileMask]\nIndex=3\0\n[Options]\nSearchSubdirs=\x01\x30\n"s, 5, true, nullptr},
        {"[FileMask]\nIndex=\0\x33\n[Options]\nSearchSubdirs=0\r\r\n"s, 5, true, nullptr},
        {"\xEF\xBB\xBF[FileMask]\r\nIndex=3\r\n[Options]\r\nSearchSubdirs=0\r\n", 3, false,
         nullptr},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        f.writeIni(c.text);
        MainWindow& w = f.create();
        EXPECT_EQ(ui(w).fileMask1->currentType(), c.index) << c.text;
        EXPECT_EQ(ui(w).chkIncludeSubdirs->isChecked(), c.subdirs) << c.text;
        QStringList errors;
        // Only out-of-range values expect a box, and that box names the key and the file.
        if (c.outOfRange)
            errors << QStringLiteral("The setting %1 in %2 is out of range; the default is used")
                          .arg(c.outOfRange, QString::fromStdString(f.iniPath()));
        EXPECT_EQ(f.boxes.texts(), errors) << c.text;
        for (const auto& b : f.boxes.shown)
            EXPECT_TRUE(b.isError) << "the default error box";
        EXPECT_TRUE(w.isEnabled());
    }
}

// A start directory with a control character in its stored value is never
// tried: a NUL would make the system act on the part before it, which the
// window does not show. The default directory is used and written back.
TEST(MainWindow, StartDirectoryWithAControlCharacter) {
    // "~" stands for the fixture's directory, with its trailing "/".
    const struct {
        // value holds the stored directory with '~' for the fixture root. visible is how the box
        // shows it, with control bytes written as \xNN. An empty visible means the value is taken
        // without a box.
        const char* name;
        std::string value;   // as stored, up to the line feed
        std::string visible; // as the box shows it; empty: restored without a box
    } cases[] = {
        {"NUL at the start", "\0~data"s, "\\x00~data"},
        {"NUL in the middle", "~data\0/project/start"s, "~data\\x00/project/start"},
        {"NUL at the end", "~data\0"s, "~data\\x00"},
        {"CR in the middle", "~data\rcopy", "~data\\x0Dcopy"},
        {"CR before a CR LF line end", "~data\r\r", "~data\\x0D"},
        {"escape", "~data\x1b[8m", "~data\\x1B[8m"},
        {"bell", "~data\a", "~data\\x07"},
        {"DEL", "~data\x7f", "~data\\x7F"},
        {"tab", "~data\tcopy", ""},
        {"CR LF line end", "~data\r", ""},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        // Replaces the first '~' with the fixture root, which already ends in '/'.
        const auto inFixture = [&](std::string text) {
            return text.replace(text.find('~'), 1, f.home.root());
        };
        // Every directory that the value could be taken for exists.
        f.home.dir("data/project/start");
        // The folder part after '~'. One trailing CR is the CR LF line end and is dropped when
        // more than that CR remains, e.g. "data\r" becomes "data". Folders whose names hold a NUL
        // cannot be made and are skipped.
        std::string dir = c.value.substr(c.value.find('~') + 1);
        if (dir.size() > 1 && dir.back() == '\r')
            dir.pop_back(); // the line end
        if (dir.find('\0') == std::string::npos)
            f.home.dir(dir);
        f.writeIni("[StartLocation]\nDirectory=" + inFixture(c.value) + "\n");
        MainWindow& w = f.create();
        // Tab and a plain CR LF line end are accepted: the folder is used and no box shows.
        if (c.visible.empty()) {
            EXPECT_TRUE(f.boxes.shown.empty()) << c.name;
            EXPECT_EQ(ui(w).directoryListBox1->directory(),
                      QByteArray::fromStdString(f.home.path(dir)))
                << c.name;
            continue;
        }
        // Other control characters give one box naming the value with the bytes escaped, and the
        // window falls back to start.
        EXPECT_EQ(f.boxes.texts(), QStringList{QString::fromStdString(
                                       "Couldn't change to directory: " + inFixture(c.visible))})
            << c.name;
        const std::string start = f.home.path("start");
        EXPECT_EQ(ui(w).directoryListBox1->directory(), QByteArray::fromStdString(start)) << c.name;
        f.destroy();
        const std::string ini = f.readIni();
        EXPECT_NE(ini.find("[StartLocation]\nDirectory=" + start + "\n"), std::string::npos)
            << c.name << ": the directory in effect is written back";
        // Counts every byte other than a line feed that is not printable; any such byte would mean
        // part of the bad value reached the file.
        EXPECT_EQ(std::count_if(ini.begin(), ini.end(),
                                [](char ch) {
                                    return ch != '\n' &&
                                           !std::isprint(static_cast<unsigned char>(ch));
                                }),
                  0)
            << c.name << ": nothing of the value is written back";
    }
}

// A saved folder that no longer exists gives exactly one critical box with only OK. The window
// then uses start and writes start back at exit.
TEST(MainWindow, UnreachableStartDirectoryIsReportedOnce) {
    WindowFixture f;
    const std::string gone = f.home.path("removed/dir");
    f.writeIni("[StartLocation]\nDirectory=" + gone + "\n");
    MainWindow& w = f.create();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              QString::fromStdString("Couldn't change to directory: " + gone));
    EXPECT_EQ(f.boxes.shown[0].type, QMessageBox::Critical);
    EXPECT_EQ(f.boxes.shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(ui(w).directoryListBox1->directory(),
              QByteArray::fromStdString(f.home.path("start")));
    f.destroy();
    EXPECT_NE(f.readIni().find("Directory=" + f.home.path("start") + "\n"), std::string::npos)
        << "the directory in effect at exit is written back";
}

TEST(MainWindow, RefusedSettingsWriteIsReported) {
    WindowFixture f;
    f.newUser = true; // no file: the window writes a new one
    f.create();
    // The directory is made after the window read its settings and before it writes them at
    // destroy, so only the write meets it.
    f.home.dir("varnolt.INI"); // a directory where the file should go
    f.destroy();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_TRUE(f.boxes.shown[0].isError);
    EXPECT_EQ(f.boxes.shown[0].text,
              QString::fromStdString("Unable to write to " + f.iniPath() + ": it is a directory"));
}

// A read-only settings file must still be read. A change made afterwards must give one error box
// at exit and leave the file's text exactly as it was.
TEST(MainWindow, ReadOnlySettingsFileIsReadAndKept) {
    WindowFixture f;
    const std::string text = "[FileMask]\nIndex=2\n[Options]\nMatchDCU=0\nShowHints=0\n";
    f.writeIni(text);
    f.home.setMode("varnolt.INI", 0444);
    MainWindow& w = f.create();
    EXPECT_EQ(ui(w).fileMask1->currentType(), 2);
    EXPECT_FALSE(ui(w).chkMatch->isChecked());
    EXPECT_FALSE(w.showsHints());
    ui(w).fileMask1->setChosen({3}, 3);
    f.destroy();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_TRUE(f.boxes.shown[0].isError);
    EXPECT_EQ(f.boxes.shown[0].text, QString::fromStdString("Unable to write to " + f.iniPath() +
                                                            ": the file is read-only"));
    EXPECT_EQ(f.readIni(), text);
}

// A settings file starting with a UTF-8 byte order mark keeps the mark and each section once. Keys
// already there keep their order, and the missing Options keys are added after them.
TEST(MainWindow, ByteOrderMarkSettingsFileKeepsOneOfEachSection) {
    WindowFixture f;
    f.writeIni("\xEF\xBB\xBF[FileMask]\nIndex=2\n\n[Options]\nMatchDCU=0\n");
    {
        MainWindow& w = f.create();
        EXPECT_EQ(ui(w).fileMask1->currentType(), 2);
        EXPECT_FALSE(ui(w).chkMatch->isChecked());
        f.destroy();
    }
    EXPECT_EQ(withoutWindow(f.readIni()),
              "\xEF\xBB\xBF[FileMask]\nIndex=2\n\n[Options]\nMatchDCU=0\n"
              "SearchSubdirs=1\nConfirmOnDelete=1\nShowHints=1\nUseTrash=0\nSpareTracked=1\n"
              "OlderThan=0\nExclude=\n\n"
              "[StartLocation]\n"
              "Directory=" +
                  f.home.path("start") + "\n");
    EXPECT_TRUE(f.boxes.shown.empty());
}

// The predicate says whether a candidate fits. Letting only steps[limit] fit shows the function
// tries the longer forms first and returns the first that fits. With limit 2 it rejects the full
// path and "/.../ann/work/src" and returns "/.../work/src". "/" is returned as it is even when
// nothing fits.
TEST(MainWindow, DirectoryNamesShortenStepByStep) {
    const QString dir = "/home/ann/work/src";
    const QStringList steps = {"/home/ann/work/src", "/.../ann/work/src", "/.../work/src",
                               "/.../src",           ".../src",           "src"};
    for (int limit = 0; limit < steps.size(); ++limit) {
        const QString got =
            minimizeDirName(dir, [&](const QString& t) { return t == steps[limit]; });
        EXPECT_EQ(got, steps[limit]);
    }
    EXPECT_EQ(minimizeDirName("/", [](const QString&) { return false; }), "/");
}

// Each box opens centred at the size its layout gave it.
TEST(AboutBox, TheBoxesOpenCentredOnTheScreen) {
    const struct {
        const char* name;
        std::function<void(MainWindow&)> open;
    } cases[] = {
        {"About", [](MainWindow& w) { w.showAbout(); }},
        {"Print", [](MainWindow& w) { w.printList(); }},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        MainWindow& w = f.create();
        w.show();
        QPoint centre, screenCentre;
        // Records the centre of the modal box once shown, against the centre of its screen's
        // available area; the null check covers a call without a box.
        TestSupport::whenModalShown<QDialog>([&](QDialog* box) {
            if (!box)
                return;
            centre = box->geometry().center();
            screenCentre = box->screen()->availableGeometry().center();
        });
        c.open(w);
        // A null screen centre means the callback never saw the box, so the test stops for that
        // case.
        ASSERT_FALSE(screenCentre.isNull()) << c.name;
        // Within the frame the platform draws around the box.
        EXPECT_LE(std::abs(centre.x() - screenCentre.x()), 4)
            << c.name << ": " << centre.x() << "," << centre.y() << " on " << screenCentre.x()
            << "," << screenCentre.y();
        EXPECT_LE(std::abs(centre.y() - screenCentre.y()), 4)
            << c.name << ": " << centre.x() << "," << centre.y() << " on " << screenCentre.x()
            << "," << screenCentre.y();
        // Deferred deletions are flushed so the box closed in this case is gone before the next
        // one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Opens the About box three times, reading its texts and sizes and closing it with OK from inside
// the modal callback. Each time the box must be modal, match the main window's texts, be no
// smaller than its minimum size hint, and delete itself.
TEST(AboutBox, ShowsTheMainWindowsTextsAndLeavesNothingBehind) {
    WindowFixture f;
    MainWindow& w = f.create();
    for (int round = 0; round < 3; ++round) {
        // A QPointer becomes null when its widget is deleted, which is how freeing is checked
        // after the deferred deletes run.
        QPointer<QWidget> shown;
        struct {
            bool modal = false;
            QString title, appName, version, copyright, credit;
            QSize size, minimum;
        } seen;
        TestSupport::whenModalShown<AboutDialog>([&](AboutDialog* about) {
            shown = about;
            if (!about)
                return;
            const auto label = [about](const char* name) {
                return about->findChild<QLabel*>(QString::fromLatin1(name))->text();
            };
            seen.modal = about->isModal();
            seen.title = about->windowTitle();
            seen.appName = label("lblAppName");
            seen.version = label("lblVersion");
            seen.copyright = label("lblCopyright");
            seen.credit = label("lblCredit1");
            seen.size = about->size();
            seen.minimum = about->minimumSizeHint();
            about->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
        w.showAbout();
        ASSERT_FALSE(seen.title.isEmpty()) << "the About box was shown";
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.title, "About");
        EXPECT_EQ(seen.appName, ui(w).lblAppName->text());
        EXPECT_EQ(seen.version, ui(w).lblVersion->text());
        EXPECT_EQ(seen.copyright, ui(w).lblCopyright->text());
        EXPECT_FALSE(seen.credit.isEmpty());
        EXPECT_GE(seen.size.width(), seen.minimum.width()) << "nothing cut";
        EXPECT_GE(seen.size.height(), seen.minimum.height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull()) << "the box freed itself";
    }
    // After all rounds, no AboutDialog may remain among the top-level widgets.
    int boxes = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        boxes += qobject_cast<AboutDialog*>(top) ? 1 : 0;
    EXPECT_EQ(boxes, 0);
}

} // namespace

namespace {

// Reads seven own file types, two valid and five broken, plus one after a gap. Only the two valid
// ones must join the combo, after the built-in entries. One warning must list each broken entry
// with its reason. The [FileTypes] text must never be rewritten, and a stored index from an older
// built-in count must select the right entry.
TEST(MainWindow, TheUsersOwnFileTypes) {
    WindowFixture f;
    f.home.file("start/a.tmp");
    f.home.file("start/b.swp");
    f.home.file("start/c.txt");
    const std::string types = "[FileTypes]\n"
                              "Type1=Scratch files (*.tmp, *.swp)|*.tmp;*.swp\n"
                              "Type2=no bar here\n"
                              "Type3=|*.x\n"
                              "Type4=Empty mask|*.a;;*.b\n"
                              "Type5=Slash|sub/*.o\n"
                              "Type6=Everything (*.*)|*.*\n"
                              "Type7=Long|" +
                              std::string(300, 'x') +
                              "\n"
                              "Type9=After a gap|*.never\n";
    // Written when there were eight built-in entries: 8 was Type1.
    f.writeIni(types + "[FileMask]\nIndex=8\nBuiltIn=8\n");
    MainWindow& w = f.create();
    // The warning shows only once the event loop has run after creation, so events are processed
    // before counting boxes.
    QCoreApplication::processEvents(); // the warning comes once the window is up
    // Type9 comes after the missing Type8, is left out without a warning, and is not counted.
    ASSERT_EQ(ui(w).fileMask1->count(), kBuiltIn + 2);
    EXPECT_EQ(ui(w).fileMask1->itemText(kBuiltIn), "Scratch files (*.tmp, *.swp)");
    EXPECT_EQ(ui(w).fileMask1->itemText(kBuiltIn + 1), "Everything (*.*)");
    EXPECT_EQ(ui(w).fileMask1->currentType(), kBuiltIn)
        << "a stored index selects the user's entry";
    QStringList files;
    for (int i = 0; i < ui(w).fileListBox1->count(); ++i)
        files << ui(w).fileListBox1->item(i)->text();
    EXPECT_EQ(files, (QStringList{"a.tmp", "b.swp"}));
    // The second own type masks *.* only, so choosing it must disable Build List.
    ui(w).fileMask1->setChosen({kBuiltIn + 1}, kBuiltIn + 1);
    w.applyFileType();
    EXPECT_FALSE(ui(w).btnBuildList->isEnabled()) << "a mask with *.* only browses";

    ASSERT_EQ(f.boxes.shown.size(), 1u) << "one warning for all skipped entries";
    EXPECT_EQ(f.boxes.shown[0].type, QMessageBox::Warning);
    const QString expected =
        QString::fromStdString("These file types in the [FileTypes] section of " + f.iniPath() +
                               " were skipped:\n") +
        "Type2: there is no \"|\" between the description and the masks\n"
        "Type3: the description is empty\n"
        "Type4: a mask is empty\n"
        "Type5: the mask \"sub/*.o\" cannot be used: it holds a \"/\"\n"
        "Type7: it is longer than 255 bytes";
    EXPECT_EQ(f.boxes.shown[0].text, expected);

    f.destroy();
    // rfind at position 0 tests that the written file still starts with the section exactly as
    // written.
    EXPECT_EQ(f.readIni().rfind(types, 0), 0u) << "the section is never written";
    // The newest choice is stored as kBuiltIn + 1 with the current built-in count beside it.
    EXPECT_NE(f.readIni().find("Index=" + std::to_string(kBuiltIn + 1) +
                               "\nBuiltIn=" + std::to_string(kBuiltIn) + "\n"),
              std::string::npos);
}

// The Match box belongs to every entry whose description names ".DCU",
// folders among its masks or not: the rule it switches applies to the
// entry's units either way, and the user sees the switch.
TEST(MainWindow, TheMatchBoxShowsWhereTheDescriptionNamesUnits) {
    // The Match box must show for an own type whose description mentions .dcu in any case,
    // whatever its masks hold, and must not show when the description does not.
    const struct {
        const char* type;
        bool visible;
    } cases[] = {
        {"Delphi output (*.dcu, __history)|*.dcu;__history/", true},
        {"Units beside projects (*.DCU)|*.dcu;dcu/@*.dproj", true},
        {"Delphi history (__history)|__history/", false},
        {"Compiled units|*.dcu", false},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        // Index=15 with BuiltIn=15 selects the first own type, which the ASSERT confirms is at
        // kBuiltIn.
        f.writeIni(std::string("[FileTypes]\nType1=") + c.type +
                   "\n[FileMask]\nIndex=15\nBuiltIn=15\n");
        MainWindow& w = f.create();
        ASSERT_EQ(ui(w).fileMask1->currentType(), kBuiltIn) << c.type;
        EXPECT_EQ(ui(w).chkMatch->isVisibleTo(&w), c.visible) << c.type;
    }
}

// A new user's first clean-up can be undone; a file that exists keeps what
// it says, and one written before UseTrash existed keeps its meaning then.
TEST(MainWindow, MoveToTrashStartsTickedOnlyWithoutSettings) {
    // Checks the Move to Trash tick at start: ticked only with no settings file or with
    // UseTrash=1. An older file without the key means unticked, and the tick in effect is written
    // back.
    const struct {
        const char* name;
        bool writeFile;
        std::string ini;
        bool ticked;
    } cases[] = {
        {"no settings file", false, "", true},
        {"chose to delete for good", true, "[Options]\nUseTrash=0\n", false},
        {"chose the trash", true, "[Options]\nUseTrash=1\n", true},
        {"written before the key", true, "[FileMask]\nIndex=3\n[Options]\nSearchSubdirs=1\n",
         false},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        f.newUser = true;
        if (c.writeFile)
            f.writeIni(c.ini);
        {
            MainWindow& w = f.create();
            EXPECT_EQ(ui(w).mnuMoveToTrash->isChecked(), c.ticked) << c.name;
            EXPECT_EQ(w.findChild<QCheckBox*>("chkMoveToTrash")->isChecked(), c.ticked) << c.name;
            f.destroy();
        }
        EXPECT_NE(f.readIni().find(c.ticked ? "UseTrash=1\n" : "UseTrash=0\n"), std::string::npos)
            << c.name;
        EXPECT_TRUE(f.boxes.shown.empty()) << c.name;
    }
}

// Checks Move to Trash as a menu action and a check box that mirror each other. It must be kept
// across a restart, and with it on, Delete All must move the file into the trash under a
// redirected data folder.
TEST(MainWindow, MoveToTrashIsAnOptionThatIsKept) {
    WindowFixture f;
    f.home.file("start/a.bak", "abc");
    {
        MainWindow& w = f.create();
        QAction* trash = w.findChild<QAction*>("mnuMoveToTrash");
        ASSERT_NE(trash, nullptr);
        EXPECT_EQ(trash->text(), "Move to &Trash");
        EXPECT_TRUE(trash->isCheckable());
        EXPECT_FALSE(trash->isChecked());
        EXPECT_EQ(trash->statusTip(),
                  "Move deleted files to the desktop's trash, where they can be restored");
        const QList<QAction*> items = ui(w).f1->actions();
        const qsizetype at = items.indexOf(trash);
        ASSERT_GE(at, 0);
        // The action must have at least two items after it, and the one right after it must be
        // Spare Tracked.
        ASSERT_LT(at + 2, items.size());
        EXPECT_EQ(items[at + 1]->objectName(), "mnuSpareTracked");
        // The check box beside Delete All is the same choice.
        QCheckBox* box = w.findChild<QCheckBox*>("chkMoveToTrash");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isVisibleTo(&w));
        // Triggering the action ticks the box, and each box click flips the action, so the two
        // stay in step both ways.
        trash->trigger();
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_FALSE(trash->isChecked());
        box->click();
        EXPECT_TRUE(trash->isChecked());
        f.destroy();
    }
    EXPECT_NE(f.readIni().find("UseTrash=1\n"), std::string::npos);

    MainWindow& w = f.create();
    EXPECT_TRUE(w.findChild<QAction*>("mnuMoveToTrash")->isChecked());
    EXPECT_TRUE(w.findChild<QCheckBox*>("chkMoveToTrash")->isChecked()) << "read back";
    ui(w).fileMask1->setChosen({3}, 3);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    ui(w).chkConfirm->setChecked(false);
    // Per the freedesktop trash layout, the trash lives under $XDG_DATA_HOME/Trash, so pointing it
    // at the fixture keeps the move inside the test tree.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.home.path("data")));
    // With confirmation off, Delete All still asks once; the scripted Yes answers that question.
    f.boxes.script = {QMessageBox::Yes};
    w.deleteAll();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    qunsetenv("XDG_DATA_HOME");
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text,
              "Are you sure you want to move files in the list to the trash?\n1 file, 3 bytes, "
              "found in " +
                  QString::fromStdString(f.home.path("start")) +
                  " (DOS backup files (*.bak))\nFilters: with subfolders, any age, no skipped "
                  "folders, tracked files spared");
    EXPECT_EQ(ui(w).listBox1->count(), 0);
    struct stat st;
    EXPECT_EQ(stat(f.home.path("data/Trash/files/a.bak").c_str(), &st), 0);
}

// In a Git work tree a committed fixture is never listed while the option is
// on (the counters row says so), and is listed when it is off; the option is
// kept. A repository that cannot be read keeps all its files and is named
// under the list; outside any repository the Git type says why its list is
// empty.
// The counters name what they count: entries (a folder listed whole is
// one), with the files inside in the line under the list; and Spared counts
// only what the age would have listed.
TEST(MainWindow, CountersNameWhatTheyCount) {
    // Old files are dated 100 days back, past the 30-day limit used in one case.
    const std::int64_t old = QDateTime::currentSecsSinceEpoch() - std::int64_t{100} * 86400;
    // With old.bak and new.bak tracked, "any age" lists loose.bak and spares 2. The 30-day limit
    // spares only old.bak, since new.bak would not have been listed anyway. Entry 11 lists web's
    // untracked folder whole as one entry with 3 files and spares app's, which holds a tracked
    // file. The last case finds and spares nothing, so the Spared line is hidden.
    const struct {
        const char* name;
        std::vector<int> types;
        int olderThan;
        int found;
        QString total, spared;
    } cases[] = {
        {"any age", {3}, 0, 1, "1 file, 1 byte", "Spared: 2 tracked"},
        {"older than 30 days", {3}, 30, 1, "1 file, 1 byte", "Spared: 1 tracked"},
        {"a folder is one entry",
         {11},
         0,
         1,
         "1 folder with 3 files, 3 bytes",
         "Spared: 1 tracked"},
        {"a new folder spared", {11}, 30, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        f.home.file("start/old.bak");
        f.home.setTime("start/old.bak", old);
        f.home.file("start/new.bak");
        f.home.file("start/loose.bak");
        f.home.setTime("start/loose.bak", old);
        f.home.file("start/web/package.json");
        f.home.file("start/web/node_modules/a.js");
        f.home.file("start/web/node_modules/b.js");
        f.home.file("start/web/node_modules/c.js");
        f.home.file("start/app/package.json");
        f.home.file("start/app/node_modules/kept.js");
        TestSupport::GitRepo repo(f.home.path("start"));
        repo.track({"old.bak", "new.bak", "web/package.json", "app/package.json",
                    "app/node_modules/kept.js"});
        MainWindow& w = f.create();
        w.show();
        ui(w).fileMask1->setChosen(c.types, c.types.front());
        w.applyFileType();
        ui(w).spnOlderThan->setValue(c.olderThan);
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        EXPECT_EQ(ui(w).lblFilesFoundHdg->text(), "Entries Found:");
        EXPECT_EQ(ui(w).labelFilesFound->text(), QString::number(c.found));
        EXPECT_EQ(ui(w).lblListTotal->text(), c.total);
        auto* spared = w.findChild<QLabel*>("lblSpared");
        // A hidden Spared label counts as an empty string, matching the cases that expect none.
        EXPECT_EQ(spared->isVisible() ? spared->text() : QString(), c.spared);
    }
}

// Checks that tracked files are spared while the option is on and listed once it is toggled off
// through the File menu's mnemonic. The Git-ignored entry must work, and a folder outside a
// repository must be explained. A damaged index must spare everything, with the reason under the
// list and in a box a click away.
TEST(MainWindow, FilesUnderVersionControlAreSpared) {
    WindowFixture f;
    f.home.file("start/fixture.bak", "abc");
    f.home.file("start/new.bak", "x");
    f.home.file("start/build.o", "x");
    f.home.file("start/.gitignore", "*.o\n");
    f.home.file("plain/a.o");
    TestSupport::GitRepo repo(f.home.path("start"));
    // fixture.bak is tracked and new.bak is not; .gitignore makes build.o ignored for entry 14.
    repo.track({"fixture.bak", ".gitignore"});
    const auto listed = [](MainWindow& w) {
        QStringList out;
        for (int i = 0; i < ui(w).listBox1->count(); ++i)
            out << QString::fromUtf8(ui(w).listBox1->path(i));
        return out;
    };
    const QString start = QString::fromStdString(f.home.path("start"));
    {
        MainWindow& w = f.create();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QAction* spare = w.findChild<QAction*>("mnuSpareTracked");
        auto* spared = w.findChild<QLabel*>("lblSpared");
        ASSERT_TRUE(spare && spared);
        EXPECT_TRUE(spare->isCheckable());
        EXPECT_TRUE(spare->isChecked()) << "on for a new user";
        ui(w).fileMask1->setChosen({3}, 3); // DOS backup files
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        EXPECT_EQ(listed(w), QStringList{start + "/new.bak"});
        EXPECT_TRUE(spared->isVisible());
        EXPECT_EQ(spared->text(), "Spared: 1 tracked");

        // Alt+F opens the File menu; the test waits until it is visible before pressing V.
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        QMenu* menu = ui(w).f1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QTest::keyClick(menu, Qt::Key_V); // the mnemonic toggles it
        EXPECT_FALSE(spare->isChecked());
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        EXPECT_EQ(listed(w), (QStringList{start + "/fixture.bak", start + "/new.bak"}));
        EXPECT_FALSE(spared->isVisible());

        ui(w).fileMask1->setChosen({14}, 14);
        EXPECT_EQ(ui(w).fileMask1->currentText(), "Files Git ignores (build output)");
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        EXPECT_EQ(listed(w), QStringList{start + "/build.o"});
        EXPECT_EQ(ui(w).lblOutcome->text(), "");
        // plain lies outside the repository, so entry 14 finds nothing and the line under the list
        // says why.
        ui(w).directoryListBox1->setDirectory(QByteArray::fromStdString(f.home.path("plain")));
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        EXPECT_EQ(ui(w).listBox1->count(), 0);
        EXPECT_EQ(ui(w).lblOutcome->text(),
                  "This folder is not in a Git work tree: Git ignores nothing here.");
        EXPECT_TRUE(f.boxes.shown.empty());
        f.destroy();
    }
    EXPECT_NE(f.readIni().find("UseTrash=0\n"), std::string::npos);
    EXPECT_NE(f.readIni().find("SpareTracked=0\n"), std::string::npos);

    // A damaged index: nothing in the repository is listed, the counters
    // say why, and the line under the list names it, with the reason a
    // click away; no box interrupts the search.
    f.home.file("start/.git/index", "DIRC this is no index");
    f.writeIni("[FileMask]\nIndex=3\n");
    MainWindow& w = f.create();
    // Two runs check that the second search also shows no box.
    for (int i = 0; i < 2; ++i) {
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
    }
    EXPECT_EQ(listed(w), QStringList());
    // Both .bak files in the repository are spared because the index could not tell about them.
    EXPECT_EQ(w.findChild<QLabel*>("lblSpared")->text(),
              "Spared: 2 that version control could not tell about");
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(ui(w).lblOutcome->text(),
              "<a href=\"#\">Git could not be read in 1 folder: nothing in it is listed</a>");
    const QString why = "Could not read the Git repository at " + start +
                        ": its index is damaged. Nothing in it is listed.";
    EXPECT_EQ(ui(w).lblOutcome->toolTip(), why);
    // Emitting the link's signal stands in for a click; it must show one box with the same text as
    // the tooltip.
    emit ui(w).lblOutcome->linkActivated("#");
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, why);
}

// A list built with the option off and deleted with it on: Delete All asks
// the index again, keeps the tracked file and says so.
TEST(MainWindow, DeleteAllKeepsWhatGitTracksWhenTheOptionIsOn) {
    // Builds the list with sparing off, so both files are listed, then turns it on. Delete All
    // must check the index again, keep the tracked file, delete the other and report the kept one
    // in the line under the list.
    WindowFixture f;
    f.home.file("start/fixture.bak", "abc");
    f.home.file("start/new.bak", "x");
    TestSupport::GitRepo repo(f.home.path("start"));
    repo.track({"fixture.bak"});
    f.writeIni("[FileMask]\nIndex=3\n[Options]\nConfirmOnDelete=0\nSpareTracked=0\n");
    MainWindow& w = f.create();
    w.buildList();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    ASSERT_EQ(ui(w).listBox1->count(), 2);
    w.findChild<QAction*>("mnuSpareTracked")->trigger();
    f.boxes.script = {QMessageBox::Yes};
    w.deleteAll();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    EXPECT_TRUE(TestSupport::exists(f.home.path("start/fixture.bak")));
    EXPECT_FALSE(TestSupport::exists(f.home.path("start/new.bak")));
    // The entry kept is named, a click away.
    EXPECT_EQ(
        ui(w).lblOutcome->text(),
        "<a href=\"#\">1 deleted, 0 failed, 1 byte freed; 1 kept (tracked by version control since "
        "the list was built)</a>");
    EXPECT_EQ(ui(w).lblOutcome->toolTip(),
              "kept " + QString::fromStdString(f.home.path("start/fixture.bak")) +
                  ": tracked by version control now");
}

} // namespace

namespace {

// Every window fits its controls whatever the desktop's font and palette:
// at a large font nothing is cut (each control at least as large as it
// asks to be) and nothing overlaps. With VARNOLT_SCREENSHOTS set to a
// folder, each case leaves a picture there to look at.
TEST(Look, EveryWindowFitsTheDesktopsFontAndPalette) {
    // The font and palette are saved so they can be restored after the cases, which change them
    // for the whole application.
    const QFont before = QApplication::font();
    const QPalette palette = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 42, 46));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(28, 30, 33));
    dark.setColor(QPalette::AlternateBase, QColor(45, 48, 52));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(50, 53, 58));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    dark.setColor(QPalette::Link, QColor(100, 170, 255));
    // Default and 16-point fonts, each in the system palette and in the dark one built above.
    const struct {
        const char* name;
        qreal points;
        bool dark;
    } cases[] = {{"default", 0, false},
                 {"16-point", 16, false},
                 {"dark", 0, true},
                 {"dark-16-point", 16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = before;
        if (c.points > 0)
            font.setPointSizeF(c.points);
        QApplication::setFont(font);
        QApplication::setPalette(c.dark ? dark : palette);
        WindowFixture f;
        f.home.file("start/a.bak", "12");
        f.home.file("start/sub/some rather long folder name/b.bak");
        MainWindow& w = f.create();
        w.show();
        ui(w).fileMask1->setChosen({3}, 3);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        // Layout requests are flushed a few times, since settling one layout can post another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Only named, visible labels, buttons and combos are checked: none may be smaller than its
        // minimum size hint or overlap a visible sibling.
        for (QWidget* control : w.findChildren<QWidget*>()) {
            if (!control->isVisible() || control->objectName().isEmpty() ||
                !(qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
                  qobject_cast<QComboBox*>(control)))
                continue;
            EXPECT_GE(control->width(), control->minimumSizeHint().width())
                << control->objectName().toStdString() << " is cut";
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << control->objectName().toStdString() << " is cut";
            for (QWidget* other : control->parentWidget()->findChildren<QWidget*>(
                     QString(), Qt::FindDirectChildrenOnly)) {
                if (other != control && other->isVisible() && !other->isWindow()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << control->objectName().toStdString() << " overlaps "
                        << other->objectName().toStdString();
                }
            }
        }
        // With the variable set, each case saves a picture named after it into that folder.
        if (const char* dir = std::getenv("VARNOLT_SCREENSHOTS"))
            w.grab().save(QString::fromLocal8Bit(dir) + "/main-" + c.name + ".png");
        f.destroy();
    }
    QApplication::setFont(before);
    QApplication::setPalette(palette);
}

// The desktop's font made larger while the window is open: the list's rows
// grow with it, so that no row is cut.
TEST(Look, TheListFollowsAFontChangedWhileItIsOpen) {
    // Triples the application font after the list is filled; the list's first row and the header's
    // minimum section must grow to fit the new font.
    const QFont before = QApplication::font();
    WindowFixture f;
    f.home.file("start/a.bak");
    f.home.file("start/b.bak");
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({3}, 3);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    QFont large = before;
    large.setPointSizeF(before.pointSizeF() * 3);
    QApplication::setFont(large);
    QCoreApplication::processEvents();
    const ResultListView& list = *ui(w).listBox1;
    EXPECT_GE(list.rowHeight(0), list.fontMetrics().height());
    EXPECT_GE(list.horizontalHeader()->minimumSectionSize(),
              list.fontMetrics().horizontalAdvance(QStringLiteral("Name")));
    f.destroy();
    QApplication::setFont(before);
}

} // namespace
