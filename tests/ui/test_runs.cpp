// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a search or a deletion runs on its own thread: Cancel is
// the one command it takes, the list fills as entries are found, and a list
// says what it was built from when it is deleted.

#include "mainwindow.h"
#include "resultlistview.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

using namespace Varnolt;
using TestSupport::RunGate;
using TestSupport::ui;
using TestSupport::waitIdle;
using TestSupport::WindowFixture;

namespace {

// Both constants are passed twice to setChosen, as the only chosen type and as the current one,
// and inputsOf reads the current one back through currentType().
constexpr int kBak = 3;   // "DOS backup files (*.bak)"
constexpr int kUnits = 2; // "Delphi compiled unit files (*.dcu)"

// Every entry below dir with its mode and size, links not followed.
std::set<std::string> diskState(const std::string& dir) {
    // The result is a set, so two snapshots compare equal whatever order readdir returns entries
    // in, and a path appears at most once.
    std::set<std::string> out;
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened, or no longer exists, gives an empty set rather than failing.
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        // An entry that vanishes between readdir and lstat is skipped. lstat describes a link
        // itself, so a link to a folder is recorded but not entered.
        if (lstat((dir + "/" + n).c_str(), &st) != 0)
            continue;
        // Each entry becomes one string "<path> <mode> <size>", so a change of kind, permission
        // bits or length counts as a change on disk.
        out.insert(dir + "/" + n + " " + std::to_string(st.st_mode) + " " +
                   std::to_string(st.st_size));
        // Recursion happens only for real folders as lstat reports them, which keeps the walk
        // inside dir.
        if (S_ISDIR(st.st_mode))
            for (const std::string& s : diskState(dir + "/" + n))
                out.insert(s);
    }
    closedir(d);
    return out;
}

// What a user could see change on the window, besides the run's own
// progress.
struct Inputs {
    // The six values are compared as a whole before and after a command. A command that moved any
    // of them, say ticking Include Subdirs, makes the snapshots differ.
    int fileType;
    QByteArray directory;
    bool subdirs, confirm, trash, hints;
    // Written out member by member so EXPECT_TRUE can compare two snapshots.
    bool operator==(const Inputs& o) const {
        return fileType == o.fileType && directory == o.directory && subdirs == o.subdirs &&
               confirm == o.confirm && trash == o.trash && hints == o.hints;
    }
};

// Move to Trash is read from its menu action, and hints from the window itself, so a change made
// through either the checkbox or the menu is caught.
Inputs inputsOf(MainWindow& w) {
    return {ui(w).fileMask1->currentType(),       ui(w).directoryListBox1->directory(),
            ui(w).chkIncludeSubdirs->isChecked(), ui(w).chkConfirm->isChecked(),
            ui(w).mnuMoveToTrash->isChecked(),    w.showsHints()};
}

// QTest::keyClick sends a press and a release to target. Alt plus a letter sent to the window
// reaches the accelerators marked with "&".
void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(target, k, mods);
}

// name only labels the failure trace. run performs one user action on the window.
struct Command {
    const char* name;
    std::function<void(MainWindow&)> run;
};

