// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a screen reader and a keyboard user meet them, in English
// and in German: through Qt's own accessibility interfaces (what the
// desktop's accessibility bridge reads), every control that can be focused
// or read has a name, nothing hidden is announced, Tab goes round the shown
// controls and back to where it started, and the Alt-key mnemonics of a
// window and of each menu are all different.

#include "aboutdialog.h"
#include "messageboxes.h"
#include "printdialog.h"
#include "support/foundentries.h"
#include "support/mnemonics.h"
#include "support/modal.h"
#include "support/qtprint.h"
#include "support/windowfixture.h"
#include "translations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

using namespace TestSupport;
using Varnolt::MainWindow;

namespace {

// A list as one line, for messages.
std::string joined(const QStringList& list) {
    return list.join(QStringLiteral(" | ")).toStdString();
}

QString describe(QAccessibleInterface* iface) {
    QObject* o = iface->object();
    const QString name = o && !o->objectName().isEmpty()
                             ? o->objectName()
                             : QString::fromLatin1(o ? o->metaObject()->className() : "item");
    return name + " \"" + iface->text(QAccessible::Name) + "\"";
}

// Parts of a control rather than controls: the rows of a list, table or
// tree, a combo box's list, a closed menu (each comes in when it opens).
bool isCompound(QAccessible::Role role) {
    switch (role) {
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ComboBox:
    case QAccessible::PopupMenu:
        return true;
    default:
        return false;
    }
}

// Roles that are only containers; they need no name of their own (a group
// without a caption, a frame, a window's client area).
bool isContainer(QAccessible::Role role) {
    return role == QAccessible::Client || role == QAccessible::Pane ||
           role == QAccessible::Border || role == QAccessible::Grouping ||
           role == QAccessible::Separator || role == QAccessible::ScrollBar ||
           role == QAccessible::MenuBar;
}

// What a screen reader would meet wrongly in the tree under iface.
void findProblems(QAccessibleInterface* iface, QStringList& problems) {
    if (!iface)
        return;
    auto* widget = qobject_cast<QWidget*>(iface->object());
    const QAccessible::Role role = iface->role();
    // A closed menu is announced as its menu command's part, as every Qt
    // program's is; it is looked at when it is open.
    if (role == QAccessible::PopupMenu && widget && !widget->isVisible())
        return;
    // So is a scroll area's scroll bar, shown when the text needs it.
    if (widget && widget->objectName().startsWith(QLatin1String("qt_scrollarea_")))
        return;
    if (widget && !widget->isVisible())
        problems << "hidden, but announced: " + describe(iface);
    const bool readable = widget || role == QAccessible::MenuItem;
    if (readable && !isContainer(role) && iface->text(QAccessible::Name).trimmed().isEmpty())
        problems << "no name: " + describe(iface) + " role " + QString::number(role);
    if (isCompound(role))
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        findProblems(iface->child(i), problems);
}

QStringList problemsOf(QWidget* window) {
    QStringList problems;
    findProblems(QAccessible::queryAccessibleInterface(window), problems);
    return problems;
}

// The controls Tab visits from start until it comes back (or a step limit).
// Each must be shown, usable and named.
QStringList tabChain(QWidget* window, QWidget* start, QStringList& problems) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        problems << "the window never became active";
    start->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int step = 0; step < 40; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) {
            problems << "Tab left the window after " + visited.join(", ");
            return visited;
        }
        if (step > 0 && focus == start)
            return visited;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
        visited << focus->objectName();
        if (!focus->isVisible() || !focus->isEnabled())
            problems << "Tab stops on a hidden or disabled control: " + focus->objectName();
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            problems << "Tab stops on a control without a name: " + focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    problems << "Tab never came back to " + start->objectName() + ": " + visited.join(", ");
    return visited;
}

// The window's captions with mnemonics, shown or not (a hidden command
// comes back, and must not take another's letter then): buttons, check
// boxes, labels of other controls, group captions and the menu bar.
// Captions that need none: a dialog's default button (Enter presses it).
void checkMnemonics(QWidget* window, QStringList& problems) {
    std::map<QChar, QString> taken;
    const auto take = [&](const QString& caption, const QString& what) {
        const QChar letter = mnemonicOf(caption);
        if (letter.isNull()) {
            problems << "no mnemonic: " + what + " \"" + caption + "\"";
            return;
        }
        const auto [at, added] = taken.emplace(letter, what);
        if (!added)
            problems << "mnemonic " + QString(letter) + " of " + what + " is " + at->second + "'s";
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        auto* push = qobject_cast<QPushButton*>(b);
        if (b->text().isEmpty() || (push && push->isDefault() && window->isWindow() &&
                                    !qobject_cast<QMainWindow*>(window)))
            continue;
        take(b->text(), b->objectName());
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy())
            take(l->text(), l->objectName());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (!g->title().isEmpty())
            take(g->title(), g->objectName());
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        for (QAction* menu : main->menuBar()->actions()) {
            take(menu->text(), menu->menu()->objectName());
            std::map<QChar, QString> inMenu;
            for (QAction* a : menu->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                const QChar letter = mnemonicOf(a->text());
                if (letter.isNull())
                    problems << "no mnemonic: menu command " + a->objectName();
                else if (const auto [at, added] = inMenu.emplace(letter, a->objectName()); !added)
                    problems << "mnemonic " + QString(letter) + " of " + a->objectName() + " is " +
                                    at->second + "'s";
            }
        }
    }
}

