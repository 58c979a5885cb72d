// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorywidgets.h"
#include "list/listorder.h"
#include "mainwindow.h"
#include "resultlistview.h"
#include "support/foundentries.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>

#include "support/qtprint.h"

#include <algorithm>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using TestSupport::exists;
using TestSupport::openDescriptors;
using TestSupport::TempTree;
using namespace Varnolt;
using TestSupport::ui;
using TestSupport::WindowFixture;

namespace {

// Indexes of the file-type choices as setChosen takes them. Bak = 3 is the choice that
// ClosingDuringASearchStopsItAndWritesSettings later finds stored as "Index=3" in the written
// settings.
enum Entry { UnitsAndBackups = 0, Backups = 1, Units = 2, Bak = 3, AllFiles = 4 };

QStringList listed(const MainWindow& w) {
    QStringList out;
    for (int i = 0; i < ui(w).listBox1->count(); ++i)
        out << ui(w).listBox1->text(i);
    return out;
}

using TestSupport::RunGate;
using TestSupport::waitIdle;

// Delete All as the user starts it, to its end.
void deleteAllToItsEnd(MainWindow& w) {
    // The fixture's scripted answers are used up by the questions deleteAll asks. Waiting for idle
    // makes the list, the files on disk and the outcome line final before the caller checks them.
    w.deleteAll();
    ASSERT_TRUE(waitIdle(w));
}

// Each test gets its own WindowFixture, with a temporary home tree, a message-box script and a
// record of the boxes shown. build() reuses one window across the rounds of a test.
class Commands : public ::testing::Test {
protected:
    // Builds the list over the fixture's "start" directory.
    MainWindow& build(Entry e, bool subdirs = true) {
        // Reuses the window when the test already made one, so loops that call build() several
        // times keep their place, their settings and the fixture's record of boxes in one window.
        MainWindow& w = m_f.window ? *m_f.window : m_f.create();
        // setChosen only marks the entry. applyFileType must follow so the window takes the masks,
        // and the Match box visibility, from it before the search starts.
        ui(w).fileMask1->setChosen({e}, e);
        w.applyFileType();
        // Set before buildList because the session keeps the subfolder choice the list was built
        // with (see StartDirectoryAndSubdirChoiceAreKept); a later change would not reach this
        // list.
        ui(w).chkIncludeSubdirs->setChecked(subdirs);
        w.buildList();
        // EXPECT rather than ASSERT, so the window is still returned when the wait times out and
        // the caller's own checks report what was found.
        EXPECT_TRUE(waitIdle(w));
        return w;
    }
    // The absolute path of an entry under start, as the list's text shows it. For example,
    // p("a.bak") gives the fixture home's "start/a.bak".
    QString p(const std::string& rel) {
        return QString::fromStdString(m_f.home.path("start/" + rel));
    }
    // ", found in START (TYPE)" as the overall question ends its size line,
    // then the line of the filters the window built the list with.
    QString foundIn(const char* type = "DOS backup files (*.bak)") {
        // This tail holds only for a list built by build() with its defaults. Subfolders on, no
        // age limit, no skipped folders and tracked files spared give exactly this filters line.
        return ", found in " + QString::fromStdString(m_f.home.path("start")) + " (" + type +
               ")\nFilters: with subfolders, any age, no skipped folders, tracked files "
               "spared";
    }

    // Owns the temporary tree and the window. Both go when the test ends, unless a test calls
    // destroy() earlier to have the settings written.
    WindowFixture m_f;
};

// Total Dirs counts each directory searched once, Files Found each file
// once, however many masks of the file type match it.
TEST_F(Commands, CountsAreDirectoriesSearchedAndFilesFound) {
    // Four directories with subfolders on: start, one, one/two and the empty three. The empty one
    // still counts as searched.
    m_f.home.file("start/a.dcu");
    m_f.home.file("start/one/b.~pas");
    m_f.home.file("start/one/two/c.bak");
    m_f.home.file("start/one/two/c.~bak.dcu");
    m_f.home.dir("start/three");
    // Worked case: Bak with subfolders meets 4 directories and only c.bak. c.~bak.dcu does not end
    // in .bak. Without subfolders only start is searched, so there is 1 directory, and a.dcu is
    // its only match.
    const struct {
        Entry e;
        bool subdirs;
        const char* dirs;
        const char* files;
    } cases[] = {
        {Bak, true, "4", "1"},
        {UnitsAndBackups, true, "4", "3"},
        {UnitsAndBackups, false, "1", "1"},
        {Units, false, "1", "1"},
    };
    // Every round builds again in the same window. The counters must show this build's numbers,
    // not add to the last one's.
    for (const auto& c : cases) {
        MainWindow& w = build(c.e, c.subdirs);
        EXPECT_EQ(ui(w).labelTotDirs->text(), c.dirs) << c.e;
        EXPECT_EQ(ui(w).labelFilesFound->text(), c.files) << c.e;
        // The session's own count of listed files agrees with the label as text.
        EXPECT_EQ(QString::number(w.session().filesListed()), c.files);
        // The session records the subfolder choice of the build, which the overall question's
        // filters line repeats later.
        EXPECT_EQ(w.session().searchedSubdirs(), c.subdirs);
    }
}

TEST_F(Commands, ResultsKeepTheirRealNamesInCollationOrder) {
    // Names that differ only in case, one in a subfolder, and one holding a byte that is not valid
    // UTF-8. They test both the order and the text the list shows.
    for (const char* n : {"Zeta.BAK", "alpha.bak", "Beta.bak", "sub/Gamma.Bak", "bad\xff.bak"})
        m_f.home.file(std::string("start/") + n);
    MainWindow& w = build(Bak);
    // The order ignores case. The invalid byte is shown escaped as \xFF in the text, and it sorts
    // with the other b names.
    EXPECT_EQ(listed(w), (QStringList{p("alpha.bak"), p("bad\\xFF.bak"), p("Beta.bak"),
                                      p("sub/Gamma.Bak"), p("Zeta.BAK")}));
    // path() gives the raw bytes of row 1, not the escaped text. Deletion works on these bytes, so
    // the file it reaches is the one found.
    EXPECT_EQ(ui(w).listBox1->path(1),
              QByteArray::fromStdString(m_f.home.path("start/bad\xff.bak")))
        << "the entry keeps the name's own bytes";
    // After a list with entries, the list is enabled and its first row is current. The commands
    // that act on the list are shown, and the controls the search disabled are enabled again.
    EXPECT_TRUE(ui(w).listBox1->isEnabled());
    EXPECT_EQ(ui(w).listBox1->currentRow(), 0);
    EXPECT_TRUE(ui(w).btnRemove->isVisibleTo(&w));
    EXPECT_TRUE(ui(w).fileDelete->isVisible());
    EXPECT_TRUE(ui(w).filePrint1->isVisible());
    EXPECT_EQ(ui(w).btnBuildList->text(), "&Build List");
    EXPECT_TRUE(ui(w).directoryListBox1->isEnabled());
    EXPECT_TRUE(ui(w).h1->menuAction()->isEnabled());
}

TEST_F(Commands, NothingFoundLeavesThePlaceholder) {
    // readme.txt matches no .bak mask. The empty sub still counts, so 2 directories are searched
    // and none of their files is found.
    m_f.home.file("start/readme.txt");
    m_f.home.dir("start/sub");
    MainWindow& w = build(Bak);
    EXPECT_EQ(ui(w).labelTotDirs->text(), "2");
    EXPECT_EQ(ui(w).labelFilesFound->text(), "0");
    EXPECT_FALSE(ui(w).listBox1->isEnabled());
    EXPECT_EQ(ui(w).listBox1->model()->index(0, 0).data().toString(), "<none>");
    EXPECT_FALSE(ui(w).btnDeleteFile->isVisibleTo(&w));
}

TEST_F(Commands, StartDirectoryAndSubdirChoiceAreKept) {
    m_f.home.file("start/a.bak");
    MainWindow& w = build(Bak, true);
    // Changing the subfolder box and the directory after the build must not alter what the session
    // recorded. Delete All and its question rely on that record.
    ui(w).chkIncludeSubdirs->setChecked(false);
    m_f.home.dir("elsewhere");
    ui(w).directoryListBox1->setDirectory(QByteArray::fromStdString(m_f.home.path("elsewhere")));
    EXPECT_EQ(w.session().startDir(), QByteArray::fromStdString(m_f.home.path("start")));
    EXPECT_TRUE(w.session().searchedSubdirs());
}

TEST_F(Commands, CancelDuringTheFirstMaskSkipsTheSecond) {
    // Twenty .dcu files at the top keep the first mask busy. sub/x.dcu and y.~pas are only reached
    // later, or by the second mask.
    for (int i = 0; i < 20; ++i)
        m_f.home.file("start/u" + std::to_string(i) + ".dcu");
    m_f.home.file("start/sub/x.dcu");
    m_f.home.file("start/y.~pas");
    MainWindow& w = m_f.create();
    // The gate holds the run at the first step where one file has been found, and keeps it there
    // until release(). It is made before buildList so that this first step cannot pass unheld.
    RunGate gate(w.session(), [&] { return w.session().filesFound() >= 1; });
    ui(w).fileMask1->setChosen({UnitsAndBackups}, UnitsAndBackups);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(gate.waitPaused());
    // While the run is held, Build List has turned into Cancel, the cursor is busy, and the mask,
    // the help menu entry and the Build List command are disabled.
    EXPECT_EQ(ui(w).btnBuildList->text(), "&Cancel");
    EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(ui(w).fileMask1->isEnabled());
    EXPECT_FALSE(ui(w).h1->menuAction()->isEnabled());
    EXPECT_FALSE(ui(w).mnuBuildList->isEnabled());
    EXPECT_FALSE(ui(w).btnDeleteFile->isVisibleTo(&w));
    // This click is the Cancel. The button is disabled at once, so a second click cannot queue
    // another Cancel while the worker is still held.
    ui(w).btnBuildList->click();
    EXPECT_FALSE(ui(w).btnBuildList->isEnabled()) << "a second Cancel cannot follow";
    // Released only after the Cancel, so the worker sees the Cancel at its next step and stops
    // there.
    gate.release();
    ASSERT_TRUE(waitIdle(w));
    // The busy cursor was set on the window itself, and the run's end puts the arrow back.
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor) << "the window's own cursor is back";
    EXPECT_EQ(ui(w).labelFilesFound->text(), "1");
    // One directory and one file: the walk stopped inside start with its first .dcu. Neither sub
    // nor the second mask's y.~pas was reached.
    EXPECT_EQ(ui(w).labelTotDirs->text(), "1") << "the second mask was not walked";
    EXPECT_EQ(ui(w).listBox1->count(), 1);
    EXPECT_TRUE(listed(w)[0].endsWith(".dcu"));
    EXPECT_EQ(ui(w).btnBuildList->text(), "&Build List");
    EXPECT_TRUE(ui(w).btnBuildList->isEnabled());
    EXPECT_TRUE(ui(w).mnuBuildList->isEnabled());
    EXPECT_FALSE(w.session().isSearching());
    // A cancelled search marks the results group title as incomplete, so the partial list is not
    // taken for a whole one.
    EXPECT_TRUE(ui(w).grpResults->title().endsWith(", incomplete"))
        << ui(w).grpResults->title().toStdString();
}

