// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of the user's own file types, opened from the File menu of the
// real window: what OK writes to the settings file and shows in the file
// type box, what keeps OK disabled, and that Cancel writes nothing.
#include "filetypesdialog.h"
#include "search/catalogue.h"
#include "support/modal.h"
#include "support/windowfixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Varnolt;
using TestSupport::ui;
using TestSupport::WindowFixture;

namespace {

const int kBuiltIn = static_cast<int>(fileTypeCatalogue().size());

// The dialog's controls, by their object names.
struct DialogControls {
    explicit DialogControls(QDialog& d)
        : list(d.findChild<QTreeWidget*>("lstFileTypes")), add(d.findChild<QPushButton*>("btnAdd")),
          remove(d.findChild<QPushButton*>("btnDelete")),
          description(d.findChild<QLineEdit*>("edtDescription")),
          masks(d.findChild<QLineEdit*>("edtMasks")), problem(d.findChild<QLabel*>("lblProblem")),
          ok(d.findChild<QPushButton*>("btnOK")), cancel(d.findChild<QPushButton*>("btnCancel")) {
        if (!list || !add || !remove || !description || !masks || !problem || !ok || !cancel)
            throw std::runtime_error("a control of the file types dialog is missing");
    }
    // Types into a field as the user does: what was there goes.
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Letters beyond ASCII come as an input method gives them: as the
        // text of a key event of no key of its own.
        bool ascii = true;
        for (QChar ch : text)
            ascii = ascii && ch.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(field, text);
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text, Qt::NoModifier);
    }
    QStringList rows(int column) const {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }

    QTreeWidget* list;
    QPushButton* add;
    QPushButton* remove;
    QLineEdit* description;
    QLineEdit* masks;
    QLabel* problem;
    QPushButton* ok;
    QPushButton* cancel;
};

// Opens the dialog from the File menu and runs act in it once it is the
// active window (keys go to it); act leaves it open or closes it. False when
// no dialog came or it never became active.
bool inDialog(MainWindow& w, const std::function<void(QDialog&, DialogControls&)>& act) {
    bool came = false;
    TestSupport::whenModalShown<FileTypesDialog>([&](FileTypesDialog* dialog) {
        if (!dialog)
            return;
        came = QTest::qWaitForWindowActive(dialog);
        DialogControls c(*dialog);
        act(*dialog, c);
    });
    w.findChild<QAction*>("mnuFileTypes")->trigger();
    return came;
}

QStringList typeBoxItems(MainWindow& w, int from) {
    QStringList out;
    for (int i = from; i < ui(w).fileMask1->count(); ++i)
        out << ui(w).fileMask1->itemText(i);
    return out;
}

TEST(FileTypesDialog, AnAddedTypeIsWrittenAndShownInTheTypeBox) {
    WindowFixture f;
    f.home.file("start/fix.patch");
    f.home.file("start/notes.txt");
    f.writeIni("[FileMask]\nIndex=3\n");
    MainWindow& w = f.create();
    QAction* command = w.findChild<QAction*>("mnuFileTypes");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "&Own File Types...");

    QStringList rowsSeen;
    bool okBefore = true, okAfter = false;
    ASSERT_TRUE(inDialog(w, [&](QDialog&, DialogControls& c) {
        c.add->click();
        okBefore = c.ok->isEnabled(); // an empty entry cannot be saved
        DialogControls::type(c.description, QString::fromUtf8("Patch files (*.patch) – Flicken"));
        DialogControls::type(c.masks, "*.patch");
        okAfter = c.ok->isEnabled();
        rowsSeen = c.rows(1);
        c.ok->click();
    }));
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(rowsSeen, QStringList{"*.patch"});
    EXPECT_NE(
        f.readIni().find("[FileTypes]\nType1=Patch files (*.patch) \xE2\x80\x93 Flicken|*.patch\n"),
        std::string::npos)
        << f.readIni();
    EXPECT_EQ(typeBoxItems(w, kBuiltIn),
              QStringList{QString::fromUtf8("Patch files (*.patch) – Flicken")});
    EXPECT_EQ(ui(w).fileMask1->currentType(), 3) << "the type chosen before stays";

    // The new type is one to search with.
    ui(w).fileMask1->setChosen({kBuiltIn}, kBuiltIn);
    w.applyFileType();
    ASSERT_EQ(ui(w).fileListBox1->count(), 1);
    EXPECT_EQ(ui(w).fileListBox1->item(0)->text(), "fix.patch");
    EXPECT_TRUE(ui(w).btnBuildList->isEnabled());
    EXPECT_TRUE(f.boxes.shown.empty());
}