class Accessibility : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (QString::fromLatin1(GetParam()) == "de")
            m_german.emplace(*qApp, QLocale(QLocale::German, QLocale::Germany));
        m_f.home.file("start/one.bak");
        m_f.home.file("start/two.bak");
        m_f.writeIni("[FileMask]\nIndex=3\n");
    }
    MainWindow& shown() {
        MainWindow& w = m_f.create();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Builds the list of the two backups.
    void build(MainWindow& w) {
        w.buildList();
        ASSERT_TRUE(waitIdle(w));
        ASSERT_EQ(w.session().filesListed(), 2);
    }

    std::optional<Varnolt::Translations> m_german;
    WindowFixture m_f;
};

// The main window idle, with a list and during a run: named controls, none
// hidden in the tree, Tab in reading order round the shown controls.
TEST_P(Accessibility, TheMainWindowSpeaksAndTabGoesRound) {
    MainWindow& w = shown();
    const MainWindowControls c = ui(w);
    QStringList problems = problemsOf(&w);
    EXPECT_EQ(joined(tabChain(&w, c.edtPath, problems)),
              joined(QStringList{"edtPath", "DriveComboBox1", "DirectoryListBox1", "FileListBox1",
                                 "FileMask1", "chkIncludeSubdirs", "chkConfirm", "edtExclude",
                                 "spnOlderThan", "chkMoveToTrash", "btnBuildList"}));
    checkMnemonics(&w, problems);
    EXPECT_EQ(joined(problems), "") << "idle";

    build(w);
    problems = problemsOf(&w);
    EXPECT_EQ(joined(tabChain(&w, c.edtPath, problems)),
              joined(QStringList{"edtPath", "DriveComboBox1", "DirectoryListBox1", "FileListBox1",
                                 "FileMask1", "BtnRemove", "BtnPrint", "ListBox1",
                                 "chkIncludeSubdirs", "chkConfirm", "edtExclude", "spnOlderThan",
                                 "chkMoveToTrash", "btnDeleteFile", "btnBuildList"}));
    checkMnemonics(&w, problems);
    EXPECT_EQ(joined(problems), "") << "with a list";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.labelFilesFound)->text(QAccessible::Name),
              c.lblFilesFoundHdg->text() + " 2")
        << "a counter is named with its caption";

    // A search held at its first file: only Cancel can be used, and Tab
    // stays on it.
    {
        RunGate gate(w.session(), [] { return true; });
        w.buildList();
        ASSERT_TRUE(gate.waitPaused());
        problems = problemsOf(&w);
        EXPECT_EQ(joined(tabChain(&w, c.btnBuildList, problems)), "btnBuildList");
        checkMnemonics(&w, problems);
        EXPECT_EQ(joined(problems), "") << "during a run";
    }
    ASSERT_TRUE(waitIdle(w));
}