// A directory handed over by another copy while the window is busy only
// brings the window to the front at once: it is applied once the search
// has ended, or the open dialog has closed.
TEST_F(Commands, ABusyWindowAppliesAHandedOverDirectoryWhenFree) {
    // Two files, so the gate can hold the search after the first one while work is still left.
    m_f.home.file("start/a.bak");
    m_f.home.file("start/b.bak");
    m_f.home.dir("other");
    m_f.home.dir("third");
    const QByteArray other = QByteArray::fromStdString(m_f.home.path("other"));
    const QByteArray third = QByteArray::fromStdString(m_f.home.path("third"));
    MainWindow& w = m_f.create();
    // The directory the window opened in, as the directory box shows it before any handover.
    const QByteArray start = ui(w).directoryListBox1->directory();
    {
        RunGate gate(w.session(), [&] { return w.session().filesFound() >= 1; });
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        // While searching, openDirectory returns false and only keeps the directory for later. The
        // box and the search are left as they are.
        EXPECT_FALSE(w.openDirectory(other));
        EXPECT_EQ(ui(w).directoryListBox1->directory(), start) << "not while searching";
        gate.release();
        ASSERT_TRUE(waitIdle(w));
    }
    // The kept directory is applied once the search ends. The session's start directory stays the
    // searched one, so the list and its record still agree.
    EXPECT_EQ(ui(w).directoryListBox1->directory(), other) << "applied when the search ended";
    EXPECT_EQ(w.session().startDir(), start) << "the list is the one that was searched";

    // A modal dialog owned by the window. While it is open, a handed-over directory waits just as
    // it does during a search.
    QDialog dialog(&w);
    dialog.setModal(true);
    dialog.show();
    EXPECT_FALSE(w.openDirectory(third));
    // A quarter second of event processing shows that the handover is held back, not merely
    // waiting for the event loop to reach it.
    QTest::qWait(250);
    EXPECT_EQ(ui(w).directoryListBox1->directory(), other) << "not under an open dialog";
    dialog.close();
    // Closing the dialog lets the held directory through, by way of the event loop, so it is
    // waited for rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui(w).directoryListBox1->directory() == third; }));
    // Neither handover showed a message box. The window only came to the front.
    EXPECT_TRUE(m_f.boxes.shown.empty());
}

TEST_F(Commands, ClosingDuringASearchStopsItAndWritesSettings) {
    // Five subfolders, each with one file, so a search held after the first file still has work
    // left.
    for (int i = 0; i < 5; ++i)
        m_f.home.file("start/d" + std::to_string(i) + "/f.bak");
    MainWindow& w = m_f.create();
    w.show();
    {
        RunGate gate(w.session(), [&] { return w.session().filesFound() >= 1; });
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        // Closing while the run is held cannot finish until the worker is free. The window stays
        // visible until release() lets the worker see the stop.
        w.close();
        EXPECT_TRUE(w.isVisible()) << "the window waits for the run to stop";
        gate.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    }
    // The stop was taken at the held step, so no second file was counted.
    EXPECT_EQ(ui(w).labelFilesFound->text(), "1");
    EXPECT_FALSE(w.session().isSearching());
    // Destroying the window writes its settings. The stored file-type index is Bak's 3.
    m_f.destroy();
    EXPECT_NE(m_f.readIni().find("Index=3"), std::string::npos);
}

TEST_F(Commands, AWalkThatFailsIsReportedAndTheWindowReturnsToIdle) {
    m_f.home.file("start/sub/a.bak");
    // The window opens in start/sub itself, so the walk will start from that directory.
    MainWindow& w = m_f.create(m_f.home.path("start/sub"));
    // This rmdir must fail, because the directory still holds a.bak. It shows the tree is as built
    // before the test removes it.
    ASSERT_EQ(rmdir(m_f.home.path("start/sub").c_str()), -1); // not empty
    unlink(m_f.home.path("start/sub/a.bak").c_str());
    // With the file and then the directory gone, the window's directory no longer exists when the
    // search starts.
    rmdir(m_f.home.path("start/sub").c_str());
    build(Bak);
    // The failed walk shows a single error box, and the window returns to idle with its controls
    // enabled.
    EXPECT_EQ(m_f.boxes.texts(), QStringList{"Invalid filename"});
    EXPECT_TRUE(m_f.boxes.shown[0].isError);
    EXPECT_FALSE(w.session().isSearching());
    EXPECT_EQ(ui(w).btnBuildList->text(), "&Build List");
    EXPECT_TRUE(ui(w).fileMask1->isEnabled());
}

// ---- Delete All -----------------------------------------------------------

TEST_F(Commands, OverallQuestionWhenConfirmIsOff) {
    // Each file is created without contents of its own. The question's "3 bytes" shows each one
    // holds a single byte.
    for (const char* n : {"a.bak", "b.bak", "c.bak"})
        m_f.home.file(std::string("start/") + n);
    // No comes first. It deletes nothing, so the Yes round builds and deletes the same three
    // files.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        MainWindow& w = build(Bak);
        ui(w).chkConfirm->setChecked(false);
        // Boxes from the build are cleared, so only the deletion's questions are counted.
        m_f.boxes.shown.clear();
        m_f.boxes.script = {answer};
        deleteAllToItsEnd(w);
        ASSERT_EQ(m_f.boxes.shown.size(), 1u);
        EXPECT_EQ(m_f.boxes.shown[0].text,
                  "Are you sure you want to delete files in the list permanently?\n"
                  "3 files, 3 bytes" +
                      foundIn());
        // The overall question offers only Yes and No. There is no per-file Cancel when
        // confirmation of each file is off.
        EXPECT_EQ(m_f.boxes.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No) {
            EXPECT_EQ(ui(w).listBox1->count(), 3);
            EXPECT_EQ(ui(w).listBox1->currentRow(), 0);
            EXPECT_TRUE(exists(m_f.home.path("start/a.bak")));
        } else {
            EXPECT_EQ(ui(w).listBox1->count(), 0);
            EXPECT_FALSE(ui(w).listBox1->isEnabled());
            EXPECT_FALSE(ui(w).btnDeleteFile->isVisibleTo(&w));
            // The Files Found label still shows the search's 3 after the list is emptied. Only the
            // list itself reflects the deletion.
            EXPECT_EQ(ui(w).labelFilesFound->text(), "3") << "the counter keeps the last count";
            EXPECT_FALSE(exists(m_f.home.path("start/c.bak")));
            // The directory's file list beside the results is read again after the run, and none
            // of the three remains in it.
            EXPECT_EQ(ui(w).fileListBox1->count(), 0) << "the file list was read again";
            EXPECT_EQ(ui(w).lblOutcome->text(), "3 deleted, 0 failed, 3 bytes freed");
        }
    }
}

// A deletion that cannot be undone is asked with a warning; a move to the
// trash with a question. Yes stays the default either way.
TEST_F(Commands, APermanentDeletionIsAskedWithAWarning) {
    // One file; every case declines its only question, so a.bak stays for the next round's build.
    m_f.home.file("start/a.bak");
    const struct {
        bool toTrash, confirmEach;
        QMessageBox::Icon icon;
    } cases[] = {{false, false, QMessageBox::Warning},
                 {false, true, QMessageBox::Warning},
                 {true, false, QMessageBox::Question},
                 {true, true, QMessageBox::Question}};
    for (const auto& c : cases) {
        // Names the case in any failure, since the four rounds share one window and one file.
        SCOPED_TRACE(std::string(c.toTrash ? "trash" : "permanent") +
                     (c.confirmEach ? ", each file" : ", all at once"));
        MainWindow& w = build(Bak);
        ui(w).mnuMoveToTrash->setChecked(c.toTrash);
        ui(w).chkConfirm->setChecked(c.confirmEach);
        m_f.boxes.shown.clear();
        // Per-file confirmation asks with Cancel, the overall question with No. Declining means
        // nothing moves, so no file reaches a real trash even though XDG_DATA_HOME is not set
        // here.
        m_f.boxes.script = {c.confirmEach ? QMessageBox::Cancel : QMessageBox::No};
        deleteAllToItsEnd(w);
        ASSERT_EQ(m_f.boxes.shown.size(), 1u);
        // The icon depends only on whether the files go to the trash: a warning for permanent
        // deletion, a question for the trash.
        EXPECT_EQ(m_f.boxes.shown[0].type, c.icon);
        EXPECT_TRUE(exists(m_f.home.path("start/a.bak")));
    }
}