// A description is kept as typed, blanks at its ends included: in the
// list, in the settings file, and in the dialog and the type box of the
// window started again on that file.
TEST(FileTypesDialog, ADescriptionIsKeptAsTyped) {
    const QString typed = QStringLiteral("  indented  ");
    WindowFixture f;
    f.writeIni("[FileMask]\nIndex=3\n");
    MainWindow& w = f.create();
    QString row;
    ASSERT_TRUE(inDialog(w, [&](QDialog&, DialogControls& c) {
        c.add->click();
        DialogControls::type(c.description, typed);
        DialogControls::type(c.masks, "*.x");
        row = c.rows(0).value(0);
        c.ok->click();
    }));
    EXPECT_EQ(row, typed);
    EXPECT_NE(f.readIni().find("[FileTypes]\nType1=\"  indented  |*.x\"\n"), std::string::npos)
        << f.readIni();
    EXPECT_EQ(typeBoxItems(w, kBuiltIn), QStringList{typed});
    f.destroy();

    MainWindow& again = f.create();
    EXPECT_EQ(typeBoxItems(again, kBuiltIn), QStringList{typed});
    QString field;
    QStringList rows;
    ASSERT_TRUE(inDialog(again, [&](QDialog&, DialogControls& c) {
        field = c.description->text();
        rows = c.rows(0);
        c.ok->click(); // saved again unchanged
    }));
    EXPECT_EQ(field, typed);
    EXPECT_EQ(rows, QStringList{typed});
    EXPECT_NE(f.readIni().find("Type1=\"  indented  |*.x\"\n"), std::string::npos);
}

// Masks that cannot be used keep OK disabled, and the dialog says why
// beside the entry and under the fields; masks that match every name are
// kept, noted as for searching only. An entry the file holds that cannot
// be used is shown with its reason too, for the user to mend or delete.
TEST(FileTypesDialog, WhatCannotBeSavedKeepsOKDisabledAndSaysWhy) {
    WindowFixture f;
    const std::string stored = "[FileTypes]\nType1=Backups|*.bak\nType2=No bar here\n";
    f.writeIni(stored);
    MainWindow& w = f.create();
    QCoreApplication::processEvents(); // the warning about Type2 at start
    const struct {
        const char* masks;
        bool ok;
        const char* note;
    } cases[] = {
        {"sub/*.o", false, "the mask \"sub/*.o\" cannot be used: it holds a \"/\""},
        {"*.a;;*.b", false, "a mask is empty"},
        {"*.a|*.b", false, "a mask holds a \"|\""},
        {"*.[]", false, "the mask \"*.[]\" cannot be used: its set [] holds nothing"},
        {"*.orig", true, ""},
        {"*.*", true, "for searching only"},
    };
    struct Seen {
        bool ok;
        QString note, problem;
    };
    std::vector<Seen> seen;
    QStringList notesAtFirst;
    bool okAtFirst = true, okAfterDelete = false, stillOpen = false, closedByReturn = false;
    ASSERT_TRUE(inDialog(w, [&](QDialog& d, DialogControls& c) {
        notesAtFirst = c.rows(2);
        okAtFirst = c.ok->isEnabled();
        c.list->setCurrentItem(c.list->topLevelItem(1));
        c.list->setFocus();
        QTest::keyClick(c.list, Qt::Key_Delete);
        okAfterDelete = c.ok->isEnabled();
        c.list->setCurrentItem(c.list->topLevelItem(0));
        for (const auto& k : cases) {
            DialogControls::type(c.masks, k.masks);
            seen.push_back(
                {c.ok->isEnabled(), c.list->topLevelItem(0)->text(2), c.problem->text()});
            if (!k.ok) {
                // Return presses OK, which is off.
                QTest::keyClick(c.masks, Qt::Key_Return);
                stillOpen = d.isVisible();
            }
            // Return on an entry that can be saved presses OK.
            if (std::string(k.masks) == "*.*") {
                QTest::keyClick(c.masks, Qt::Key_Return);
                closedByReturn = !d.isVisible();
                break;
            }
        }
    }));
    EXPECT_EQ(notesAtFirst, (QStringList{"", "a mask is empty"}));
    EXPECT_FALSE(okAtFirst) << "an entry the reader skips is not dropped unseen";
    EXPECT_TRUE(okAfterDelete);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(closedByReturn);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].masks);
        EXPECT_EQ(seen[i].ok, cases[i].ok);
        EXPECT_EQ(seen[i].note, cases[i].note);
        // Under the fields, in a sentence.
        EXPECT_EQ(seen[i].problem.isEmpty(), *cases[i].note == 0);
        EXPECT_TRUE(seen[i].problem.contains(cases[i].note)) << seen[i].problem.toStdString();
    }
    // Return wrote what OK writes: the type that only lists, which lists in
    // the file list but never builds a list.
    EXPECT_EQ(f.readIni(), "[FileTypes]\nType1=Backups|*.*\n");
    ui(w).fileMask1->setChosen({kBuiltIn}, kBuiltIn);
    w.applyFileType();
    EXPECT_FALSE(ui(w).btnBuildList->isEnabled());
}