// Built once, on the first call, and shared by every state. The commands reach the window by every
// route a user or code has: button clicks, Alt accelerators, menu actions, keys in the focused
// widget, and MainWindow's own methods called directly.
const std::vector<Command>& commands() {
    static const std::vector<Command> commands = {
        {"Delete All button", [](MainWindow& w) { ui(w).btnDeleteFile->click(); }},
        {"Remove From List button", [](MainWindow& w) { ui(w).btnRemove->click(); }},
        {"Print List button", [](MainWindow& w) { ui(w).btnPrint->click(); }},
        {"Alt+D", [](MainWindow& w) { key(&w, Qt::Key_D, Qt::AltModifier); }},
        {"Alt+R", [](MainWindow& w) { key(&w, Qt::Key_R, Qt::AltModifier); }},
        {"Alt+P", [](MainWindow& w) { key(&w, Qt::Key_P, Qt::AltModifier); }},
        {"Alt+S", [](MainWindow& w) { key(&w, Qt::Key_S, Qt::AltModifier); }},
        {"Alt+B", [](MainWindow& w) { key(&w, Qt::Key_B, Qt::AltModifier); }},
        {"File > Build List", [](MainWindow& w) { ui(w).mnuBuildList->trigger(); }},
        {"File > Delete All", [](MainWindow& w) { ui(w).fileDelete->trigger(); }},
        {"File > Remove From List", [](MainWindow& w) { ui(w).fileRemove->trigger(); }},
        {"File > Print List", [](MainWindow& w) { ui(w).filePrint1->trigger(); }},
        {"File > Move to Trash", [](MainWindow& w) { ui(w).mnuMoveToTrash->trigger(); }},
        {"Help > Show Hints", [](MainWindow& w) { ui(w).mnuHints->trigger(); }},
        {"Help > About", [](MainWindow& w) { ui(w).helpAbout->trigger(); }},
        {"Delete in the list",
         [](MainWindow& w) {
             auto* list = ui(w).listBox1;
             // Everything is selected, and the list is focused first, so the Delete key lands on a
             // list that has something to remove.
             list->selectAll();
             list->setFocus();
             key(list, Qt::Key_Delete);
         }},
        {"Down in the directory list",
         [](MainWindow& w) { key(ui(w).directoryListBox1, Qt::Key_Down); }},
        {"Down in the file type box", [](MainWindow& w) { key(ui(w).fileMask1, Qt::Key_Down); }},
        {"Space on Include Subdirs",
         [](MainWindow& w) { key(ui(w).chkIncludeSubdirs, Qt::Key_Space); }},
        {"Space on Confirm on Delete", [](MainWindow& w) { key(ui(w).chkConfirm, Qt::Key_Space); }},
        {"Space on Move to Trash",
         [](MainWindow& w) { key(w.findChild<QCheckBox*>("chkMoveToTrash"), Qt::Key_Space); }},
        {"Alt+T", [](MainWindow& w) { key(&w, Qt::Key_T, Qt::AltModifier); }},
        {"the removal of entries itself", [](MainWindow& w) { w.removeSelected(); }},
        {"a second Delete All", [](MainWindow& w) { w.deleteAll(); }},
        {"printing", [](MainWindow& w) { w.printList(); }},
    };
    return commands;
}

// The four points in a run at which every command is tried.
enum class State { FirstSearch, SecondSearch, Deletion, QuestionOpen };