TEST_F(Commands, PerFileAnswers) {
    const struct {
        // Worked case 1: Yes deletes a, No keeps b, and YesToAll deletes c, d and e without
        // further boxes, so 3 boxes. Case 2: Cancel at b stops the run. Case 3 asks all five.
        std::vector<QMessageBox::StandardButton> answers;
        size_t boxes;
        std::vector<bool> left; // a..e still there afterwards
    } cases[] = {
        {{QMessageBox::Yes, QMessageBox::No, QMessageBox::YesToAll},
         3,
         {false, true, false, false, false}},
        {{QMessageBox::Yes, QMessageBox::Cancel}, 2, {false, true, true, true, true}},
        {{QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No},
         5,
         {true, true, true, true, true}},
    };
    const char* names[] = {"a.bak", "b.bak", "c.bak", "d.bak", "e.bak"};
    for (const auto& c : cases) {
        // The files are written again each round, since the earlier rounds deleted some of them.
        for (const char* n : names)
            m_f.home.file(std::string("start/") + n);
        MainWindow& w = build(Bak);
        ui(w).chkConfirm->setChecked(true);
        m_f.boxes.shown.clear();
        m_f.boxes.script.assign(c.answers.begin(), c.answers.end());
        deleteAllToItsEnd(w);
        ASSERT_EQ(m_f.boxes.shown.size(), c.boxes);
        // The first box always asks about a.bak, with its size in the singular: 1 byte.
        EXPECT_EQ(m_f.boxes.shown[0].text,
                  "Are you sure you want to delete this file permanently?\n\nFile: " + p("a.bak") +
                      " (1 byte)\n");
        EXPECT_EQ(m_f.boxes.shown[0].buttons,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll);
        QStringList left;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(exists(m_f.home.path(std::string("start/") + names[i])), c.left[i])
                << names[i];
            if (c.left[i])
                left << p(names[i]);
        }
        // The list keeps exactly the files declined or not reached, in a..e order, which is the
        // list's own order.
        EXPECT_EQ(listed(w), left);
    }
}

TEST_F(Commands, MatchRuleSparesUnitsWithoutSource) {
    // The companion rule: a .dcu is deleted only when a .pas of the same name, in any case, is a
    // file beside it. A directory named unit3.pas and a file named .unit4.pas do not count.
    m_f.home.file("start/unit1.dcu");
    m_f.home.file("start/UNIT1.PAS"); // companion in another case
    m_f.home.file("start/unit2.dcu"); // no companion
    m_f.home.file("start/unit3.dcu");
    m_f.home.dir("start/unit3.pas"); // a directory is no companion
    m_f.home.file("start/unit4.dcu");
    m_f.home.file("start/.unit4.pas");
    // A directory whose name ends in .dcu is not listed itself, while unit5.dcu inside it has its
    // companion Unit5.Pas and goes.
    m_f.home.file("start/x.dcu/unit5.dcu"); // directory name ends in .dcu too
    m_f.home.file("start/x.dcu/Unit5.Pas");
    m_f.home.file("start/y.dcu/unit6.dcu");

    const struct {
        bool match;
        QStringList left;
    } cases[] = {
        {true, {p("unit2.dcu"), p("unit3.dcu"), p("unit4.dcu"), p("y.dcu/unit6.dcu")}},
        {false, {}},
    };
    for (const auto& c : cases) {
        // Written again each round, because the Match-off round deletes all of them.
        for (const char* n : {"unit1.dcu", "unit2.dcu", "unit3.dcu", "unit4.dcu", "x.dcu/unit5.dcu",
                              "y.dcu/unit6.dcu"})
            m_f.home.file(std::string("start/") + n);
        MainWindow& w = build(Units);
        ui(w).chkConfirm->setChecked(false);
        ui(w).chkMatch->setChecked(c.match);
        // The rule holds whether or not the box is shown.
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        ASSERT_FALSE(ui(w).chkMatch->isVisibleTo(&w));
        m_f.boxes.shown.clear();
        m_f.boxes.script = {QMessageBox::Yes};
        deleteAllToItsEnd(w);
        // Spared units raise no box. Only the overall question is shown.
        EXPECT_EQ(m_f.boxes.shown.size(), 1u) << "only the overall question";
        EXPECT_EQ(listed(w), c.left);
        // The .PAS companion never matched the Units mask, so it was not listed and is untouched.
        EXPECT_TRUE(exists(m_f.home.path("start/UNIT1.PAS")));
    }
}

TEST_F(Commands, FailuresAreReportedAndTheRunGoesOn) {
    m_f.home.file("start/a.bak");
    m_f.home.file("start/b-readonly.bak");
    // Mode 0444 makes this file the one the run reports as read-only.
    m_f.home.setMode("start/b-readonly.bak", 0444);
    m_f.home.file("start/c-vanishes.bak");
    m_f.home.file("start/d.bak");
    MainWindow& w = build(Bak);
    // Unlinked after the build, so this entry is listed but gone by the time the run reaches it.
    unlink(m_f.home.path("start/c-vanishes.bak").c_str());
    ui(w).chkConfirm->setChecked(false);
    m_f.boxes.shown.clear();
    // Yes to the question, then Ok to each of the two error boxes that follow. The run goes on
    // after each one.
    m_f.boxes.script = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Ok};
    deleteAllToItsEnd(w);
    EXPECT_EQ(
        m_f.boxes.texts(),
        (QStringList{"Are you sure you want to delete files in the list permanently?\n"
                     "4 files, 4 bytes" +
                         foundIn(), // the sizes the search found
                     "Could not delete file: " + p("b-readonly.bak") +
                         "!\nMake sure it is not marked read-only.",
                     "Could not delete file: " + p("c-vanishes.bak") + "!\nIt no longer exists."}));
    // Error boxes use the critical icon.
    EXPECT_EQ(m_f.boxes.shown[1].type, QMessageBox::Critical);
    // Only the entries that failed stay listed. a.bak and d.bak were deleted.
    EXPECT_EQ(listed(w), (QStringList{p("b-readonly.bak"), p("c-vanishes.bak")}));
    EXPECT_TRUE(exists(m_f.home.path("start/b-readonly.bak")));
    EXPECT_FALSE(exists(m_f.home.path("start/d.bak")));
}

TEST_F(Commands, DeletesExactlyTheListedEntry) {
    TestSupport::TempTree outside;
    // A tree outside the fixture's home. Nothing in it may be deleted through the listed paths.
    outside.file("target.bak");
    outside.file("victim/inner.bak");
    // Two names that differ only in a byte that is not valid UTF-8. Each must reach its own file
    // through its raw bytes.
    m_f.home.file("start/bad\xfe.bak");
    m_f.home.file("start/bad\xff.bak");
    // A listed link to a file outside. Deleting it must remove the link, not its target.
    m_f.home.link("start/link.bak", outside.path("target.bak"));
    m_f.home.file("start/sub/inner.bak");
    MainWindow& w = build(Bak);
    // Four rows: the two byte names, the link and sub/inner.bak.
    ASSERT_EQ(ui(w).listBox1->count(), 4);

    // After the list was built, a directory on a listed path is swapped
    // for a link to a directory outside the tree holding the same name.
    const std::string sub = m_f.home.path("start/sub");
    // sub must be emptied and removed before a link can take its name.
    unlink((sub + "/inner.bak").c_str());
    rmdir(sub.c_str());
    // Now start/sub/inner.bak resolves to outside/victim/inner.bak, a file with the same name.
    m_f.home.link("start/sub", outside.path("victim"));

    ui(w).chkConfirm->setChecked(false);
    m_f.boxes.shown.clear();
    m_f.boxes.script = {QMessageBox::Yes};
    deleteAllToItsEnd(w);
    EXPECT_FALSE(exists(m_f.home.path("start/bad\xfe.bak")));
    EXPECT_FALSE(exists(m_f.home.path("start/bad\xff.bak")));
    EXPECT_FALSE(exists(m_f.home.path("start/link.bak")));
    EXPECT_TRUE(exists(outside.path("target.bak"))) << "a link goes, its target stays";
    EXPECT_TRUE(exists(outside.path("victim/inner.bak"))) << "nothing outside is touched";
    // The entry reached through the new link is refused and stays listed. The other three were
    // deleted.
    EXPECT_EQ(listed(w), QStringList{p("sub/inner.bak")});
    // Two boxes: the overall question, then the error for sub/inner.bak.
    ASSERT_EQ(m_f.boxes.shown.size(), 2u);
}

// ---- Remove From List ------------------------------------------------------

// The current entry after Remove From List is the one after the block that
// went (the last when the block ended the list), so that Delete again goes
// on from there; one that stayed stays current.
TEST_F(Commands, RemoveFromListGoesOnAfterTheBlock) {
    // Worked case 1: eight files f0..f7, current row 4, rows 2–4 removed. That leaves f0 f1 f5 f6
    // f7, current row 2 (f5), and Delete then takes f5.
    const struct {
        int entries;
        int current;
        std::vector<int> selected;
        int leftCount;
        int itemIndex;
        const char* then; // the entry Delete takes out next
    } cases[] = {
        {8, 4, {2, 3, 4}, 5, 2, "f5"}, // the entry after the block
        {8, 2, {2, 3, 4}, 5, 2, "f5"}, {6, 3, {0, 1, 2, 3}, 2, 0, "f4"},
        {6, 1, {3, 4}, 4, 1, "f1"},   // the current entry stayed
        {3, 2, {1, 2}, 1, 0, "f0"},   // the block ended the list: the last
        {3, 0, {0, 1, 2}, 0, -1, ""}, // all gone: placeholder
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, so every case starts from its own tree and a new window,
        // independent of m_f.
        WindowFixture f;
        for (int i = 0; i < c.entries; ++i)
            f.home.file("start/f" + std::to_string(i) + ".bak");
        MainWindow& w = f.create();
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        ASSERT_EQ(ui(w).listBox1->count(), c.entries);
        // The current row is set before the selection. Removal must place the new current row
        // relative to both.
        ui(w).listBox1->setCurrentRow(c.current);
        for (int r : c.selected)
            ui(w).listBox1->selectionModel()->select(ui(w).listBox1->model()->index(r, 0),
                                                     QItemSelectionModel::Select);
        // Removing from the list asks nothing and deletes nothing from disk.
        w.removeSelected();
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_EQ(ui(w).listBox1->count(), c.leftCount);
        EXPECT_EQ(ui(w).listBox1->currentRow(), c.itemIndex);
        EXPECT_EQ(ui(w).listBox1->isEnabled(), c.leftCount > 0);
        // The search count keeps the number found, while the listed count drops to the rows left.
        EXPECT_EQ(QString::number(w.session().filesFound()), QString::number(c.entries));
        EXPECT_EQ(QString::number(w.session().filesListed()), QString::number(c.leftCount));
        // With every row gone there is nothing for Delete to act on.
        if (c.leftCount == 0)
            continue;
        const QStringList before = listed(w);
        // Key clicks need an active window with the list focused, so the window is shown and
        // waited on here.
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ui(w).listBox1->setFocus();
        QTest::keyClick(ui(w).listBox1, Qt::Key_Delete);
        // The entry Delete took out is found by difference: the rows before, less the rows after.
        QStringList gone = before;
        for (const QString& path : listed(w))
            gone.removeOne(path);
        EXPECT_EQ(gone, QStringList{QString::fromStdString(
                            f.home.path("start/" + std::string(c.then) + ".bak"))})
            << "Delete again";
    }
}

