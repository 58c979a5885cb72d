// What each key does where the focus is: Enter presses a focused button,
// elsewhere the default button, never rebuilds the list from inside it;
// Delete in the list takes entries out of it.

#include "app/mainwindow.h"
#include "app/resultlist.h"
#include "printing/prntdlg.h"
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

using namespace app;
using platform::TModalResult;
using testsupport::TWindowFixture;

namespace {

enum class TRan { Nothing, BuildList, DeleteAll, Remove, PrintDialog };

// Maps each outcome to its command label, so a failing EXPECT_STREQ prints readable names instead
// of enum values.
const char* Name(TRan r) {
    switch (r) {
    case TRan::Nothing:
        return "nothing";
    case TRan::BuildList:
        return "Build List";
    case TRan::DeleteAll:
        return "Delete All";
    case TRan::Remove:
        return "Remove From List";
    case TRan::PrintDialog:
        return "Print List";
    }
    return "?";
}

struct TKeyRow {
    const char* Focus; // object name of the focused control
    Qt::Key Key;
    int Entry; // catalogue entry selected
    TRan Expected;
};

// Every row builds a fresh window with three .bak files, builds the list under mask entry 3,
// removes the second entry, then switches to the row's mask entry before pressing the key on the
// focused control. The command that ran is inferred from its side effects.
TEST(Keys, EachKeyRunsTheCommandOfTheFocusedControl) {
    const TKeyRow rows[] = {
        {"btnDeleteFile", Qt::Key_Return, 3, TRan::DeleteAll},
        {"btnDeleteFile", Qt::Key_Enter, 3, TRan::DeleteAll},
        {"btnDeleteFile", Qt::Key_Space, 3, TRan::DeleteAll},
        {"BtnRemove", Qt::Key_Return, 3, TRan::Remove},
        {"BtnRemove", Qt::Key_Space, 3, TRan::Remove},
        {"BtnPrint", Qt::Key_Return, 3, TRan::PrintDialog},
        {"btnBuildList", Qt::Key_Return, 3, TRan::BuildList},
        {"btnBuildList", Qt::Key_Space, 3, TRan::BuildList},
        {"ListBox1", Qt::Key_Return, 3, TRan::Nothing},
        {"ListBox1", Qt::Key_Enter, 3, TRan::Nothing},
        {"ListBox1", Qt::Key_Delete, 3, TRan::Remove},
        {"chkConfirm", Qt::Key_Return, 3, TRan::BuildList},
        {"chkIncludeSubdirs", Qt::Key_Return, 3, TRan::BuildList},
        {"FileMask1", Qt::Key_Return, 3, TRan::BuildList},
        {"FileListBox1", Qt::Key_Return, 3, TRan::BuildList},
        {"chkConfirm", Qt::Key_Return, 4, TRan::Nothing}, // browse-only: no default button
    };
    for (const TKeyRow& row : rows) {
        SCOPED_TRACE(std::string(row.Focus) + " " + QTest::toString(QKeySequence(row.Key)) +
                     " with entry " + std::to_string(row.Entry));
        TWindowFixture f;
        for (const char* n : {"a.bak", "b.bak", "c.bak"})
            f.Home.File(std::string("start/") + n);
        TfrmVarnolt& w = f.Create();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.FileMask1->setCurrentIndex(3);
        w.FileMask1Change();
        w.chkConfirm->setChecked(false);
        w.btnBuildListClick();
        ASSERT_EQ(w.ListBox1->Count(), 3);
        // The user took one entry out and keeps reviewing the rest.
        w.ListBox1->selectionModel()->select(w.ListBox1->model()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect);
        w.BtnRemoveClick();
        ASSERT_EQ(w.ListBox1->Count(), 2);
        w.ListBox1->selectionModel()->select(w.ListBox1->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect);
        w.FileMask1->setCurrentIndex(row.Entry);
        w.FileMask1Change();
        // Clearing the recorded boxes and scripting a single No answer declines a Delete All
        // confirmation, so the list stays intact while the box text is still recorded.
        f.Boxes.Shown.clear();
        f.Boxes.Script = {TModalResult::No};

        bool printOpened = false;
        // Queued before the key press, this runs once events are processed, by then inside the
        // print dialog if one opened. Closing the dialog there lets the key press return.
        QTimer::singleShot(0, [&] {
            if (printing::frmPrintDialog) {
                printOpened = true;
                printing::frmPrintDialog->close();
            }
        });
        QWidget* focus = w.findChild<QWidget*>(row.Focus);
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, row.Key);
        QTest::qWait(150); // an animated click lands after a tenth of a second
        // Flushes deferred deletions, so a dialog that closed itself is gone before the outcome is
        // read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The order of the checks matters. A print dialog comes first, then a delete confirmation.
        // Remove is next: the list dropped from 2 to 1, or a box asked for a selection. Build List
        // is last, with the list back at 3 because the removed entry returned. A count of 2 with
        // no box means nothing ran.
        TRan ran = TRan::Nothing;
        if (printOpened)
            ran = TRan::PrintDialog;
        else if (!f.Boxes.Shown.empty() &&
                 f.Boxes.Shown[0].Text.startsWith("Are you sure you want to delete"))
            ran = TRan::DeleteAll;
        else if (w.ListBox1->Count() == 1 ||
                 (!f.Boxes.Shown.empty() && f.Boxes.Shown[0].Text.startsWith("Please highlight")))
            ran = TRan::Remove;
        else if (w.ListBox1->Count() == 3)
            ran = TRan::BuildList;
        EXPECT_STREQ(Name(ran), Name(row.Expected));
        // Delete All was declined through the scripted No, so the two remaining entries must still
        // be listed.
        if (row.Expected == TRan::DeleteAll) {
            EXPECT_EQ(w.ListBox1->Count(), 2) << "the entry taken out stays out";
        }
    }
}

} // namespace
