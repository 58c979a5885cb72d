// SPDX-License-Identifier: GPL-3.0-or-later
// What each key does where the focus is: Enter presses a focused button,
// elsewhere the default button, never rebuilds the list from inside it;
// Delete in the list takes entries out of it.

#include "mainwindow.h"
#include "printdialog.h"
#include "resultlistview.h"
#include "support/mnemonics.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "support/qtprint.h"

using namespace Varnolt;
using TestSupport::ui;
using TestSupport::waitIdle;
using TestSupport::WindowFixture;

namespace {

// What a key press turned out to run, judged after the fact from the window's state; Nothing means
// no sign of any command was seen.
enum class Ran { Nothing, BuildList, DeleteAll, Remove, PrintDialog };

// Gives the readable names that EXPECT_STREQ prints on a mismatch; the trailing "?" is reached
// only for a value outside the enum.
const char* name(Ran r) {
    switch (r) {
    case Ran::Nothing:
        return "nothing";
    case Ran::BuildList:
        return "Build List";
    case Ran::DeleteAll:
        return "Delete All";
    case Ran::Remove:
        return "Remove From List";
    case Ran::PrintDialog:
        return "Print List";
    }
    return "?";
}

// One case of the key table: where the focus is, the key pressed, the catalogue entry chosen just
// before, and the command expected.
struct KeyRow {
    const char* focus; // object name of the focused control
    Qt::Key key;
    // Entry 3 is the one the list was built with; the row using 4 is the browse-only entry, which
    // per its own comment has no default button.
    int entry; // catalogue entry selected
    Ran expected;
};

// Each row starts from a fresh window with three .bak files listed and one taken out, so two
// remain. It then focuses one control, presses one key and works out afterwards which command ran
// from what changed: a print dialog opened, the delete question shown, a Remove, or a list
// rebuilt. Comparing names, not enum values, makes a failure print which command ran.
TEST(Keys, EachKeyRunsTheCommandOfTheFocusedControl) {
    // Enter on the list itself runs nothing, while Delete there removes. Enter on a check box, the
    // file mask or the file list falls through to the default button, Build List, as long as the
    // entry has one.
    const KeyRow rows[] = {
        {"btnDeleteFile", Qt::Key_Return, 3, Ran::DeleteAll},
        {"btnDeleteFile", Qt::Key_Enter, 3, Ran::DeleteAll},
        {"btnDeleteFile", Qt::Key_Space, 3, Ran::DeleteAll},
        {"BtnRemove", Qt::Key_Return, 3, Ran::Remove},
        {"BtnRemove", Qt::Key_Space, 3, Ran::Remove},
        {"BtnPrint", Qt::Key_Return, 3, Ran::PrintDialog},
        {"btnBuildList", Qt::Key_Return, 3, Ran::BuildList},
        {"btnBuildList", Qt::Key_Space, 3, Ran::BuildList},
        {"ListBox1", Qt::Key_Return, 3, Ran::Nothing},
        {"ListBox1", Qt::Key_Enter, 3, Ran::Nothing},
        {"ListBox1", Qt::Key_Delete, 3, Ran::Remove},
        {"chkConfirm", Qt::Key_Return, 3, Ran::BuildList},
        {"chkIncludeSubdirs", Qt::Key_Return, 3, Ran::BuildList},
        {"FileMask1", Qt::Key_Return, 3, Ran::BuildList},
        {"FileListBox1", Qt::Key_Return, 3, Ran::BuildList},
        {"chkConfirm", Qt::Key_Return, 4, Ran::Nothing}, // browse-only: no default button
        {"edtPath", Qt::Key_Return, 3, Ran::Nothing},    // goes to the folder typed
    };
    // A new WindowFixture per row keeps the settings, files and scripted boxes of one row from
    // leaking into the next.
    for (const KeyRow& row : rows) {
        // Names the focus, key and entry in any failure, e.g. "BtnRemove Return with entry 3".
        SCOPED_TRACE(std::string(row.focus) + " " + QKeySequence(row.key).toString().toStdString() +
                     " with entry " + std::to_string(row.entry));
        WindowFixture f;
        for (const char* n : {"a.bak", "b.bak", "c.bak"})
            f.home.file(std::string("start/") + n);
        MainWindow& w = f.create();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Entry 3 and confirmation off, so Build List runs without asking and lists exactly the
        // three files made above.
        ui(w).fileMask1->setChosen({3}, 3);
        w.applyFileType();
        ui(w).chkConfirm->setChecked(false);
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        ASSERT_EQ(ui(w).listBox1->count(), 3);
        // The user took one entry out and keeps reviewing the rest.
        ui(w).listBox1->selectionModel()->select(ui(w).listBox1->model()->index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect);
        w.removeSelected();
        ASSERT_EQ(ui(w).listBox1->count(), 2);
        // Row 0 is selected so that a Remove triggered by the key has an entry to take out and
        // drops the count to 1.
        ui(w).listBox1->selectionModel()->select(ui(w).listBox1->model()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
        // The entry is chosen again after the list was built, so only the row's entry decides
        // whether a default button exists when the key arrives.
        ui(w).fileMask1->setChosen({row.entry}, row.entry);
        w.applyFileType();
        // Earlier boxes are forgotten so only what the key causes is judged. The one scripted No
        // answers a Delete All question and leaves the list at 2.
        f.boxes.shown.clear();
        f.boxes.script = {QMessageBox::No};

        bool printOpened = false;
        // A zero-delay timer runs at the next turn of an event loop. If the key opened the modal
        // print dialog, that loop is the dialog's own, so the dialog is seen and closed and
        // keyClick can return.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<PrintDialog*>(QApplication::activeModalWidget())) {
                printOpened = true;
                dialog->close();
            }
        });
        // Controls are found by object name; the test stops if the name is missing or the focus
        // did not land there, since the key would then go elsewhere.
        QWidget* focus = w.findChild<QWidget*>(row.focus);
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, row.key);
        // Posted events, a running search and deferred deletions (such as the closed print dialog)
        // are all flushed before the outcome is read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitIdle(w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Checks run from most to least specific. The print flag comes first, then the delete
        // question. Then Remove is recognised either by a count of 1 or by the "Please highlight"
        // box it shows without a selection. A count of 3 means Build List ran, and 2 means nothing
        // ran.
        Ran ran = Ran::Nothing;
        if (printOpened)
            ran = Ran::PrintDialog;
        else if (!f.boxes.shown.empty() &&
                 f.boxes.shown[0].text.startsWith("Are you sure you want to delete"))
            ran = Ran::DeleteAll;
        else if (ui(w).listBox1->count() == 1 ||
                 (!f.boxes.shown.empty() && f.boxes.shown[0].text.startsWith("Please highlight")))
            ran = Ran::Remove;
        else if (ui(w).listBox1->count() == 3)
            ran = Ran::BuildList;
        EXPECT_STREQ(name(ran), name(row.expected));
        // Delete All was answered No, so the two remaining entries must stay. A Delete All that
        // rebuilt the list first would bring the removed file back.
        if (row.expected == Ran::DeleteAll) {
            EXPECT_EQ(ui(w).listBox1->count(), 2) << "the entry taken out stays out";
        }
    }
}

} // namespace