TEST_F(Commands, RemoveFromListWithNothingSelected) {
    m_f.home.file("start/a.bak");
    MainWindow& w = build(Bak);
    ui(w).listBox1->clearSelection();
    w.removeSelected();
    EXPECT_EQ(m_f.boxes.texts(), QStringList{"Please highlight file(s) to remove first."});
    EXPECT_EQ(m_f.boxes.shown[0].type, QMessageBox::Information);
    EXPECT_EQ(ui(w).listBox1->count(), 1);
}

// ---- Delete Selected ----------------------------------------------------

// Selects the rows given (and only those), as Ctrl+clicks would.
void selectRows(MainWindow& w, const std::vector<int>& rows) {
    // Clearing first makes the given rows the whole selection, whatever the current row or an
    // earlier call had selected.
    QItemSelectionModel* selection = ui(w).listBox1->selectionModel();
    selection->clearSelection();
    // Rows selects every column of the row, as a click on it does.
    for (const int row : rows)
        selection->select(ui(w).listBox1->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QAction* deleteSelectedAction(const MainWindow& w) {
    // Found by object name. It is null when no such action exists, which
    // DeleteSelectedIsThereWhileRowsAreSelected asserts against.
    return w.findChild<QAction*>("deleteSelectedAction");
}

// Delete Selected, by its key, its File menu command or the list's own
// menu, deletes exactly the selected rows' files from the disk (or moves
// them to the trash) with Delete All's questions, counting only them; the
// rows not selected stay on disk and in the list. Delete alone still only
// takes rows out of the list.
TEST_F(Commands, DeleteSelectedDeletesTheSelectedRowsAlone) {
    enum class Via { Key, FileMenu, ListMenu };
    const struct {
        const char* name;
        Via via;
        bool toTrash, confirmEach;
        std::deque<QMessageBox::StandardButton> answers;
        // Per-file confirmation asks once for each selected file, hence two Yes answers. Its
        // question starts with the file line, so only the prefix is compared.
        QString question; // the first box
    } cases[] = {
        {"Shift+Delete",
         Via::Key,
         false,
         false,
         {QMessageBox::Yes},
         "Are you sure you want to delete the selected files permanently?\n2 files, 2 bytes"},
        {"the File menu, to the trash",
         Via::FileMenu,
         true,
         false,
         {QMessageBox::Yes},
         "Are you sure you want to move the selected files to the trash?\n2 files, 2 bytes"},
        {"the list's menu, file by file",
         Via::ListMenu,
         false,
         true,
         {QMessageBox::Yes, QMessageBox::Yes},
         "Are you sure you want to delete this file permanently?\n\nFile: "},
    };
    const char* names[] = {"a.bak", "b.bak", "c.bak", "d.bak", "e.bak"};
    // XDG_DATA_HOME is kept so it can be put back. While it points into the fixture's home, the
    // trash is data/Trash inside the temporary tree.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        for (const char* n : names)
            f.home.file(std::string("start/") + n);
        MainWindow& w = f.create();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        ASSERT_EQ(ui(w).listBox1->count(), 5);
        ui(w).chkConfirm->setChecked(c.confirmEach);
        ui(w).mnuMoveToTrash->setChecked(c.toTrash);
        // Set after the build and before the deletion, and put back right after the run, so other
        // tests never trash into this tree.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.home.path("data")));
        ResultListView* list = ui(w).listBox1;
        list->setFocus();

        // Nothing selected: the key does nothing at all.
        selectRows(w, {});
        // With no row selected, Shift+Delete starts nothing and asks nothing.
        QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_FALSE(w.session().isBusy());
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_EQ(list->count(), 5);

        // Rows 1 and 3 are b.bak and d.bak, since the five names list in a..e order.
        selectRows(w, {1, 3});
        f.boxes.script = c.answers;
        switch (c.via) {
        case Via::Key:
            QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
            break;
        case Via::FileMenu:
            deleteSelectedAction(w)->trigger();
            break;
        case Via::ListMenu: {
            // Its command, as a click on it gives it (the menu itself opens
            // in the next test: a menu shown here would keep the focus
            // from the window on a platform without a window manager).
            auto* menu = w.findChild<QMenu*>("listContextMenu");
            ASSERT_NE(menu, nullptr);
            // Index 1 is Delete Selected. DeleteSelectedIsThereWhileRowsAreSelected checks that
            // the menu holds Remove From List then Delete Selected.
            menu->actions().at(1)->trigger();
            break;
        }
        }
        ASSERT_TRUE(waitIdle(w));
        qputenv("XDG_DATA_HOME", dataHome);
        // One box per scripted answer: the overall question, or one per selected file.
        ASSERT_EQ(f.boxes.shown.size(), c.answers.size());
        EXPECT_TRUE(f.boxes.shown[0].text.startsWith(c.question))
            << f.boxes.shown[0].text.toStdString();
        for (const char* n : names) {
            // Only b and d were selected. They leave start, and land in the trash's files folder
            // under their own names only when moving to the trash.
            const bool selected = n[0] == 'b' || n[0] == 'd';
            EXPECT_EQ(exists(f.home.path(std::string("start/") + n)), !selected) << n;
            EXPECT_EQ(exists(f.home.path(std::string("data/Trash/files/") + n)),
                      selected && c.toTrash)
                << n;
        }
        const auto path = [&](const char* n) {
            return QString::fromStdString(f.home.path(std::string("start/") + n));
        };
        EXPECT_EQ(listed(w), (QStringList{path("a.bak"), path("c.bak"), path("e.bak")}));
        // The outcome line names the kind of run: moved and bytes moved, or deleted and bytes
        // freed. The two selected files make 2 bytes.
        EXPECT_EQ(ui(w).lblOutcome->text(), c.toTrash
                                                ? "2 moved to the trash, 0 failed, 2 bytes moved"
                                                : "2 deleted, 0 failed, 2 bytes freed");

        // Delete alone takes the selected row out of the list, and leaves
        // its file where it is.
        f.boxes.shown.clear();
        list->setFocus();
        // Row 0 is a.bak. Plain Delete takes it out of the list and leaves its file on disk.
        selectRows(w, {0});
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_EQ(listed(w), (QStringList{path("c.bak"), path("e.bak")}));
        EXPECT_TRUE(exists(f.home.path("start/a.bak")));
    }
}

// After a clean-up that moved files to the trash, Ctrl+Z (Edit > Undo Move
// to Trash) and the button beside the summary put them back once the user
// agrees; after one that deleted for good, neither does anything, and the
// command's hint says why.
TEST(Undo, TheWindowPutsBackTheLastCleanUp) {
    const char* names[] = {"a.bak", "b.bak", "c.bak"};
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    WindowFixture f;
    for (const char* n : names)
        f.home.file(std::string("start/") + n);
    // Trash and undo record go into the fixture's data directory for the whole test, and are put
    // back at its end.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.home.path("data")));
    MainWindow& w = f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QAction* undo = ui(w).mnuUndoMoveToTrash;
    // The command carries the platform's standard Undo shortcut, which the Ctrl+Z key clicks below
    // reach.
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";
    // One clean-up: build over start, then Delete All with per-file confirmation off and the trash
    // as asked. Boxes are cleared afterwards so each step checks only its own.
    const auto cleanUp = [&](bool toTrash) {
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        ui(w).chkConfirm->setChecked(false);
        ui(w).mnuMoveToTrash->setChecked(toTrash);
        f.boxes.script = {QMessageBox::Yes};
        w.deleteAll();
        ASSERT_TRUE(waitIdle(w));
        f.boxes.shown.clear();
    };
    cleanUp(true);
    for (const char* n : names)
        ASSERT_FALSE(exists(f.home.path(std::string("start/") + n)));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(ui(w).btnUndo->isVisible());

    // No: nothing comes back.
    f.boxes.script = {QMessageBox::No};
    // No keeps everything in the trash. The question gives the count and bytes, and its text then
    // goes on with when they were moved, which is not compared.
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_TRUE(
        f.boxes.shown[0].text.startsWith("Put back 3 files, 3 bytes, moved to the trash on "))
        << f.boxes.shown[0].text.toStdString();
    EXPECT_FALSE(w.session().isBusy());
    EXPECT_FALSE(exists(f.home.path("start/a.bak")));

    // Yes, by the button: all of it, and the line says so.
    f.boxes.shown.clear();
    f.boxes.script = {QMessageBox::Yes};
    // The button takes the same Yes path as the command.
    QTest::mouseClick(ui(w).btnUndo, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(w));
    for (const char* n : names)
        EXPECT_TRUE(exists(f.home.path(std::string("start/") + n))) << n;
    // The list says that what came back is not in it, and how to list it.
    EXPECT_EQ(ui(w).lblOutcome->text(), "Put back 3 entries (3 bytes). The list does not show "
                                        "the 3 put back: Build List lists them again.");
    // After a full Undo there is nothing left: the button hides, the command is disabled, and
    // Ctrl+Z asks nothing.
    EXPECT_FALSE(ui(w).btnUndo->isVisible());
    EXPECT_FALSE(undo->isEnabled());
    f.boxes.shown.clear();
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(f.boxes.shown.empty()) << "nothing left to undo";

    // Deleted for good: the command stays away, and says why.
    cleanUp(false);
    // After a permanent deletion, Undo stays disabled, and its status tip gives the reason.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(ui(w).btnUndo->isVisible());
    EXPECT_TRUE(undo->statusTip().startsWith("The last clean-up deleted for good"));
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(f.boxes.shown.empty());

    // Put back outside the folder the list was built in: the list holds
    // what it should, and the line says nothing more.
    for (const char* n : names)
        f.home.file(std::string("start/") + n);
    // Trashed from start, then the list is built in other, so the files come back outside the
    // list's folder.
    cleanUp(true);
    f.home.dir("other");
    ASSERT_FALSE(
        ui(w).directoryListBox1->setDirectory(QByteArray::fromStdString(f.home.path("other"))));
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    f.boxes.script = {QMessageBox::Yes};
    QTest::mouseClick(ui(w).btnUndo, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(w));
    EXPECT_TRUE(exists(f.home.path("start/a.bak")));
    // Files returned outside the listed folder add nothing to the line.
    EXPECT_EQ(ui(w).lblOutcome->text(), "Put back 3 entries (3 bytes).");
    // The directory goes back to start for the next clean-up.
    ASSERT_FALSE(
        ui(w).directoryListBox1->setDirectory(QByteArray::fromStdString(f.home.path("start"))));

    // Undone elsewhere (the record gone, as another Undo may leave it): the
    // window notices without being asked.
    for (const char* n : names)
        f.home.file(std::string("start/") + n);
    cleanUp(true);
    ASSERT_TRUE(undo->isEnabled());
    // Deleting the record file from outside; std::remove returns 0 on success.
    ASSERT_EQ(std::remove(w.session().undoRecordPath().c_str()), 0);
    // Within five seconds, and with no command from the test, the window disables Undo once its
    // record is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !undo->isEnabled(); }, 5000));
    EXPECT_FALSE(ui(w).btnUndo->isVisible());
    qputenv("XDG_DATA_HOME", dataHome);
}

// Cancel stops an Undo before its next entry, however many it has still to
// put back: the line under the list says what came back, and Undo puts
// back the rest later.
TEST(Undo, CancelStopsTheWindowsUndo) {
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    WindowFixture f;
    constexpr int kFiles = 40;
    // Counts how many of the files are back in start.
    const auto back = [&f] {
        int n = 0;
        for (int i = 0; i < kFiles; ++i)
            n += exists(f.home.path("start/f" + std::to_string(i) + ".bak"));
        return n;
    };
    for (int i = 0; i < kFiles; ++i)
        f.home.file("start/f" + std::to_string(i) + ".bak");
    // The trash goes into the fixture's data directory, so the test can see files leave and
    // return.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.home.path("data")));
    MainWindow& w = f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ui(w).fileMask1->setChosen({Bak}, Bak);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(waitIdle(w));
    ui(w).chkConfirm->setChecked(false);
    ui(w).mnuMoveToTrash->setChecked(true);
    f.boxes.script = {QMessageBox::Yes};
    w.deleteAll();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(back(), 0);
    {
        // Held after its fifth entry, Cancel is pressed.
        int steps = 0;
        // Steps::OfUndo hooks the gate into the Undo's steps rather than the search's. The counter
        // makes it hold at the fifth entry put back.
        RunGate gate(
            w.session(), [&steps] { return ++steps == 5; }, RunGate::Steps::OfUndo);
        f.boxes.script = {QMessageBox::Yes};
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(gate.waitPaused());
        EXPECT_EQ(ui(w).btnBuildList->text(), "&Cancel");
        // Cancel is clicked while the Undo is held, and released after, so the Undo stops before
        // its sixth entry.
        QTest::mouseClick(ui(w).btnBuildList, Qt::LeftButton);
        gate.release();
        ASSERT_TRUE(waitIdle(w));
    }
    // Exactly five came back. The rest stays in the trash with its record.
    EXPECT_EQ(back(), 5);
    EXPECT_EQ(ui(w).lblOutcome->text(),
              "Put back 5 entries (5 bytes). Cancelled: the rest stays in the trash for the next "
              "Undo. The list does not show the 5 put back: Build List lists them again.");
    // Undo stays offered for what is left.
    EXPECT_TRUE(ui(w).btnUndo->isVisible());
    EXPECT_TRUE(ui(w).mnuUndoMoveToTrash->isEnabled());
    f.boxes.shown.clear();
    f.boxes.script = {QMessageBox::Yes};
    QTest::mouseClick(ui(w).btnUndo, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    // The second Undo asks about the remaining 35 of 40, so the record lost the five that came
    // back.
    EXPECT_TRUE(
        f.boxes.shown[0].text.startsWith("Put back 35 files, 35 bytes, moved to the trash on "))
        << f.boxes.shown[0].text.toStdString();
    EXPECT_EQ(back(), kFiles);
    qputenv("XDG_DATA_HOME", dataHome);
}

// Delete Selected is in the File menu beside Delete All and in the list's
// own menu with Remove From List; it can be used only while rows are
// selected and no run goes on, and is away with the list's other commands.
TEST_F(Commands, DeleteSelectedIsThereWhileRowsAreSelected) {
    for (const char* n : {"a.bak", "b.bak", "c.bak"})
        m_f.home.file(std::string("start/") + n);
    MainWindow& w = m_f.create();
    // Found by object name, like the menus below.
    QAction* action = deleteSelectedAction(w);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Delete &Selected");
    EXPECT_FALSE(action->statusTip().isEmpty());
    const QList<QAction*> file = ui(w).f1->actions();
    ASSERT_TRUE(file.contains(ui(w).fileDelete));
    // The action directly after Delete All among ui(w).f1's actions.
    EXPECT_EQ(file.value(file.indexOf(ui(w).fileDelete) + 1), action) << "beside Delete All";
    auto* menu = w.findChild<QMenu*>("listContextMenu");
    ASSERT_NE(menu, nullptr);
    // The list's context menu holds exactly these two actions, in this order.
    EXPECT_EQ(menu->actions(), (QList<QAction*>{ui(w).fileRemove, action}));
    // Hidden while no list has been built.
    EXPECT_FALSE(action->isVisible()) << "no list yet";

    build(Bak);
    ASSERT_EQ(ui(w).listBox1->count(), 3);
    // A fresh build leaves no row selected, so the action is shown but disabled.
    ASSERT_TRUE(ui(w).listBox1->selectedRows().empty());
    EXPECT_TRUE(action->isVisible());
    EXPECT_FALSE(action->isEnabled()) << "nothing selected";
    ResultListView* list = ui(w).listBox1;
    // Emitting the signal stands in for a right-click. With nothing selected the menu opens, but
    // Delete Selected in it is disabled.
    emit list->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(action->isEnabled());
    menu->close();
    selectRows(w, {1});
    EXPECT_TRUE(action->isEnabled());
    {
        // While a run goes on, it cannot be used, nor its menu opened.
        RunGate gate(w.session(), [] { return true; });
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        // Selecting during a run does not enable the action, and a menu request is ignored.
        selectRows(w, {0});
        EXPECT_FALSE(action->isEnabled());
        emit list->customContextMenuRequested(QPoint(2, 2));
        EXPECT_FALSE(menu->isVisible());
    }
    ASSERT_TRUE(waitIdle(w));
    // Any non-empty selection enables it, and clearing the selection disables it again.
    selectRows(w, {0, 2});
    EXPECT_TRUE(action->isEnabled());
    selectRows(w, {});
    EXPECT_FALSE(action->isEnabled());
}

} // namespace

// ---- Delete All stays inside the directory the list was built in -----------

namespace Scope {

// Files of the tree the list is built in, and their twins in a tree an
// attacker controls.
const char* const kFiles[] = {"top.bak", "sub/inner.bak"};

// One way the tree is changed under a list. The test runs each row in a fresh fixture with twin
// files under evil.
struct SwapRow {
    const char* name;
    // Changes the tree after the list was built, or while it is built.
    void (*swap)(TestSupport::TempTree& home);
    // When set, the change is made from the walk's first step rather than after the list is built.
    bool duringWalk;
    // Where the original start directory is afterwards (below the home).
    const char* originalNow;
    bool folderChanged; // the one box, and nothing deleted
    // Files of the original tree still there afterwards, when not refused.
    std::vector<const char*> kept;
};

// Asserts the rename, so a row whose setup fails stops there instead of testing another tree.
void renameFile(TestSupport::TempTree& home, const char* from, const char* to) {
    ASSERT_EQ(rename(home.path(from).c_str(), home.path(to).c_str()), 0) << from;
}

const SwapRow kRows[] = {
    {"the file's parent swapped for a link",
     [](TestSupport::TempTree& h) {
         // sub is moved aside, and its name becomes a link to the twin subfolder. The target is
         // relative to proj/start, so ../../evil/start/sub means the home's evil/start/sub.
         renameFile(h, "proj/start/sub", "proj/start-sub.old");
         h.link("proj/start/sub", "../../evil/start/sub");
     },
     false,
     "proj/start",
     false,
     {}},
    {"the start directory swapped for a link",
     [](TestSupport::TempTree& h) {
         // The start directory itself now leads to the twin tree. The run must refuse the folder
         // as a whole and keep both originals in start.old.
         renameFile(h, "proj/start", "proj/start.old");
         h.link("proj/start", "../evil/start");
     },
     false,
     "proj/start.old",
     true,
     {"top.bak", "sub/inner.bak"}},
    {"a parent of the start directory swapped for a link",
     [](TestSupport::TempTree& h) {
         // A parent of start is swapped. The listed paths now lead into evil, whose files must
         // survive.
         renameFile(h, "proj", "proj.old");
         h.link("proj", "evil");
     },
     false,
     "proj.old/start",
     true,
     {"top.bak", "sub/inner.bak"}},
    {"a parent swapped while the list is built",
     [](TestSupport::TempTree& h) {
         // The same swap as the row before, made from the walk's first step, so the list itself is
         // built partly over each tree.
         renameFile(h, "proj", "proj.old");
         h.link("proj", "evil");
     },
     true,
     "proj.old/start",
     true,
     {"top.bak", "sub/inner.bak"}},
    {"the start directory renamed and linked back to itself",
     [](TestSupport::TempTree& h) {
         // start is renamed and linked back from its old name, so the path leads to the very
         // directory that was searched. The run goes on, and both files go from start2.
         renameFile(h, "proj/start", "proj/start2");
         h.link("proj/start", "start2");
     },
     false,
     "proj/start2",
     false,
     {}},
};

// ---- What the list showed ----------------------------------------------

// Between Build List and the deletion the tree changes: the entry changed
// stays on disk byte for byte and in the list, the line under the list
// counts it and names it with why; the rest goes. By Delete All and by
// Delete Selected of every row alike.
TEST_F(Commands, AnEntryChangedAfterBuildListIsKeptAndNamed) {
    // One hundred days ago in seconds: 100 × 86,400 = 8,640,000 before now, past the 30-day
    // filter, so the files are listed.
    const std::int64_t longAgo = QDateTime::currentSecsSinceEpoch() - qint64{100} * 86400;
    const struct {
        const char* name;
        std::function<void(TempTree&)> change;
        const char* reason;
    } changes[] = {
        {"appended",
         [](TempTree& t) { std::ofstream(t.path("start/a.bak"), std::ios::app) << "edit"; },
         "newer than 30 days now"},
        {"appended, its time set back",
         [&](TempTree& t) {
             // Same bytes appended, with the time set back, so only the change in contents is left
             // to find.
             std::ofstream(t.path("start/a.bak"), std::ios::app) << "edit";
             t.setTime("start/a.bak", longAgo);
         },
         "changed since the list was built"},
        {"chmod", [](TempTree& t) { t.setMode("start/a.bak", 0600); },
         "changed since the list was built"},
        {"replaced",
         [&](TempTree& t) {
             // A new file with other contents and the old time takes a.bak's name, so the name and
             // age match while the file does not.
             t.file("start/new.tmp", "other");
             t.setTime("start/new.tmp", longAgo);
             ASSERT_EQ(::rename(t.path("start/new.tmp").c_str(), t.path("start/a.bak").c_str()), 0);
         },
         "changed since the list was built"},
    };
    // Every change is tried through Delete All and through Delete Selected of all three rows.
    for (const bool selected : {false, true}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(selected ? "Delete Selected, " : "Delete All, ") + c.name);
            WindowFixture f;
            for (const char* n : {"start/a.bak", "start/b.bak", "start/c.bak"}) {
                // Three bytes each, so b.bak and c.bak together free 6 bytes.
                f.home.file(n, "old");
                f.home.setTime(n, longAgo);
            }
            MainWindow& w = f.create();
            w.show();
            ui(w).fileMask1->setChosen({Bak}, Bak);
            w.applyFileType();
            // The age filter makes "newer than 30 days now" a reason a file can be kept for.
            ui(w).spnOlderThan->setValue(30);
            w.buildList();
            ASSERT_TRUE(waitIdle(w));
            ASSERT_EQ(ui(w).listBox1->count(), 3);
            EXPECT_TRUE(ui(w).grpResults->title().contains(", older than 30 days"))
                << ui(w).grpResults->title().toStdString();
            c.change(f.home);
            // a.bak as it is after the change. It must be exactly these bytes after the run.
            const std::string before = TestSupport::readAll(f.home.path("start/a.bak"));
            ui(w).chkConfirm->setChecked(false);
            f.boxes.script = {QMessageBox::Yes};
            if (selected) {
                // All three rows are selected, so both commands act on the same set.
                selectRows(w, {0, 1, 2});
                ui(w).listBox1->setFocus();
                QTest::keyClick(ui(w).listBox1, Qt::Key_Delete, Qt::ShiftModifier);
            } else {
                w.deleteAll();
            }
            ASSERT_TRUE(waitIdle(w));
            EXPECT_EQ(TestSupport::readAll(f.home.path("start/a.bak")), before);
            EXPECT_FALSE(exists(f.home.path("start/b.bak")));
            EXPECT_FALSE(exists(f.home.path("start/c.bak")));
            // The kept file stays the only listed entry.
            EXPECT_EQ(listed(w), QStringList{QString::fromStdString(f.home.path("start/a.bak"))});
            EXPECT_TRUE(ui(w).lblOutcome->text().contains(
                "2 deleted, 0 failed, 6 bytes freed; 1 kept (changed since the list was built)"))
                << ui(w).lblOutcome->text().toStdString();
            // The tooltip names the kept path and why it was kept.
            EXPECT_EQ(ui(w).lblOutcome->toolTip(),
                      "kept " + QString::fromStdString(f.home.path("start/a.bak")) + ": " +
                          c.reason);
        }
    }
}