// Delete (the key in the list, or the button) takes a type out; the type
// the window had selected stays selected where it went, or gives way to
// the default when it went.
TEST(FileTypesDialog, DeletedTypesLeaveTheFileAndTheTypeBox) {
    WindowFixture f;
    f.writeIni("[FileTypes]\nType1=One|*.one\nType2=Two|*.two\nType3=Three|*.three\n"
               "[FileMask]\nIndex=" +
               std::to_string(kBuiltIn + 1) + "\nBuiltIn=" + std::to_string(kBuiltIn) + "\n");
    MainWindow& w = f.create();
    ASSERT_EQ(ui(w).fileMask1->currentText(), "Two");
    ASSERT_TRUE(inDialog(w, [&](QDialog&, DialogControls& c) {
        c.list->setCurrentItem(c.list->topLevelItem(0));
        c.list->setFocus();
        QTest::keyClick(c.list, Qt::Key_Delete);
        c.ok->click();
    }));
    EXPECT_NE(f.readIni().find("[FileTypes]\nType1=Two|*.two\nType2=Three|*.three\n[FileMask]"),
              std::string::npos)
        << f.readIni();
    EXPECT_EQ(typeBoxItems(w, kBuiltIn), (QStringList{"Two", "Three"}));
    EXPECT_EQ(ui(w).fileMask1->currentText(), "Two") << "the selected type followed its entry";

    ASSERT_TRUE(inDialog(w, [&](QDialog&, DialogControls& c) {
        c.remove->click(); // the first row is highlighted when the dialog opens
        c.ok->click();
    }));
    EXPECT_EQ(typeBoxItems(w, kBuiltIn), QStringList{"Three"});
    EXPECT_EQ(ui(w).fileMask1->currentType(), kDefaultFileType);
    EXPECT_EQ(ui(w).fileListBox1->mask(), fileTypeCatalogue()[kDefaultFileType].masks);
    f.destroy();
    EXPECT_NE(f.readIni().find("Index=" + std::to_string(kDefaultFileType) + "\n"),
              std::string::npos);
}

// Cancel, Escape and the close box leave the file and the window as they
// were, whatever was changed in the dialog.
TEST(FileTypesDialog, CancelWritesNothing) {
    const struct {
        const char* how;
        std::function<void(QDialog&, DialogControls&)> close;
    } ways[] = {
        {"Cancel", [](QDialog&, DialogControls& c) { c.cancel->click(); }},
        {"Escape", [](QDialog&, DialogControls& c) { QTest::keyClick(c.masks, Qt::Key_Escape); }},
        {"the close box", [](QDialog& d, DialogControls&) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        WindowFixture f;
        const std::string before = "[FileTypes]\nType1=One|*.one\nType2=Two|*.two\n";
        f.writeIni(before);
        MainWindow& w = f.create();
        bool closed = false;
        ASSERT_TRUE(inDialog(w, [&](QDialog& d, DialogControls& c) {
            DialogControls::type(c.masks, "*.changed");
            c.add->click();
            DialogControls::type(c.description, "Added");
            DialogControls::type(c.masks, "*.added");
            c.list->setCurrentItem(c.list->topLevelItem(1));
            c.remove->click();
            way.close(d, c);
            closed = !d.isVisible();
        }));
        EXPECT_TRUE(closed);
        EXPECT_EQ(f.readIni(), before);
        EXPECT_EQ(typeBoxItems(w, kBuiltIn), (QStringList{"One", "Two"}));
    }
}

// A settings file the system will not let the program write: OK says why
// and the dialog stays open, with what was typed, for Cancel or another try.
TEST(FileTypesDialog, ARefusedWriteIsReportedAndTheDialogStays) {
    WindowFixture f;
    const std::string before = "[FileTypes]\nType1=One|*.one\n";
    f.writeIni(before);
    MainWindow& w = f.create();
    chmod(f.iniPath().c_str(), 0444);
    bool open = false;
    QString kept;
    ASSERT_TRUE(inDialog(w, [&](QDialog& d, DialogControls& c) {
        DialogControls::type(c.masks, "*.two");
        c.ok->click();
        open = d.isVisible();
        kept = c.masks->text();
        c.cancel->click();
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, "*.two");
    EXPECT_EQ(f.boxes.texts(),
              QStringList{QString::fromStdString("Unable to write to " + f.iniPath() +
                                                 ": the file is read-only")});
    EXPECT_EQ(typeBoxItems(w, kBuiltIn), QStringList{"One"});
    chmod(f.iniPath().c_str(), 0644);
}

// While a search runs the file types cannot change under it.
TEST(FileTypesDialog, NotWhileARunGoesOn) {
    WindowFixture f;
    f.home.file("start/a.bak");
    f.writeIni("[FileMask]\nIndex=3\n");
    MainWindow& w = f.create();
    QAction* command = w.findChild<QAction*>("mnuFileTypes");
    {
        TestSupport::RunGate gate(w.session(), [] { return true; });
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        EXPECT_FALSE(command->isEnabled());
        w.editFileTypes();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    ASSERT_TRUE(TestSupport::waitIdle(w));
    EXPECT_TRUE(command->isEnabled());
}

} // namespace
