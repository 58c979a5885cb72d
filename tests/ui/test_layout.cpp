// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout as the user sees it: the window keeps the size
// the user gave it whatever a run shows (long captions, big counts, a
// cancelled Delete All's line), nothing moves while a list fills, and the
// Name column shows whole names while the Folder column gives way.

#include "accessibility.h"
#include "elidinglabel.h"
#include "support/gitrepo.h"
#include "support/srctree.h"
#include "support/windowfixture.h"
#include "translations.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QScreen>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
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
    // The counters as the list's total writes its numbers.
    EXPECT_EQ(ui(w).labelFilesFound->text(),
              QLocale().toString(static_cast<qlonglong>(w.session().filesFound())));
    EXPECT_TRUE(ui(w).labelFilesFound->text().contains(','));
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

// A developer's ~/src of twenty projects, its artefacts listed, one folder
// spared because Git tracks a file in it; in English or German.
class WholeAtEverySize : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int kProjectArtefacts = 19;

    void SetUp() override {
        if (QString::fromLatin1(GetParam()) == "de") {
            const QLocale german(QLocale::German, QLocale::Germany);
            m_german.emplace(*qApp, german);
            QLocale::setDefault(german);
        }
        makeSourceTree(m_f.home, "start/src");
        m_f.home.file("start/src/p00/node_modules/kept/index.js");
        GitRepo(m_f.home.path("start/src/p00"))
            .track({"package.json", "node_modules/kept/index.js"});
        m_f.writeIni("[FileMask]\nIndex=" + std::to_string(kProjectArtefacts) +
                     "\n[Options]\nUseTrash=1\n[StartLocation]\nDirectory=" +
                     m_f.home.path("start/src") + "\n");
    }
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    MainWindow& built() {
        MainWindow& w = m_f.create();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.buildList();
        EXPECT_TRUE(waitIdle(w));
        ui(w).listBox1->selectAll();
        QCoreApplication::processEvents();
        return w;
    }

    // What the window shows cut: a caption or a count narrower than its
    // text, a line of the totals shortened with "...", a column of the list
    // narrower than what it shows or out of sight.
    static QStringList cut(MainWindow& w, bool everyColumnWhole) {
        QCoreApplication::processEvents();
        QStringList found;
        for (QWidget* c : w.findChildren<QWidget*>()) {
            if (!c->isVisibleTo(&w))
                continue;
            const QString name = c->objectName();
            if (auto* label = qobject_cast<QLabel*>(c)) {
                const QString text = Varnolt::withoutMnemonic(label->text());
                if (label->textFormat() == Qt::RichText || text.contains(QLatin1Char('<')))
                    continue;
                if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
                    found << name + " \"" + text + "\"";
            } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
                if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                    found << name + " \"" + button->text() + "\"";
            }
        }
        auto* exclude = w.findChild<QLineEdit*>("edtExclude");
        if (exclude->width() <
            exclude->fontMetrics().horizontalAdvance(exclude->placeholderText()) + 16)
            found << "edtExclude \"" + exclude->placeholderText() + "\"";
        Varnolt::ResultListView* list = ui(w).listBox1;
        QHeaderView* header = list->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (list->isColumnHidden(column))
                continue;
            const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
            if (header->sectionViewportPosition(column) < 0 ||
                header->sectionViewportPosition(column) + header->sectionSize(column) >
                    list->viewport()->width())
                found << "column " + title + " out of sight";
            else if (everyColumnWhole)
                for (int row = 0; row < list->model()->rowCount(); ++row)
                    if (header->sectionSize(column) <
                        list->sizeHintForIndex(list->model()->index(row, column)).width()) {
                        found << "column " + title + " cut";
                        break;
                    }
        }
        return found;
    }

private:
    WindowFixture m_f;
    std::optional<Varnolt::Translations> m_german;
};

// At the size the window opens at on a laptop's 1366 x 768 screen every
// column of the list, the totals and the spared count show whole. The test
// Layout.OnALaptopScreen runs this on such a screen.
TEST_P(WholeAtEverySize, AtTheDefaultSizeOnALaptop) {
    if (QGuiApplication::primaryScreen()->size() != QSize(1366, 768))
        GTEST_SKIP() << "needs a 1366 x 768 screen: run as Layout.OnALaptopScreen";
    MainWindow& w = built();
    EXPECT_TRUE(w.findChild<QLabel*>("lblSpared")->isVisible()) << "something was spared";
    EXPECT_EQ(cut(w, true).join(" | ").toStdString(), "") << w.width() << "x" << w.height();
}

// At 900 x 600, and at the smallest size the window takes, every caption
// shows whole and every column of the list stays in sight, cut short in the
// middle where the room is short.
TEST_P(WholeAtEverySize, InASmallWindow) {
    MainWindow& w = built();
    w.resize(900, 600);
    EXPECT_EQ(cut(w, false).join(" | ").toStdString(), "") << "at 900 x 600";
    w.resize(1, 1);
    QCoreApplication::processEvents();
    // There the run's reports are cut short (whole in their tooltips), the
    // fields narrow and the list scrolls; captions still show whole.
    QStringList atSmallest;
    for (const QString& problem : cut(w, false))
        if (!problem.startsWith("column ") && !problem.startsWith("edtExclude") &&
            !qobject_cast<Varnolt::ElidingLabel*>(
                w.findChild<QWidget*>(problem.section(' ', 0, 0))))
            atSmallest << problem;
    EXPECT_EQ(atSmallest.join(" | ").toStdString(), "")
        << "at the smallest size, " << w.width() << "x" << w.height();
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeAtEverySize, ::testing::Values("en", "de"),
                         [](const ::testing::TestParamInfo<const char*>& language) {
                             return std::string(language.param);
                         });

} // namespace