const char* nameOf(State s) {
    switch (s) {
    case State::FirstSearch:
        return "during a first search";
    case State::SecondSearch:
        return "during a second search, after one that found files";
    case State::Deletion:
        return "during Delete All";
    case State::QuestionOpen:
        return "while a question of Delete All is open";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

// Every command a user has, in every state of a run: none of them takes
// effect, asks anything or opens anything; the run then ends as it would
// have without them.
TEST(DuringARun, NothingButCancelTakesEffect) {
    // 4 states times 25 commands gives 100 cases. Each case gets its own fixture, so nothing one
    // command did can leak into the next.
    for (const State state :
         {State::FirstSearch, State::SecondSearch, State::Deletion, State::QuestionOpen}) {
        for (const Command& command : commands()) {
            SCOPED_TRACE(std::string(command.name) + " " + nameOf(state));
            WindowFixture f;
            // 3 folders of 10 files make the 30 matches checked below. The empty "other" folder
            // gives the directory list somewhere to move to.
            for (int d = 0; d < 3; ++d)
                for (int i = 0; i < 10; ++i)
                    f.home.file("start/d" + std::to_string(d) + "/f" + std::to_string(i) + ".bak");
            f.home.dir("start/other");
            MainWindow& w = f.create();
            w.show();
            ui(w).fileMask1->setChosen({kBak}, kBak);
            w.applyFileType();
            // Only the QuestionOpen state asks about each file. The others delete without per-file
            // questions.
            ui(w).chkConfirm->setChecked(state == State::QuestionOpen);
            const std::string root = f.home.path("start");
            // Every state but the first starts from a finished list of 30, so the command meets a
            // window that already holds a list.
            if (state != State::FirstSearch) {
                w.buildList();
                ASSERT_TRUE(waitIdle(w));
                ASSERT_EQ(ui(w).listBox1->count(), 30);
            }
            // Taken before the run starts. act compares against it after the command, while the
            // run is still going.
            const Inputs before = inputsOf(w);
            bool acted = false;
            std::set<std::string> disk;
            int listed = 0;
            // act records the disk and the row count just before the command, runs it, and lets
            // queued events through. It then checks that no box, no modal window, no input, no
            // file and no row changed, and that the session is still busy.
            const auto act = [&] {
                disk = diskState(root);
                listed = ui(w).listBox1->count();
                f.boxes.shown.clear();
                command.run(w);
                // Posted events are delivered here, so an effect the command only queued is
                // already visible to the checks that follow.
                QCoreApplication::processEvents();
                acted = true;
                EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.texts().join("|").toStdString();
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                EXPECT_TRUE(inputsOf(w) == before);
                EXPECT_EQ(diskState(root), disk);
                EXPECT_EQ(ui(w).listBox1->count(), listed);
                EXPECT_TRUE(w.session().isBusy());
            };
            if (state == State::QuestionOpen) {
                // The first per-file question is open: the commands come
                // from inside it; then Escape answers it (Cancel).
                f.boxes.whileShown = [&](const TestSupport::ShownBox&) {
                    // Only the first box shown triggers act. Any later box is left to be answered
                    // as usual.
                    if (acted)
                        return;
                    act();
                    f.boxes.shown.clear();
                };
                w.deleteAll();
                ASSERT_TRUE(waitIdle(w));
                EXPECT_TRUE(acted);
                // Cancelling the first question stops Delete All, so all 30 rows remain.
                EXPECT_EQ(ui(w).listBox1->count(), 30) << "the question was cancelled";
                // The gated path below does not apply to this state.
                continue;
            }
            const bool deleting = state == State::Deletion;
            // The run is held at a known point: after the first file is deleted in the Deletion
            // state, or after ten files are found in a search.
            RunGate gate(w.session(), [&] {
                return deleting ? w.session().deletedSoFar() >= 1 : w.session().filesFound() >= 10;
            });
            // The Yes answers Delete All's question in the Deletion state.
            f.boxes.script = {QMessageBox::Yes};
            if (deleting)
                w.deleteAll();
            else
                w.buildList();
            ASSERT_TRUE(gate.waitPaused());
            // The first refresh after the pause shows all the held run has
            // handed over: from then on only a command could change the
            // list, whatever the machine's load.
            QSignalSpy refreshed(&w.session(), &CleanupSession::progress);
            // The spy is made only after the pause, so the refresh it catches carries everything
            // the held run has handed over.
            ASSERT_TRUE(refreshed.wait(30000));
            act();
            // The run goes on only after act has checked everything, so any change seen could only
            // have come from the command.
            gate.release();
            ASSERT_TRUE(waitIdle(w));
            // Once released, a deletion empties the list of 30 and a search fills it to 30. The
            // button text back at "&Build List" shows the window left its running state.
            EXPECT_EQ(ui(w).listBox1->count(), deleting ? 0 : 30);
            EXPECT_TRUE(ui(w).btnBuildList->isEnabled());
            EXPECT_EQ(ui(w).btnBuildList->text(), "&Build List");
        }
    }
}

// While a search runs, the rows in view show the entries found so far and
// the list can be scrolled, as the user sees it on screen.
TEST(DuringARun, TheListFillsAsEntriesAreFound) {
    WindowFixture f;
    // 100 folders of 250 empty files make 25000 matches. Holding at 20000 leaves 5000 unfound, so
    // the search is certainly still running when the screen is read.
    for (int d = 0; d < 100; ++d)
        for (int i = 0; i < 250; ++i)
            f.home.file("start/d" + std::to_string(d) + "/f" + std::to_string(i) + ".bak", "");
    MainWindow& w = f.create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    // The search is held once it has found most of the files, so the
    // screen is looked at while it still runs, however slow the machine.
    RunGate gate(w.session(), [&] { return w.session().filesFound() >= 20000; });
    w.buildList();
    ASSERT_TRUE(gate.waitPaused());
    // The window's list can trail the worker, so the test waits up to 20 s for the 20000 rows to
    // arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(w).listBox1->count() >= 20000; }, 20000));
    // One refresh later, the view shows what was found.
    QSignalSpy refreshed(&w.session(), &CleanupSession::progress);
    ASSERT_TRUE(refreshed.wait(30000));
    ASSERT_TRUE(w.session().isSearching()) << "the search still runs";
    // Every second pixel in each direction is sampled. Two or more distinct colours mean rows were
    // drawn, not just background.
    const QImage shot = ui(w).listBox1->viewport()->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 1u) << "the list's viewport is not blank";
    EXPECT_GT(ui(w).listBox1->verticalScrollBar()->maximum(), 0) << "the scroll bar grew";
    EXPECT_TRUE(ui(w).listBox1->isEnabled()) << "the partial list can be scrolled";
    EXPECT_TRUE(ui(w).grpResults->title().contains(", searching"));
    gate.release();
    ASSERT_TRUE(waitIdle(w));
    // After release the list holds all 100 × 250 = 25000 files.
    EXPECT_EQ(ui(w).listBox1->count(), 25000);
}

// From the start of a search to its first match the list is empty and
// disabled, with no "<none>" in it; a search that finds nothing ends with
// "<none>" again.
TEST(DuringARun, TheListIsEmptyUntilTheFirstMatch) {
    WindowFixture f;
    // The only file is a .txt, so a search for .bak finds nothing.
    f.home.file("start/a.txt");
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    ASSERT_EQ(ui(w).listBox1->model()->rowCount(), 1) << "<none> before the search";
    std::atomic<bool> hold{true};
    // The hook spins until hold is cleared, so the search stays inside its first step. hold is
    // atomic because the hook polls it while this test thread clears it.
    w.session().setStepHook([&] {
        while (hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    w.buildList();
    QTest::qWait(3 * CleanupSession::kRefreshMs);
    ASSERT_TRUE(w.session().isSearching());
    EXPECT_EQ(ui(w).listBox1->model()->rowCount(), 0);
    EXPECT_FALSE(ui(w).listBox1->isEnabled());
    hold = false;
    ASSERT_TRUE(waitIdle(w));
    // The hook is removed once the run is idle, since it captures the local hold.
    w.session().setStepHook(nullptr);
    ASSERT_EQ(ui(w).listBox1->model()->rowCount(), 1);
    EXPECT_EQ(ui(w).listBox1->model()->index(0, 0).data().toString(), "<none>");
}

// After the directory or the file type changed, the list stays as it was
// built, and Delete All says what it deletes.
TEST(AStaleList, DeleteAllSaysWhereAndWithWhatItWasBuilt) {
    WindowFixture f;
    // These two files are the "2 files, 2 bytes" of the question.
    f.home.file("start/a.bak");
    f.home.file("start/b.bak");
    f.home.dir("other");
    const QString start = QString::fromStdString(f.home.path("start"));
    // This text matches the state each row resets to before building: subfolders on, age 0, no
    // skipped folders, tracked files spared.
    const QString filters = "with subfolders, any age, no skipped folders, tracked files spared";
    const QString question = "Are you sure you want to delete files in the list permanently?\n"
                             "2 files, 2 bytes, found in " +
                             start + " (DOS backup files (*.bak))\nFilters: " + filters;
    // Filters changed after Build List: the question says which, as the
    // list was built and as the window shows them now.
    const auto otherFilters = [](const QString& built, const QString& shown) {
        // The first argument is the filters as the list was built with them; the second is what
        // the window shows now.
        return "This list was built " + built + "; the window now shows " + shown + ".\n";
    };
    const QString otherFolder =
        "This list was built in " + start + ", not in the folder shown now.\n";
    const QString otherType =
        "This list was built for DOS backup files (*.bak), not for the file type shown now.\n";
    // Each row makes one change after Build List and gives the exact text expected. Notices go
    // before the shared question, folder before file type when both apply.
    const struct {
        const char* name;
        std::function<void(MainWindow&, WindowFixture&)> change;
        QString text;
    } rows[] = {
        {"nothing changed", [](MainWindow&, WindowFixture&) {}, question},
        {"another folder chosen",
         [](MainWindow& w, WindowFixture& fixture) {
             ui(w).directoryListBox1->setDirectory(
                 QByteArray::fromStdString(fixture.home.path("other")));
         },
         otherFolder + question},
        {"a folder handed over",
         [](MainWindow& w, WindowFixture& fixture) {
             ASSERT_TRUE(w.openDirectory(QByteArray::fromStdString(fixture.home.path("other"))));
         },
         otherFolder + question},
        {"another file type",
         [](MainWindow& w, WindowFixture&) {
             ui(w).fileMask1->setChosen({kUnits}, kUnits);
             w.applyFileType();
         },
         otherType + question},
        {"both",
         [](MainWindow& w, WindowFixture& fixture) {
             ui(w).directoryListBox1->setDirectory(
                 QByteArray::fromStdString(fixture.home.path("other")));
             ui(w).fileMask1->setChosen({kUnits}, kUnits);
             w.applyFileType();
         },
         otherFolder + otherType + question},
        {"Include Subdirs changed",
         [](MainWindow& w, WindowFixture&) { ui(w).chkIncludeSubdirs->setChecked(false); },
         otherFilters("with subfolders", "without subfolders") + question},
        {"Older than raised",
         [](MainWindow& w, WindowFixture&) { ui(w).spnOlderThan->setValue(90); },
         otherFilters("any age", "older than 90 days") + question},
        {"Skip folders typed",
         [](MainWindow& w, WindowFixture&) {
             w.findChild<QLineEdit*>("edtExclude")->setText("vendor;build");
         },
         otherFilters("no skipped folders", "skipping vendor, build") + question},
        {"sparing switched off",
         [](MainWindow& w, WindowFixture&) {
             w.findChild<QAction*>("mnuSpareTracked")->setChecked(false);
         },
         otherFilters("tracked files spared", "tracked files not spared") + question},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row creates the window and later rows reuse it. Each row therefore restores
        // every input to the built state before building.
        MainWindow& w = f.window ? *f.window : f.create();
        ui(w).fileMask1->setChosen({kBak}, kBak);
        w.applyFileType();
        ui(w).chkIncludeSubdirs->setChecked(true);
        ui(w).spnOlderThan->setValue(0);
        w.findChild<QLineEdit*>("edtExclude")->clear();
        w.findChild<QAction*>("mnuSpareTracked")->setChecked(true);
        ui(w).directoryListBox1->setDirectory(QByteArray::fromStdString(f.home.path("start")));
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        const QString caption = ui(w).grpResults->toolTip();
        EXPECT_EQ(caption, "Results: 2 files in " + start +
                               " (DOS backup files (*.bak))\nFilters: " + filters);
        row.change(w, f);
        // The tooltip is read back after the change: it must still describe the list as built.
        EXPECT_EQ(ui(w).grpResults->toolTip(), caption) << "the list stays what it was";
        EXPECT_EQ(ui(w).listBox1->count(), 2);
        // Without per-file confirmation Delete All asks one question. Answering No leaves both
        // files, and exactly one box's text is compared.
        ui(w).chkConfirm->setChecked(false);
        f.boxes.shown.clear();
        f.boxes.script = {QMessageBox::No};
        w.deleteAll();
        ASSERT_TRUE(waitIdle(w));
        EXPECT_EQ(f.boxes.texts(), QStringList{row.text});

        // Confirming each file, the first lines come first, in a box of
        // their own.
        ui(w).chkConfirm->setChecked(true);
        f.boxes.shown.clear();
        // With a notice, Ok dismisses the information box and Cancel answers the first per-file
        // question. Without one, only the warning box appears.
        f.boxes.script = {QMessageBox::Ok, QMessageBox::Cancel};
        w.deleteAll();
        ASSERT_TRUE(waitIdle(w));
        // Cutting the shared question off the end leaves only the notice. For "otherFolder +
        // question" that is otherFolder; for "nothing changed" it is empty.
        const QString notice = row.text.left(row.text.size() - question.size()).chopped(0);
        if (notice.isEmpty()) {
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0].type, QMessageBox::Warning) << "deleting for good";
        } else {
            ASSERT_EQ(f.boxes.shown.size(), 2u);
            EXPECT_EQ(f.boxes.shown[0].type, QMessageBox::Information);
            // Each notice string ends in a newline that the box text lacks, hence the added "\n".
            EXPECT_EQ(f.boxes.shown[0].text + "\n", notice);
        }
        // Both runs were declined, so the file must still be on disk.
        EXPECT_TRUE(QFileInfo::exists(start + "/a.bak"));
    }
}

TEST(AStaleList, ACancelledSearchSaysItsListIsIncomplete) {
    WindowFixture f;
    for (int i = 0; i < 20; ++i)
        f.home.file("start/f" + std::to_string(i) + ".bak");
    MainWindow& w = f.create();
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    {
        RunGate gate(w.session(), [&] { return w.session().filesFound() >= 5; });
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        w.buildList(); // Cancel
        gate.release();
        ASSERT_TRUE(waitIdle(w));
    }
    // The 5 files found before the pause stay listed; the other 15 of the 20 are never added.
    ASSERT_EQ(ui(w).listBox1->count(), 5);
    // section('\n', 0, 0) keeps the first line of the tooltip, leaving out the Filters line.
    EXPECT_EQ(ui(w).grpResults->toolTip().section('\n', 0, 0),
              "Results: 5 files in " + QString::fromStdString(f.home.path("start")) +
                  " (DOS backup files (*.bak)), incomplete");
    EXPECT_TRUE(ui(w).grpResults->title().endsWith(", incomplete"))
        << ui(w).grpResults->title().toStdString();
    ui(w).chkConfirm->setChecked(false);
    f.boxes.script = {QMessageBox::No};
    w.deleteAll();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_TRUE(f.boxes.shown[0].text.contains(
        " (the search was cancelled: the list is incomplete)\nFilters: "));
}

// A long directory is shortened in the caption's middle; the words stay.
TEST(AStaleList, TheCaptionFitsItsGroup) {
    WindowFixture f;
    // Two 60-character folder names make the path wider than the group box, so the title has to be
    // shortened.
    const std::string deep = "start/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/c";
    f.home.file(deep + "/x.bak");
    // The window opens directly in the deep folder, so the caption names the whole deep path.
    MainWindow& w = f.create(f.home.path(deep));
    w.show();
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    const QString title = ui(w).grpResults->title();
    EXPECT_TRUE(title.startsWith("Res&ults: 1 file in ")) << title.toStdString();
    // Either three dots or the single ellipsis character U+2026 is accepted as the mark of a
    // shortened path.
    EXPECT_TRUE(title.contains("...") || title.contains(QChar(0x2026))) << title.toStdString();
    EXPECT_TRUE(title.endsWith("(*.bak))")) << title.toStdString();
    EXPECT_EQ(ui(w).grpResults->toolTip().section('\n', 0, 0),
              "Results: 1 file in " + QString::fromStdString(f.home.path(deep)) +
                  " (DOS backup files (*.bak))")
        << "the whole caption is one hover away";
    // The shortened title, measured in the group's own font, must fit the group's width.
    EXPECT_LE(ui(w).grpResults->fontMetrics().horizontalAdvance(title), ui(w).grpResults->width());
}

// A folder the search could not read is named in a line under the list,
// with the folder and why a click (or a hover) away.
TEST(DuringARun, FoldersThatCouldNotBeReadAreNamedUnderTheList) {
    WindowFixture f;
    f.home.file("start/a.bak");
    f.home.file("start/sub/b.bak");
    f.home.file("outside/b.bak");
    MainWindow& w = f.create();
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    // Once the start folder is read, sub becomes a link: it is never
    // entered, and it is named.
    bool swapped = false;
    w.session().setStepHook([&] {
        // std::exchange returns the old flag and sets it, so the swap happens at the first step
        // only.
        if (std::exchange(swapped, true))
            return;
        // sub is moved away and a link to "outside" takes its place. neither sub/b.bak nor
        // outside/b.bak may be listed, which leaves only a.bak.
        rename(f.home.path("start/sub").c_str(), f.home.path("sub.old").c_str());
        f.home.link("start/sub", f.home.path("outside"));
    });
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    w.session().setStepHook(nullptr);
    EXPECT_EQ(ui(w).listBox1->count(), 1);
    EXPECT_TRUE(ui(w).lblOutcome->text().contains("1 folder could not be read"))
        << ui(w).lblOutcome->text().toStdString();
    const QString details = "These folders could not be read, so nothing in them is listed:\n" +
                            QString::fromStdString(f.home.path("start/sub")) +
                            ": It was replaced (by a link or a file) during the search.";
    EXPECT_EQ(ui(w).lblOutcome->toolTip(), details);
    f.boxes.shown.clear();
    // Emitted as a click on the link would, which opens the details in a box.
    emit ui(w).lblOutcome->linkActivated("#");
    EXPECT_EQ(f.boxes.texts(), QStringList{details});
    EXPECT_TRUE(f.boxes.shown.empty() || f.boxes.shown[0].type == QMessageBox::Information);
}

// Forty read-only files cost one box: Skip All counts the rest, which one
// information box lists at the end; the line under the list says what the
// run did.
TEST(DeleteAllEnds, WithOneLineAndTheSkippedFailures) {
    WindowFixture f;
    for (int i = 0; i < 40; ++i) {
        // Numbering from 100 gives all 40 names three digits. With a.bak and z.bak the list has 42
        // files.
        const std::string name = "start/ro" + std::to_string(100 + i) + ".bak";
        f.home.file(name);
        f.home.setMode(name, 0444);
    }
    f.home.file("start/a.bak");
    f.home.file("start/z.bak");
    MainWindow& w = f.create();
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    ui(w).chkConfirm->setChecked(false);
    // Yes answers the overall question. NoToAll, offered as Skip All on the first failure box,
    // counts the remaining failures without asking again.
    f.boxes.script = {QMessageBox::Yes, QMessageBox::NoToAll};
    w.deleteAll();
    ASSERT_TRUE(waitIdle(w));
    // The three boxes are the question, the first failure, and the closing list.
    ASSERT_EQ(f.boxes.shown.size(), 3u);
    EXPECT_EQ(f.boxes.shown[1].buttons,
              QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::NoToAll);
    EXPECT_EQ(f.boxes.shown[2].type, QMessageBox::Information);
    EXPECT_TRUE(f.boxes.shown[2].text.startsWith("These files could not be deleted:\n"));
    // The closing box is a header line plus the 39 skipped names joined by newlines: 1 + 38 = 39
    // newlines.
    EXPECT_EQ(f.boxes.shown[2].text.count('\n'), 39);
    // a.bak and z.bak are deleted. The 40 read-only files stay listed as the failures.
    EXPECT_EQ(ui(w).lblOutcome->text(), "2 deleted, 40 failed, 2 bytes freed");
    EXPECT_EQ(ui(w).listBox1->count(), 40);
    EXPECT_FALSE(ui(w).labelFilesFound->isHidden());
    EXPECT_TRUE(ui(w).lblProgress->isHidden());

    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    // A new Build List clears the previous run's outcome line.
    EXPECT_EQ(ui(w).lblOutcome->text(), "") << "a new list has no outcome yet";
}

} // namespace

namespace {

// ---- the result list as a table ----------------------------------------------

QStringList row(const ResultListModel& m, int row) {
    // Reads the display text of every column of one row, in column order.
    QStringList cells;
    for (int c = 0; c < ResultListModel::ColumnCount; ++c)
        cells << m.index(row, c).data().toString();
    return cells;
}

TEST(ResultTable, ColumnsSortingAndTotals) {
    WindowFixture f;
    // Sizes of 3000, 12 and 1 bytes give "3.0 kB", "12 bytes" and "1 byte". 3000 shown as 3.0 kB
    // means units of 1000.
    f.home.file("start/big.bak", std::string(3000, 'x'));
    f.home.file("start/sub/Alpha.bak", std::string(12, 'a'));
    f.home.file("start/sub/deeper/zed.bak", "1");
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({kBak}, kBak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    ResultListModel& m = w.session().results();
    ASSERT_EQ(m.count(), 3);
    // In path order: name, folder relative to the list's folder ("." for it
    // itself), size, time; the whole path in the tooltip.
    EXPECT_EQ(row(m, 0).mid(0, 3), (QStringList{"big.bak", ".", "3.0 kB"}));
    EXPECT_EQ(row(m, 1).mid(0, 3), (QStringList{"Alpha.bak", "sub", "12 bytes"}));
    EXPECT_EQ(row(m, 2).mid(0, 3), (QStringList{"zed.bak", "sub/deeper", "1 byte"}));
    EXPECT_FALSE(row(m, 0)[3].isEmpty()) << "a modification time";
    EXPECT_EQ(m.index(1, 0).data(Qt::ToolTipRole).toString(),
              QString::fromStdString(f.home.path("start/sub/Alpha.bak")));
    // The flags are masked with AlignRight, so vertical alignment bits do not matter.
    EXPECT_EQ(m.index(0, ResultListModel::SizeColumn).data(Qt::TextAlignmentRole).toInt() &
                  Qt::AlignRight,
              Qt::AlignRight);
    // The total is 3000 + 12 + 1 = 3013 bytes, shown as 3.0 kB.
    EXPECT_EQ(ui(w).lblListTotal->text(), "3 files, 3.0 kB");

    // The selection keeps its entries through a sort; its total shows.
    ui(w).listBox1->setCurrentRow(1, true);
    EXPECT_EQ(ui(w).lblSelected->text(), "Selected: 1 file, 12 bytes");
    auto* header = ui(w).listBox1->horizontalHeader();
    // The click lands 5 px into the column's section, in the header viewport's coordinates.
    const auto click = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    const auto names = [&] {
        QStringList out;
        for (int r = 0; r < m.count(); ++r)
            out << m.index(r, 0).data().toString();
        return out;
    };
    // By size the order is 1, 12, 3000 bytes. A second click on the same column reverses it.
    click(ResultListModel::SizeColumn);
    EXPECT_EQ(names(), (QStringList{"zed.bak", "Alpha.bak", "big.bak"})) << "smallest first";
    click(ResultListModel::SizeColumn);
    EXPECT_EQ(names(), (QStringList{"big.bak", "Alpha.bak", "zed.bak"})) << "again: reversed";
    click(ResultListModel::NameColumn);
    EXPECT_EQ(names(), (QStringList{"Alpha.bak", "big.bak", "zed.bak"}));
    EXPECT_EQ(ui(w).listBox1->selectedRows(), std::vector<int>{0}) << "Alpha.bak stays selected";
    EXPECT_EQ(ui(w).lblSelected->text(), "Selected: 1 file, 12 bytes");

    // Delete takes the selection out, and selects the row that is current
    // now, so Delete again takes that one out too.
    ui(w).listBox1->setFocus();
    QTest::keyClick(ui(w).listBox1, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"big.bak", "zed.bak"}));
    EXPECT_EQ(ui(w).listBox1->selectedRows(), std::vector<int>{0});
    QTest::keyClick(ui(w).listBox1, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"zed.bak"}));
    EXPECT_EQ(ui(w).lblListTotal->text(), "1 file, 1 byte");

    // A new list comes in path order.
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    // The new list ignores the last sort and comes back in path order.
    EXPECT_EQ(names(), (QStringList{"big.bak", "Alpha.bak", "zed.bak"}));
    EXPECT_TRUE(f.boxes.shown.empty());
}

