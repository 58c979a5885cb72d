// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout as the user sees it: the window keeps the size
// the user gave it whatever a run shows (long captions, big counts, a
// cancelled Delete All's line), nothing moves while a list fills, and the
// Name column shows whole names while the Folder column gives way.

#include "support/windowfixture.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
using Varnolt::MainWindow;

namespace {

constexpr int kBak = 3; // "DOS backup files (*.bak)"

// Where the controls are: a control that moves or changes size while a list
// fills makes the window jump under the user's eyes.
struct Placement {
    QSize window;
    QRect list, build, counters, types;
    bool operator==(const Placement& o) const {
        return window == o.window && list == o.list && build == o.build && counters == o.counters &&
               types == o.types;
    }
};

Placement placementOf(MainWindow& w) {
    const MainWindowControls c = ui(w);
    const auto inWindow = [&w](QWidget* x) { return QRect(x->mapTo(&w, QPoint()), x->size()); };
    return {w.size(), inWindow(c.listBox1), inWindow(c.btnBuildList), inWindow(c.lblTotDirsHdg),
            inWindow(c.fileMask1)};
}

std::string describe(const Placement& p) {
    const auto r = [](const QRect& x) {
        return std::to_string(x.x()) + "," + std::to_string(x.y()) + " " +
               std::to_string(x.width()) + "x" + std::to_string(x.height());
    };
    return std::to_string(p.window.width()) + "x" + std::to_string(p.window.height()) + " list " +
           r(p.list) + " build " + r(p.build) + " counters " + r(p.counters) + " types " +
           r(p.types);
}

// count empty files name000000.bak ... in dirs of a thousand below dir.
void makeManyFiles(const std::string& dir, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string sub = dir + "/d" + std::to_string(i / 1000);
        if (i % 1000 == 0)
            mkdir(sub.c_str(), 0755);
        const std::string name = sub + "/name" + std::to_string(i) + ".bak";
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
}

// Build List, a Delete All cancelled at its first file (twice), and a
// search of 200,000 files leave the window at the size it had and its
// controls where they were; during the search nothing moves.
TEST(Layout, TheWindowKeepsItsSizeAndNothingJumps) {
    WindowFixture f;
    const std::string deep =
        "start/a rather long folder name/with another long folder below it/and a third";
    f.home.file(deep + "/a backup file with a long name of its own.bak", std::string(1000, 'x'));
    f.home.file(deep + "/second.bak");
    MainWindow& w = f.create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    QCoreApplication::processEvents();
    const Placement before = placementOf(w);

    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(describe(placementOf(w)), describe(before)) << "after Build List";

    ui(w).chkConfirm->setChecked(true);
    for (int round = 0; round < 2; ++round) {
        // Cancel at the first file's question.
        f.boxes.script = {QMessageBox::Cancel};
        w.deleteAll();
        ASSERT_TRUE(waitIdle(w));
        QCoreApplication::processEvents();
        EXPECT_EQ(ui(w).lblOutcome->text().toStdString(),
                  "0 deleted, 0 failed, 0 bytes freed; cancelled");
        EXPECT_EQ(describe(placementOf(w)), describe(before))
            << "after cancelled Delete All " << round + 1;
    }

    const std::string many = f.home.path("start/many");
    mkdir(many.c_str(), 0755);
    makeManyFiles(many, 200000);
    std::vector<std::string> moved;
    QObject::connect(&w.session(), &Varnolt::CleanupSession::progress, &w, [&] {
        QCoreApplication::processEvents(); // the layout settles as it would on screen
        const Placement now = placementOf(w);
        if (!(now == before) && moved.size() < 5)
            moved.push_back(describe(now) + " at " + std::to_string(w.session().filesFound()));
    });
    w.buildList();
    ASSERT_TRUE(waitIdle(w, 120000));
    EXPECT_GE(w.session().filesListed(), 200000);
    QCoreApplication::processEvents();
    EXPECT_EQ(moved, std::vector<std::string>())
        << "while the list filled; before: " << describe(before);
    EXPECT_EQ(describe(placementOf(w)), describe(before)) << "after 200,000 entries";
}

// The Name column is as wide as the names it shows; the Folder column gives
// way first when the window is narrow.
TEST(Layout, TheNameColumnFitsTheNames) {
    WindowFixture f;
    const char* names[] = {"main.cpp.orig", "a-much-longer-name-than-usual.orig", "x.rej"};
    for (const char* n : names)
        f.home.file(std::string("start/src/module/") + n);
    MainWindow& w = f.create();
    w.resize(1000, 600); // the size the window opens at on a 1280 x 1024 screen
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    QCoreApplication::processEvents();
    Varnolt::ResultListView* list = ui(w).listBox1;
    QHeaderView* header = list->horizontalHeader();
    const auto nameFits = [&] {
        const int room = header->sectionSize(Varnolt::ResultListModel::NameColumn);
        for (const char* n : names) {
            const QModelIndex row = list->model()->match(
                list->model()->index(0, 0), Qt::DisplayRole, QString::fromLatin1(n))[0];
            if (list->sizeHintForIndex(row).width() > room)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(nameFits()) << "at the usual size";
    const int folder = header->sectionSize(Varnolt::ResultListModel::FolderColumn);
    w.resize(w.width() - 80, w.height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(nameFits()) << "in a narrower window";
    EXPECT_LT(header->sectionSize(Varnolt::ResultListModel::FolderColumn), folder)
        << "the Folder column gave way";
}

} // namespace