// The About box, the print dialog, the file types editor and every kind of
// message box.
TEST_P(Accessibility, TheDialogsSpeak) {
    MainWindow& w = shown();
    build(w);
    QStringList problems;
    QString focusedFirst;
    QSize before, after;
    whenModalShown<Varnolt::AboutDialog>([&](Varnolt::AboutDialog* about) {
        if (!about)
            return;
        // The control that has the focus once the box is up.
        if (!QTest::qWaitFor([about] {
                return QApplication::focusWidget() &&
                       QApplication::focusWidget()->window() == about;
            }))
            problems << "the About box never took the focus";
        focusedFirst = about->focusWidget() ? about->focusWidget()->objectName() : QString();
        problems << problemsOf(about);
        tabChain(about, about->findChild<QWidget*>("btnOk"), problems);
        checkMnemonics(about, problems);
        before = about->size();
        about->resize(before + QSize(200, 200));
        QCoreApplication::processEvents();
        after = about->size();
    });
    w.showAbout();
    EXPECT_EQ(focusedFirst.toStdString(), "btnOk") << "the About box opens on OK";
    EXPECT_EQ(after, before) << "and keeps its size";

    whenModalShown<QDialog>([&](QDialog* print) {
        if (!print)
            return;
        problems << problemsOf(print);
        tabChain(print, print->findChild<QWidget*>("btnOK"), problems);
        checkMnemonics(print, problems);
    });
    w.printList();

    // The editor of the user's own file types, with an entry that only lists
    // and one that cannot be saved (OK is off): its notes speak too.
    m_f.writeIni("[FileMask]\nIndex=3\n[FileTypes]\nType1=Patches|*.patch\n"
                 "Type2=Everything|*.*\nType3=Slash|a/b\n");
    QStringList typesChain;
    whenModalShown<QDialog>([&](QDialog* types) {
        if (!types)
            return;
        problems << problemsOf(types);
        typesChain = tabChain(types, types->findChild<QWidget*>("lstFileTypes"), problems);
        checkMnemonics(types, problems);
        for (int row : {1, 2}) {
            auto* list = types->findChild<QTreeWidget*>("lstFileTypes");
            list->setCurrentItem(list->topLevelItem(row));
            problems << problemsOf(types);
        }
    });
    w.findChild<QAction*>("mnuFileTypes")->trigger();
    EXPECT_EQ(joined(typesChain), joined(QStringList{"lstFileTypes", "btnAdd", "btnDelete",
                                                     "edtDescription", "edtMasks", "btnCancel"}));

    // The real boxes, each kind of question.
    Varnolt::MessageBoxes* fake = Varnolt::setMessageBoxes(nullptr);
    using B = QMessageBox;
    const struct {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton, escapeButton;
    } questions[] = {{B::Yes | B::No | B::Cancel | B::YesToAll, B::Yes, B::Cancel},
                     {B::Ok | B::Cancel | B::NoToAll, B::Ok, B::Cancel},
                     {B::Yes | B::No, B::Yes, B::No},
                     {B::Ok, B::Ok, B::Ok}};
    for (const auto& q : questions) {
        whenModalShown<QMessageBox>([&](QMessageBox* box) {
            if (!box)
                return;
            problems << problemsOf(box);
            if (box->defaultButton())
                tabChain(box, box->defaultButton(), problems);
            else
                problems << "a box without a default button";
            checkMnemonics(box, problems);
        });
        Varnolt::messageBoxes().ask("Delete one.bak?", QMessageBox::Question, q.buttons,
                                    q.defaultButton, q.escapeButton);
    }
    // An error, and one naming a path too long to show whole: its details
    // are folded away, and not announced until they are shown.
    for (const QString& error :
         {QStringLiteral("Invalid filename"), "Cannot open /" + QString(400, QLatin1Char('x'))}) {
        whenModalShown<QMessageBox>([&](QMessageBox* box) {
            if (box)
                problems << problemsOf(box);
        });
        Varnolt::messageBoxes().showError(error);
    }
    Varnolt::setMessageBoxes(fake);
    EXPECT_EQ(joined(problems), "");
}

// The type box as a screen reader meets it: named by the text it shows,
// its items checkable, ticked as they will be searched (the type chosen
// alone ticked; a first tick of another type taking that tick away), in
// both languages.
TEST_P(Accessibility, TheTypeBoxSaysWhatItSearches) {
    MainWindow& w = shown();
    Varnolt::FileTypeBox* box = ui(w).fileMask1;
    const auto name = [&] {
        return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
    };
    // The items of its list, as the list's accessible cells say them.
    const auto items = [&] {
        box->showPopup();
        QStringList out;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->view());
        for (int i = 0; list && i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            if (!item || item->role() == QAccessible::ColumnHeader)
                continue;
            const QAccessible::State state = item->state();
            if (!state.checkable)
                out << "not checkable: " + item->text(QAccessible::Name);
            else if (state.checked)
                out << item->text(QAccessible::Name);
        }
        box->hidePopup();
        return out;
    };
    const QString dos = box->itemText(box->findData(3));
    EXPECT_EQ(name(), dos);
    EXPECT_EQ(joined(items()), joined({dos})) << "the type chosen alone is ticked";
    EXPECT_EQ(box->chosen(), (std::vector<int>{3}));

    // A first tick: only that type is searched, and only it is ticked.
    box->showPopup();
    box->view()->setCurrentIndex(box->view()->model()->index(box->findData(11), 0));
    QTest::keyClick(box->view(), Qt::Key_Space);
    box->view()->setCurrentIndex(box->view()->model()->index(box->findData(15), 0));
    QTest::keyClick(box->view(), Qt::Key_Space);
    box->hidePopup();
    EXPECT_EQ(box->chosen(), (std::vector<int>{11, 15})) << "the shown type was never ticked";
    EXPECT_EQ(joined(items()),
              joined({box->itemText(box->findData(11)), box->itemText(box->findData(15))}));
    EXPECT_EQ(name(), box->choiceText());
    EXPECT_TRUE(
        name().startsWith(QString::fromLatin1(GetParam()) == "de" ? "2 Typen: " : "2 types: "))
        << name().toStdString();

    // Chosen by its text: that type alone, and said so.
    box->setCurrentIndex(box->findData(6));
    box->activated(box->currentIndex());
    EXPECT_EQ(box->chosen(), (std::vector<int>{6}));
    EXPECT_EQ(joined(items()), joined({box->itemText(box->findData(6))}));
    EXPECT_EQ(name(), box->itemText(box->findData(6)));
}

// The program is known by its own name, and says so when asked to quit.
TEST_P(Accessibility, TheProgramIsCalledVarnolt) {
    MainWindow& w = shown();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(qApp)->text(QAccessible::Name), "Varnolt");
    EXPECT_EQ(QApplication::applicationDisplayName(), "Varnolt");
    const QString exitTip = w.findChild<QAction*>("FileExit")->statusTip();
    EXPECT_TRUE(exitTip.contains("Varnolt")) << exitTip.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, Accessibility, ::testing::Values("en", "de"));

} // namespace