// A directory listed whole is one row: "name/", its folder, its size and
// its number of files; the totals count folders; Delete All asks about
// folders and leaves what is beside them.
TEST(ResultTable, DirectoriesListedWholeAreRowsOfTheirOwn) {
    // Selects the type whose rows are whole folders, shown as "Python caches" in the type column.
    constexpr int kPythonCaches = 10;
    WindowFixture f;
    f.home.file("start/pkg/__pycache__/a.pyc", std::string(2000, 'a'));
    f.home.file("start/pkg/__pycache__/b.pyc", std::string(48, 'b'));
    f.home.file("start/.mypy_cache/x.json", "{}");
    f.home.file("start/pkg/mod.py");
    f.home.file("start/pkg/pyproject.toml");
    f.home.file("start/vendor/__pycache__/v.pyc");
    // A folder's time is its newest file's.
    constexpr std::int64_t kOld = 1500000000, kNew = 1600000000, kJson = 1550000000;
    f.home.setTime("start/pkg/__pycache__/a.pyc", kNew);
    f.home.setTime("start/pkg/__pycache__/b.pyc", kOld);
    f.home.setTime("start/.mypy_cache/x.json", kJson);
    // Formatted with the current locale's short format, so the expected cell follows the machine's
    // locale.
    const auto when = [](std::int64_t t) {
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QLocale::ShortFormat);
    };
    MainWindow& w = f.create();
    w.show();
    ui(w).fileMask1->setChosen({kPythonCaches}, kPythonCaches);
    w.applyFileType();
    EXPECT_FALSE(ui(w).chkMatch->isVisible());
    QLineEdit* exclude = w.findChild<QLineEdit*>("edtExclude");
    ASSERT_NE(exclude, nullptr);
    // Spaces around the name and a trailing "/" are accepted, and vendor is skipped: its
    // __pycache__ is neither listed nor deleted.
    exclude->setText(" vendor/ ");
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    const ResultListModel& m = w.session().results();
    // Two rows: .mypy_cache with 2 bytes, and pkg/__pycache__ with 2000 + 48 = 2048 bytes, shown
    // as 2.0 kB.
    ASSERT_EQ(m.count(), 2);
    // Its type, and its project: the nearest folder above with a
    // project's own file.
    EXPECT_EQ(row(m, 0),
              (QStringList{".mypy_cache/", ".", "2 bytes", when(kJson), "Python caches", ""}));
    // The project column says pkg because pkg holds pyproject.toml. .mypy_cache sits in the start
    // folder, which has no such file, so its cell is empty.
    EXPECT_EQ(row(m, 1),
              (QStringList{"__pycache__/", "pkg", "2.0 kB", when(kNew), "Python caches", "pkg"}));
    EXPECT_TRUE(m.index(1, 0).data(Qt::ToolTipRole).toString().endsWith("\n2 files"));
    // Three files in total: a.pyc, b.pyc and x.json. 2050 bytes show as 2.0 kB.
    EXPECT_EQ(ui(w).lblListTotal->text(), "2 folders with 3 files, 2.0 kB");
    EXPECT_EQ(ui(w).grpResults->title().left(20), "Res&ults: 2 folders ");
    ui(w).listBox1->setCurrentRow(1, true);
    EXPECT_EQ(ui(w).lblSelected->text(), "Selected in pkg: 1 folder with 2 files, 2.0 kB");

    ui(w).chkConfirm->setChecked(false);
    f.boxes.script = {QMessageBox::Yes};
    // Yes answers the one question. Both folders go with their contents, while mod.py beside them
    // stays.
    w.deleteAll();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_FALSE(f.boxes.shown.empty());
    EXPECT_TRUE(f.boxes.texts()[0].contains("\n2 folders with 3 files, 2.0 kB, found in "))
        << f.boxes.texts()[0].toStdString();
    EXPECT_FALSE(TestSupport::exists(f.home.path("start/pkg/__pycache__")));
    EXPECT_FALSE(TestSupport::exists(f.home.path("start/.mypy_cache")));
    EXPECT_TRUE(TestSupport::exists(f.home.path("start/pkg/mod.py")));
    EXPECT_TRUE(TestSupport::exists(f.home.path("start/vendor/__pycache__/v.pyc")))
        << "a skipped folder";

    // A pattern that can match no folder's name is refused before the search.
    f.boxes.shown.clear();
    exclude->setText("vendor;src/lib");
    w.buildList();
    // The refused pattern stops Build List before any run starts, so the session is never busy.
    EXPECT_FALSE(w.session().isBusy());
    ASSERT_EQ(f.boxes.texts().size(), 1);
    EXPECT_EQ(f.boxes.texts()[0],
              "Skip folders: the folder pattern \"src/lib\" cannot be used: it holds a "
              "\"/\".");
    // Focus goes back to the Skip folders field so the pattern can be corrected at once.
    EXPECT_EQ(QApplication::focusWidget(), exclude);
    // m refers to the session's own results, which the deletion emptied and the refused build left
    // alone.
    EXPECT_EQ(m.count(), 0) << "the list of before was emptied by the deletion";
}

} // namespace