// A list that is most of what the search met is asked about twice, the
// second time with a warning whose default is No; No deletes nothing.
TEST_F(Commands, MostOfTheTreeIsAskedAboutTwice) {
    // 150 files in five subfolders, plus README, so the search meets 156 entries: 150 + 1 + 5. 150
    // of 156 is 96%.
    for (int i = 0; i < 150; ++i)
        m_f.home.file("start/d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".bak");
    m_f.home.file("start/README");
    MainWindow& w = build(Bak);
    ASSERT_EQ(ui(w).listBox1->count(), 150);
    ui(w).chkConfirm->setChecked(false);
    // No comes first. It deletes nothing, so the Yes round has the same 150 files and the same
    // percentage.
    for (const QMessageBox::StandardButton second : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(second == QMessageBox::Yes ? "yes" : "no");
        m_f.boxes.shown.clear();
        m_f.boxes.script = {QMessageBox::Yes, second};
        deleteAllToItsEnd(w);
        ASSERT_EQ(m_f.boxes.shown.size(), 2u);
        EXPECT_EQ(m_f.boxes.shown[1].type, QMessageBox::Warning);
        EXPECT_EQ(m_f.boxes.shown[1].text,
                  "This takes 150 of the 156 entries the search met in " + p("").chopped(1) +
                      " (96%).\nMost of this folder would go. Delete all of it permanently?");
        EXPECT_EQ(ui(w).listBox1->count(), second == QMessageBox::Yes ? 0 : 150);
        EXPECT_EQ(exists(m_f.home.path("start/d0/f0.bak")), second == QMessageBox::No);
    }
}

} // namespace Scope