namespace {

// Runs one session on a single window. Build List and Delete All, each pressed from the keyboard,
// must leave the focus on their own button. Then Return with no focused control must start no
// search and keep the list edited by the Delete key.
TEST(Keys, TheFocusComesBackAfterACommandAndEnterWithoutFocusRebuildsNothing) {
    WindowFixture f;
    for (const char* n : {"a.bak", "b.bak", "c.bak"})
        f.home.file(std::string("start/") + n);
    MainWindow& w = f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ui(w).fileMask1->setChosen({3}, 3);
    w.applyFileType();

    // Return on the focused button builds the list of all three files.
    ui(w).btnBuildList->setFocus();
    QTest::keyClick(ui(w).btnBuildList, Qt::Key_Return);
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(ui(w).listBox1->count(), 3);
    EXPECT_EQ(QApplication::focusWidget(), ui(w).btnBuildList) << "after Build List";

    // The Delete key in the list removes the selected row 1, taking the count from 3 to 2.
    ui(w).listBox1->setFocus();
    ui(w).listBox1->selectionModel()->select(ui(w).listBox1->model()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(ui(w).listBox1, Qt::Key_Delete);
    ASSERT_EQ(ui(w).listBox1->count(), 2);

    // With confirmation on, the test scripts two No answers and expects exactly two boxes, so
    // Delete All ends without deleting and the list stays at 2.
    ui(w).chkConfirm->setChecked(true);
    f.boxes.script = {QMessageBox::No, QMessageBox::No};
    ui(w).btnDeleteFile->setFocus();
    QTest::keyClick(ui(w).btnDeleteFile, Qt::Key_Return);
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), ui(w).btnDeleteFile) << "after Delete All";