TEST(DeleteAllScope, ActsOnlyInsideTheDirectoryTheListWasBuiltIn) {
    for (const Scope::SwapRow& row : Scope::kRows) {
        SCOPED_TRACE(row.name);
        WindowFixture f;
        for (const char* n : Scope::kFiles) {
            // Each file has a twin of the same relative name under evil. Every twin must survive
            // every row.
            f.home.file(std::string("proj/start/") + n);
            f.home.file(std::string("evil/start/") + n);
        }
        // The window starts in proj/start, so the list is built there.
        MainWindow& w = f.create(f.home.path("proj/start"));
        // During the walk: at its first step, on the walk's own thread.
        bool swapped = false;
        if (row.duringWalk)
            w.session().setStepHook([&] {
                // std::exchange returns the old value, so the swap runs at the first step only. It
                // runs on the walk's thread.
                if (!std::exchange(swapped, true))
                    row.swap(f.home);
            });
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        // The hook is cleared so that the deletion's steps do not call it.
        w.session().setStepHook(nullptr);
        ASSERT_EQ(ui(w).listBox1->count(), 2);
        if (!row.duringWalk)
            row.swap(f.home);

        ui(w).chkConfirm->setChecked(false);
        f.boxes.shown.clear();
        // Yes to the question, then Ok to the one box that follows: the error, or the
        // folder-changed notice.
        f.boxes.script = {QMessageBox::Yes, QMessageBox::Ok};
        deleteAllToItsEnd(w);

        for (const char* n : Scope::kFiles)
            EXPECT_TRUE(exists(f.home.path(std::string("evil/start/") + n)))
                << "the twin outside survives: " << n;
        // Where the original tree is now, with a trailing slash so that names can be appended.
        const std::string original = f.home.path(std::string(row.originalNow) + "/");
        if (row.folderChanged) {
            // A refused folder shows its critical notice as the only box. Since nothing was asked
            // or deleted, the list is kept whole.
            ASSERT_EQ(f.boxes.shown.size(), 1u);
            EXPECT_EQ(f.boxes.shown[0].text,
                      QString::fromStdString("The folder " + f.home.path("proj/start") +
                                             " has changed since the list was built. Build the "
                                             "list again."));
            EXPECT_EQ(f.boxes.shown[0].type, QMessageBox::Critical);
            EXPECT_EQ(ui(w).listBox1->count(), 2) << "the list stays as it is";
        }
        for (const char* n : Scope::kFiles) {
            const bool kept = std::find_if(row.kept.begin(), row.kept.end(), [&](const char* k) {
                                  return std::string(k) == n;
                              }) != row.kept.end();
            // In the first row, sub/inner.bak under proj/start now resolves through the link to
            // the twin, and the original was moved to start-sub.old, so its check is skipped.
            if (std::string(row.originalNow) == "proj/start" && std::string(n) == "sub/inner.bak")
                continue; // moved aside by the swap itself
            // Files in kept must still exist, and every other original must have gone.
            EXPECT_EQ(exists(original + n), kept) << n;
        }
    }
}

TEST_F(Commands, AFileWhoseParentBecameALinkIsRefusedAndStaysListed) {
    TestSupport::TempTree outside;
    outside.file("victim/inner.bak");
    m_f.home.file("start/sub/inner.bak");
    m_f.home.file("start/top.bak");
    MainWindow& w = build(Bak);
    // sub is moved out of start entirely, and its name becomes a link to the outside victim.
    ASSERT_EQ(rename(m_f.home.path("start/sub").c_str(), m_f.home.path("sub.old").c_str()), 0);
    m_f.home.link("start/sub", outside.path("victim"));
    ui(w).chkConfirm->setChecked(false);
    m_f.boxes.shown.clear();
    m_f.boxes.script = {QMessageBox::Yes, QMessageBox::Ok};
    deleteAllToItsEnd(w);
    // Both the outside file and the moved-aside original survive. top.bak, with its path
    // unchanged, goes.
    EXPECT_TRUE(exists(outside.path("victim/inner.bak")));
    EXPECT_TRUE(exists(m_f.home.path("sub.old/inner.bak")));
    EXPECT_FALSE(exists(m_f.home.path("start/top.bak")));
    EXPECT_EQ(listed(w), QStringList{p("sub/inner.bak")});
    ASSERT_EQ(m_f.boxes.shown.size(), 2u);
    // The second box is the error for the refused entry, which stays listed.
    EXPECT_TRUE(m_f.boxes.shown[1].text.startsWith("Could not delete file: " + p("sub/inner.bak")));
}

TEST_F(Commands, CancelInTheErrorBoxStopsTheRun) {
    for (const char* n : {"a.bak", "b.bak"}) {
        m_f.home.file(std::string("start/") + n);
        // Two read-only files before c.bak. The first error comes at a.bak, with c.bak still to
        // come.
        m_f.home.setMode(std::string("start/") + n, 0444);
    }
    m_f.home.file("start/c.bak");
    MainWindow& w = build(Bak);
    ui(w).chkConfirm->setChecked(false);
    m_f.boxes.shown.clear();
    // Cancel answers the first error box and ends the run there. b.bak and c.bak are never tried.
    m_f.boxes.script = {QMessageBox::Yes, QMessageBox::Cancel};
    deleteAllToItsEnd(w);
    ASSERT_EQ(m_f.boxes.shown.size(), 2u) << "one error box, then the run stopped";
    // Error boxes offer Ok to go on, Cancel to stop, and NoToAll.
    EXPECT_EQ(m_f.boxes.shown[1].buttons,
              QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::NoToAll);
    EXPECT_TRUE(m_f.boxes.shown[1].text.startsWith("Could not delete file: " + p("a.bak") + "!\n"));
    // Nothing was deleted, so all three rows stay.
    EXPECT_EQ(listed(w), (QStringList{p("a.bak"), p("b.bak"), p("c.bak")}));
    EXPECT_TRUE(exists(m_f.home.path("start/c.bak"))) << "entries after the Cancel are not visited";
}

TEST_F(Commands, DeepTreesAreListedAndDeletedToTheBottom) {
    const std::vector<int> levels = {1, 700, 2100, 3500, 5000};
    // A chain of 5,000 nested directories with f.bak at five depths, returning the deepest
    // directory's path.
    const std::string bottom = m_f.home.deep("start", 5000, "dir", levels, "f.bak");
    // The deepest path is over four times 4,096 bytes long.
    ASSERT_GT(bottom.size(), 4u * 4096);
    MainWindow& w = m_f.create();
    // Counted after the window exists, so that only what the walk and the deletion open is
    // compared.
    const int descriptors = openDescriptors();
    build(Bak);
    ASSERT_EQ(ui(w).listBox1->count(), static_cast<int>(levels.size()));
    // start plus the 5,000 nested directories, shown with a thousands separator.
    EXPECT_EQ(ui(w).labelTotDirs->text(), "5,001");
    bool bottomListed = false;
    for (int i = 0; i < ui(w).listBox1->count(); ++i)
        bottomListed |= ui(w).listBox1->path(i).toStdString() == bottom + "/f.bak";
    EXPECT_TRUE(bottomListed) << "the whole path is kept, whatever its length";
    EXPECT_EQ(openDescriptors(), descriptors) << "the walk leaves nothing open";

    ui(w).chkConfirm->setChecked(false);
    m_f.boxes.shown.clear();
    m_f.boxes.script = {QMessageBox::Yes};
    deleteAllToItsEnd(w);
    // The deep files are empty, so the question reads 0 bytes.
    EXPECT_EQ(m_f.boxes.texts(),
              QStringList{"Are you sure you want to delete files in the list permanently?\n"
                          "5 files, 0 bytes" +
                          foundIn()});
    EXPECT_EQ(ui(w).listBox1->count(), 0);
    EXPECT_EQ(openDescriptors(), descriptors) << "the deletion leaves nothing open";
    // Building again finds no file but still 5,001 directories: every file went, and no directory
    // did.
    build(Bak);
    EXPECT_EQ(ui(w).labelFilesFound->text(), "0") << "every file was deleted";
    EXPECT_EQ(ui(w).labelTotDirs->text(), "5,001") << "and nothing else";
}

TEST_F(Commands, EscapeAndTheMnemonicStopASearch) {
    const struct {
        const char* name;
        std::function<void(MainWindow&)> press;
    } rows[] = {
        {"Escape",
         [](MainWindow& w) {
             // Escape goes to the focused widget when there is one, as a real key press would, and
             // otherwise to the window.
             QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
             QTest::keyClick(target, Qt::Key_Escape);
         }},
        {"Alt+C", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier); }},
    };
    for (int i = 0; i < 20; ++i)
        m_f.home.file("start/u" + std::to_string(i) + ".bak");
    MainWindow& w = m_f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Both rows run in one window. The first search was cancelled without deleting, so all twenty
    // files are found again.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RunGate gate(w.session(), [&] { return w.session().filesFound() >= 1; });
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        row.press(w);
        gate.release();
        ASSERT_TRUE(waitIdle(w));
        EXPECT_EQ(ui(w).labelFilesFound->text(), "1");
        EXPECT_EQ(ui(w).btnBuildList->text(), "&Build List");
    }
}

// ---- The list as the user sees it -----------------------------------------

TEST_F(Commands, CountersShowEveryDigit) {
    MainWindow& w = m_f.create();
    w.show();
    for (const std::int32_t value : {0, 9999, 20201, 30000, 2000000, 2147483647}) {
        SCOPED_TRACE(value);
        // Both counters get the same value, from 0 up to the largest 32-bit signed integer.
        w.showCounts(value, value);
        // The smallest the window can be with this number shown, once its
        // layouts (group by group) have taken the new text in.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Resizing to 1×1 makes the window take its minimum size, the tightest fit for the numbers
        // shown.
        w.resize(1, 1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect inside = ui(w).grpResults->contentsRect();
        for (QLabel* counter : {ui(w).labelTotDirs, ui(w).labelFilesFound, ui(w).lblTotDirsHdg,
                                ui(w).lblFilesFoundHdg}) {
            EXPECT_GE(counter->width(), counter->sizeHint().width())
                << counter->objectName().toStdString() << " shows all of its text";
            EXPECT_TRUE(inside.contains(counter->geometry()))
                << counter->objectName().toStdString() << " stays inside the group";
        }
        // Grouped in thousands, as the list's total writes its numbers.
        EXPECT_EQ(ui(w).labelTotDirs->text(), QLocale().toString(value));
        EXPECT_EQ(ui(w).labelFilesFound->text(), QLocale().toString(value));
        // Each value sits to the right of its heading, and the first value ends before the second
        // heading starts, so the counters never overlap.
        EXPECT_GE(ui(w).labelTotDirs->x(), ui(w).lblTotDirsHdg->geometry().right());
        EXPECT_LT(ui(w).labelTotDirs->geometry().right(), ui(w).lblFilesFoundHdg->x());
        EXPECT_GE(ui(w).labelFilesFound->x(), ui(w).lblFilesFoundHdg->geometry().right());
    }
}

TEST(ListOrder, OneOrderInEveryLocale) {
    const QLocale before;
    // The C locale and US English must give one order, ignoring case.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // QLocale() then gives this locale. The one found at the start is set back at the end.
        QLocale::setDefault(locale);
        WindowFixture f;
        for (const char* n : {"b.bak", "B2.bak", "a.bak", "C.bak", "sub/A.bak", "Sub2/z.bak"})
            f.home.file(std::string("start/") + n);
        MainWindow& w = f.create();
        ui(w).fileMask1->setChosen({Bak}, Bak);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        QStringList got;
        for (int i = 0; i < ui(w).listBox1->count(); ++i)
            got << ui(w).listBox1->text(i).mid(static_cast<int>(f.home.path("start/").size()));
        EXPECT_EQ(got,
                  (QStringList{"a.bak", "b.bak", "B2.bak", "C.bak", "sub/A.bak", "Sub2/z.bak"}));
        QStringList files;
        // The file list beside shows only start's own files, in the same order.
        for (int i = 0; i < ui(w).fileListBox1->count(); ++i)
            files << ui(w).fileListBox1->item(i)->text();
        EXPECT_EQ(files, (QStringList{"a.bak", "b.bak", "B2.bak", "C.bak"}))
            << "the file list beside it agrees";
    }
    QLocale::setDefault(before);
}