    // With no control focused, Enter must not throw the edited list away.
    QApplication::focusWidget()->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(&w, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The session must not be busy and the count must still be 2; a rebuild would have brought
    // back the removed file and made it 3.
    EXPECT_FALSE(w.session().isBusy());
    EXPECT_EQ(ui(w).listBox1->count(), 2);
}

// A mnemonic presses its control at once: a check box ticked by Alt+S
// just before a search starts is ticked before it starts, and never
// changes under the running search (a click a tenth of a second later
// would toggle the disabled box during the search).
TEST(Keys, AMnemonicActsAtOnceNotUnderTheNextRun) {
    // One file and entry 3 are enough: only the moment the check box changes is under test, not
    // what is found.
    WindowFixture f;
    f.home.file("start/a.bak");
    MainWindow& w = f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ui(w).fileMask1->setChosen({3}, 3);
    w.applyFileType();
    const bool before = ui(w).chkIncludeSubdirs->isChecked();
    // Holds the search the session starts so the tick can be checked while it runs. waitPaused
    // reports once the run is held, and release lets it go on.
    TestSupport::RunGate gate(w.session(), [] { return true; });
    // Alt+S toggles Include Subdirectories at once, before any search is started; the EXPECT below
    // checks it right after the key.
    QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
    EXPECT_NE(ui(w).chkIncludeSubdirs->isChecked(), before) << "ticked at once";
    // Alt+B starts Build List, which the gate then holds.
    QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(gate.waitPaused());
    // The held search reports the subfolder choice it used, which must be the toggled one.
    EXPECT_EQ(w.session().searchedSubdirs(), !before) << "the search uses the new tick";
    // 150 ms is longer than the tenth of a second named above, so a delayed click would have
    // landed by now and flipped the box back.
    QTest::qWait(150);
    EXPECT_NE(ui(w).chkIncludeSubdirs->isChecked(), before) << "nothing changed under the search";
    gate.release();
    ASSERT_TRUE(waitIdle(w));
}

// The letter of a command that is hidden (no list yet) is typed into no
// field: Build List would then try the folder the stray letter made.
TEST(Keys, AHiddenCommandsLetterTypesNothing) {
    // A fresh window has no list, so Print, Remove and Delete All are hidden. For each, Alt plus
    // its mnemonic letter pressed in the path field must leave the field's text unchanged and show
    // no box.
    WindowFixture f;
    MainWindow& w = f.create();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto c = ui(w);
    for (QPushButton* hidden : {c.btnPrint, c.btnRemove, c.btnDeleteFile}) {
        SCOPED_TRACE(hidden->objectName().toStdString());
        ASSERT_FALSE(hidden->isVisible());
        // The letter is read from the button's own caption, so a changed mnemonic is followed
        // without touching the test.
        const QChar letter = TestSupport::mnemonicOf(hidden->text());
        ASSERT_FALSE(letter.isNull());
        c.edtPath->setFocus();
        const QString before = c.edtPath->text();
        QTest::keyClick(c.edtPath, letter.toLatin1(), Qt::AltModifier);
        EXPECT_EQ(c.edtPath->text(), before);
    }
    EXPECT_TRUE(f.boxes.shown.empty());
}

} // namespace