// Without a collation, names are keyed by their case-folded text; plain
// ASCII names are folded straight from their bytes. Both ways must give the
// order Qt's own collator gives that text, whatever the names hold.
TEST(ListOrder, NamesInBytesOrderAsTheCollatorOrdersTheirText) {
    const QLocale before;
    // The C locale for the whole comparison, put back at the end.
    QLocale::setDefault(QLocale::c());
    // A mix of ASCII punctuation, digits, case pairs, multi-byte UTF-8, bytes that are not valid
    // UTF-8, and an empty name, compared every one with every other: 26 × 26 = 676 pairs.
    const std::vector<QByteArray> names = {"a.bak",
                                           "A.BAK",
                                           "_x",
                                           "~y",
                                           "Z~",
                                           "zz/a",
                                           "b2",
                                           "B10",
                                           "a b",
                                           "a-b",
                                           "[x]",
                                           "{x}",
                                           "caf\xc3\xa9",
                                           "CAF\xc3\x89",
                                           "stra\xc3\x9f\x65",
                                           "STRASSE",
                                           "\xe2\x84\xaa\x65lvin",
                                           "kelvin",
                                           "\xf0\x9f\x98\x80",
                                           "\xee\x80\x80",
                                           "\xff\xfe",
                                           "\xef\xbf\xbd",
                                           "",
                                           "@",
                                           "`",
                                           "^"};
    const ListOrder order;
    // Qt's collator in the C locale, ignoring case, applied to case-folded text: the reference the
    // list's order must agree with.
    QCollator collator{QLocale::c()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const QByteArray& a : names)
        for (const QByteArray& b : names) {
            const int ours = ListOrder::compare(order.sortKey(a), a, order.sortKey(b), b);
            const int qt = collator.sortKey(QString::fromUtf8(a).toCaseFolded())
                               .compare(collator.sortKey(QString::fromUtf8(b).toCaseFolded()));
            // Only the signs are compared, since the sizes of the two results differ.
            EXPECT_EQ((ours > 0) - (ours < 0), (qt > 0) - (qt < 0))
                << a.toHex().toStdString() << " vs " << b.toHex().toStdString();
        }
    QLocale::setDefault(before);
}

TEST(ResultList, BatchesJoinAsRowInsertionsInOrder) {
    ResultListModel model;
    ResultListView view;
    // A model and view of their own, with no window, testing how found names join the list.
    view.setResults(&model);
    view.resize(276, 211);
    view.show();
    // The base is "/w/". The expected order below sorts on what follows it, hence sliced(3).
    model.clear("/w/");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Names in an order unlike the list's, in batches of several sorted runs.
    std::vector<std::string> names;
    // 9,000 generated paths spread over 97 folders, with upper and lower case F, in an order
    // unlike the list's.
    for (int i = 0; i < 9000; ++i) {
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        names.push_back("/w/d" + std::to_string(h % 97) + "/" + ((h >> 8) % 2 ? "F" : "f") +
                        std::to_string(h % 10007) + ".bak");
    }
    size_t added = 0;
    // Five batches totalling 1 + 4,000 + 10 + 4,097 + 892 = 9,000. Each flush joins one batch.
    for (const size_t batch : {1u, 4000u, 10u, 4097u, 892u}) {
        for (size_t i = 0; i < batch; ++i)
            TestSupport::addFound(model, names[added++]);
        model.flush();
        EXPECT_EQ(model.rowCount(), static_cast<int>(added));
        QCoreApplication::processEvents();
        // After each batch the view paints, and the row at its top left is a valid index.
        EXPECT_TRUE(view.indexAt(QPoint(5, 5)).isValid()) << "the top rows are painted";
    }
    EXPECT_EQ(resets.count(), 0) << "no batch resets the list";
    // One row insertion per batch, and no reset. The batches merge into the rows already shown.
    EXPECT_EQ(inserted.count(), 5);

    ListOrder order;
    std::vector<std::pair<ListOrder::Key, std::string>> expected;
    for (const std::string& n : names)
        expected.emplace_back(order.sortKey(QByteArrayView(n).sliced(3)), n);
    // Sorted by the list's key of the path under the base. Ties fall back to the path's bytes, and
    // stable_sort keeps the rest in place.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        const int r = ListOrder::compare(a.first, QByteArrayView(a.second).sliced(3), b.first,
                                         QByteArrayView(b.second).sliced(3));
        return r != 0 ? r < 0 : a.second < b.second;
    });
    ASSERT_EQ(model.count(), static_cast<int>(expected.size()));
    int misplaced = 0;
    // Counts the rows out of place, so a failure reports how many.
    for (int i = 0; i < model.count(); ++i)
        misplaced += model.path(i).toStdString() != expected[static_cast<size_t>(i)].second;
    EXPECT_EQ(misplaced, 0);
}

// A list long enough to be sorted in halves on two cores: by name either
// way, ties in path order, and back to path order, as one sort would give.
TEST(ResultList, ALongListSortsAsOneSortWould) {
    ResultListModel model;
    model.clear("/w/");
    std::vector<std::string> paths;
    for (int i = 0; i < 120000; ++i) {
        // 1,009 folders and 600 names, in two cases, so many paths repeat and most names tie
        // across folders.
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        // Few names, many folders: most names tie.
        paths.push_back("/w/d" + std::to_string(h % 1009) + "/" + ((h >> 9) % 2 ? "N" : "n") +
                        std::to_string((h >> 12) % 300) + ".bak");
    }
    // Sorted and made unique, so each path is added once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& p : paths)
        TestSupport::addFound(model, p);
    model.flush();
    ASSERT_EQ(model.count(), static_cast<int>(paths.size()));
    // The model's order right after the flush is the path order that kPathOrder must restore.
    std::vector<std::string> inPathOrder;
    for (int i = 0; i < model.count(); ++i)
        inPathOrder.push_back(model.path(i).toStdString());

    const ListOrder order;
    const auto expected = [&](bool up) {
        const auto name = [&](size_t i) {
            const std::string& p = inPathOrder[i];
            // The name is what follows the last slash of the path.
            return QByteArrayView(p).sliced(static_cast<qsizetype>(p.rfind('/')) + 1);
        };
        std::vector<std::pair<ListOrder::Key, size_t>> keyed;
        for (size_t i = 0; i < inPathOrder.size(); ++i)
            keyed.emplace_back(order.sortKey(name(i)), i);
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const int r = ListOrder::compare(a.first, name(a.second), b.first, name(b.second));
            // Ties keep the path order, by position, whichever way the names go.
            return r != 0 ? (up ? r < 0 : r > 0) : a.second < b.second;
        });
        std::vector<std::string> out;
        for (const auto& k : keyed)
            out.push_back(inPathOrder[k.second]);
        return out;
    };
    const auto shown = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < model.count(); ++i)
            out.push_back(model.path(i).toStdString());
        return out;
    };
    model.sort(ResultListModel::NameColumn, Qt::AscendingOrder);
    EXPECT_TRUE(shown() == expected(true)) << "by name";
    model.sort(ResultListModel::NameColumn, Qt::DescendingOrder);
    EXPECT_TRUE(shown() == expected(false)) << "by name, reversed";
    // kPathOrder restores the order the list had before any sort.
    model.sort(ResultListModel::kPathOrder, Qt::AscendingOrder);
    EXPECT_TRUE(shown() == inPathOrder) << "back in path order";
}

TEST_F(Commands, DeleteAllShowsItsProgressAndClosingStopsIt) {
    // 40 folders of 50 one-byte files each, 2,000 in all.
    for (int d = 0; d < 40; ++d)
        for (int i = 0; i < 50; ++i)
            m_f.home.file("start/d" + std::to_string(d) + "/f" + std::to_string(i) + ".bak");
    MainWindow& w = build(Bak);
    w.show();
    ASSERT_EQ(ui(w).listBox1->count(), 2000);
    ui(w).chkConfirm->setChecked(false);
    // The list is most of the tree: the brake asks a second time.
    m_f.boxes.script = {QMessageBox::Yes, QMessageBox::Yes};
    {
        // The gate holds every lane once 100 files have been deleted.
        RunGate gate(w.session(), [&] { return w.session().deletedSoFar() >= 100; });
        w.deleteAll();
        ASSERT_TRUE(gate.waitPaused());
        // What the window looks like while the run is held after a hundred
        // files (each lane after the file it was at): the list and the
        // progress have caught up with them, and Cancel is the one thing to
        // press.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // The list and the progress line catch up asynchronously, so the test waits until both
            // match the count the session reports.
            const int n = w.session().deletedSoFar();
            return ui(w).listBox1->count() == 2000 - n &&
                   ui(w).lblProgress->text() == QString("Deleted %1 of 2,000").arg(n);
        })) << ui(w).lblProgress->text().toStdString();
        EXPECT_TRUE(ui(w).lblProgress->isVisible());
        EXPECT_FALSE(ui(w).labelFilesFound->isVisible());
        EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor);
        EXPECT_EQ(ui(w).btnBuildList->text(), "&Cancel");
        EXPECT_TRUE(ui(w).btnBuildList->isEnabled());
        // While deleting, everything except Cancel is disabled.
        for (QWidget* c : std::initializer_list<QWidget*>{
                 ui(w).btnDeleteFile, ui(w).btnRemove, ui(w).btnPrint, ui(w).fileMask1,
                 ui(w).directoryListBox1, ui(w).chkConfirm})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        for (QAction* a : {ui(w).fileDelete, ui(w).mnuBuildList, ui(w).h1->menuAction()})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        // Closing while held waits for the run. Release lets each lane finish the file it was at
        // and see the stop.
        w.close();
        EXPECT_TRUE(w.isVisible()) << "the window waits for the run to stop";
        gate.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    }
    // The files gone are the rows the list lost.
    const int deleted = 2000 - ui(w).listBox1->count();
    EXPECT_GE(deleted, 100);
    // From 100 to 103: only the lanes already at a file when the gate held could finish it.
    EXPECT_LT(deleted, 104) << "each lane stopped after the file it was at";
    // Exactly the files still listed are still there.
    int existing = 0;
    for (int d = 0; d < 40; ++d)
        for (int i = 0; i < 50; ++i)
            existing += exists(
                m_f.home.path("start/d" + std::to_string(d) + "/f" + std::to_string(i) + ".bak"));
    // Exactly the listed files are still on disk.
    EXPECT_EQ(existing, 2000 - deleted);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(ui(w).btnBuildList->isEnabled());
    EXPECT_TRUE(ui(w).fileMask1->isEnabled());
    // One byte a file, so the bytes freed equal the count deleted, and the line ends with
    // cancelled.
    EXPECT_EQ(ui(w).lblOutcome->text(),
              QString("%1 deleted, 0 failed, %1 bytes freed; cancelled").arg(deleted))
        << "the line says the run was cancelled";
}
