// SPDX-License-Identifier: GPL-3.0-or-later
// The program in other languages: every text of the code is translated in
// each translation file, the window speaks the user's language (its own
// texts, the built-in file types, Qt's buttons), and in every language no
// two commands of the window or of one menu share a mnemonic.

#include "deletion/filedeleter.h"
#include "errors.h"
#include "list/runwording.h"
#include "mainwindow.h"
#include "search/catalogue.h"
#include "settings/profile.h"
#include "support/mnemonics.h"
#include "support/temptree.h"
#include "support/windowfixture.h"
#include "translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include <map>

using namespace Varnolt;
using TestSupport::ui;
using TestSupport::WindowFixture;

namespace {

// Mnemonics used twice among texts, as "x: first / second".
QStringList clashes(const QStringList& texts) {
    // Keeps the first text seen for each mnemonic, so a third text with the same letter is
    // reported against that first one, never against the second.
    std::map<QChar, QString> seen;
    QStringList out;
    for (const QString& t : texts) {
        const QChar m = TestSupport::mnemonicOf(t);
        // Texts without a mnemonic give a null character and never clash with each other.
        if (m.isNull())
            continue;
        // Because emplace leaves an existing entry untouched, fresh is false on a repeat; if
        // "&Open" and "&Options" give the same letter, the line reads "O: &Open / &Options".
        const auto [it, fresh] = seen.emplace(m, t);
        if (!fresh)
            out << QString(m) + ": " + it->second + " / " + t;
    }
    return out;
}

// What Alt+letter reaches in the main window, and each menu's items.
void expectNoClashes(MainWindow& w) {
    // Everything reached by Alt from the window itself shares one set of letters: buttons, labels
    // with a buddy, group box titles and the menu bar's own entries.
    QStringList window;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        window << b->text();
    // A label without a buddy has nothing for its mnemonic to move focus to, so only labels with a
    // buddy count.
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->buddy())
            window << l->text();
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        window << g->title();
    for (QAction* a : w.menuBar()->actions())
        window << a->text();
    // The second call to clashes runs only when the check fails, to list the clashing pairs.
    EXPECT_TRUE(clashes(window).isEmpty())
        << "in the window: " << clashes(window).join(", ").toStdString();
    // findChildren also finds submenus, and each menu is checked against its own items only, so
    // items in two different menus may share a letter.
    for (QMenu* menu : w.menuBar()->findChildren<QMenu*>()) {
        QStringList items;
        for (QAction* a : menu->actions())
            items << a->text();
        EXPECT_TRUE(clashes(items).isEmpty()) << "in the menu " << menu->title().toStdString()
                                              << ": " << clashes(items).join(", ").toStdString();
    }
}

// lupdate over the program's sources, into a copy of each translation
// file: nothing may be left to translate.
TEST(Translations, EveryTextIsTranslated) {
    // Each translation file is checked through a copy in a temporary tree, so the file itself is
    // never rewritten by lupdate.
    for (const QString& ts : QString::fromUtf8(VARNOLT_TS_FILES).split(';')) {
        SCOPED_TRACE(ts.toStdString());
        TestSupport::TempTree t;
        const QString copy = QString::fromStdString(t.path("copy.ts"));
        ASSERT_TRUE(QFile::copy(ts, copy));
        // Makes the copy writable by its owner, so lupdate can write to it even if the source file
        // was read-only.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        // "-locations none" keeps source references out of the copy, and "-no-obsolete" drops
        // messages the sources no longer contain, so only live texts are examined.
        QStringList arguments{"-locations", "none", "-no-obsolete"};
        // Each include directory in the '|'-separated list becomes its own "-I" argument pair.
        for (const QString& dir : QString::fromUtf8(VARNOLT_TEXT_INCLUDES).split('|'))
            arguments << QStringLiteral("-I") << dir;
        // The "@" form makes lupdate read the files to scan from a list file.
        arguments << QStringLiteral("@") + VARNOLT_TEXT_LIST << QStringLiteral("-ts") << copy;
        lupdate.start(QStringLiteral(VARNOLT_LUPDATE), arguments);
        // Waits two minutes at most, so a hung lupdate fails the test instead of blocking the run.
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QStringList untranslated;
        // The (?!<source>) guard keeps each match inside one message; a plain lazy match could
        // start at a finished message's source and run on to a later unfinished translation.
        static const QRegularExpression message(
            QStringLiteral(
                "<source>((?:(?!<source>).)*?)</source>\\s*<translation type=\"unfinished\""),
            QRegularExpression::DotMatchesEverythingOption);
        for (auto it = message.globalMatch(text); it.hasNext();)
            untranslated << it.next().captured(1);
        EXPECT_TRUE(untranslated.isEmpty())
            << "run \"cmake --build build --target update_translations\" and translate these:\n"
            << untranslated.join("\n").toStdString();
    }
}

// The window is first checked untranslated, in its own scope, so it is destroyed before the German
// translation is loaded.
TEST(Translations, TheWindowSpeaksTheUsersLanguage) {
    {
        WindowFixture f;
        expectNoClashes(f.create());
    }
    // Held until the end of the test, so the window created below is built while the German
    // translation is loaded.
    const Translations german(*qApp, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(german.loaded());
    WindowFixture f;
    MainWindow& w = f.create();
    EXPECT_EQ(ui(w).btnBuildList->text(), "Liste &erstellen");
    EXPECT_EQ(ui(w).f1->title(), "&Datei");
    // The Git-ignored entry is found by its data key, not by its position, so the check holds
    // however the file types are ordered.
    EXPECT_EQ(ui(w).fileMask1->itemText(ui(w).fileMask1->findData(kGitIgnoredFileType)),
              "Von Git ignorierte Dateien (Build-Ausgabe)");
    EXPECT_EQ(w.findChild<QAction*>("mnuSpareTracked")->text(), "&Versionierte Dateien verschonen");
    expectNoClashes(w);

    // Qt's own buttons, where Debian's translations of Qt are installed.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    const QString yes = box.button(QDialogButtonBox::Yes)->text();
    // Looks for Qt's German file in the installation's translations directory; without that file
    // the test only prints a note and does not fail.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        EXPECT_EQ(yes, "&Ja");
    else
        std::printf("qtbase_de.qm is not installed (qt6-translations-l10n): Qt's own buttons "
                    "stay English\n");
}

// Every reason a failure is given with, the system's and Git's too, in the
// user's language: none reaches a German window in English.
TEST(Translations, FailureReasonsSpeakTheUsersLanguage) {
    const Translations german(*qApp, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(german.loaded());
    using Varnolt::systemError;
    // Runs each Git case through the same text builder with a fixed path, so only the error code
    // differs between cases.
    const auto gitText = [](std::error_code error) {
        return Varnolt::recordsProblemText("/src/p", Varnolt::RecordsProblem{error, {}, false})
            .toStdString();
    };
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Cases whose expected text is null are not matched exactly; they are only screened for
    // English words below.
    const Case cases[] = {
        {"a system error", Varnolt::errorSentence(systemError(EACCES)), "Keine Berechtigung."},
        {"a system error as a reason", Varnolt::errorReason(systemError(ENOTEMPTY)),
         "ordner nicht leer"},
        {"a deletion", Varnolt::deleteFailureReason(systemError(ENOENT)),
         "Sie existiert nicht mehr."},
        {"a deletion, in the system's words", Varnolt::deleteFailureReason(systemError(ENOSPC)),
         "Kein Platz mehr auf dem Datenträger."},
        {"a settings file", Varnolt::writeFailureReason(systemError(ENOSPC)),
         "der Datenträger ist voll"},
        {"a settings file, in the system's words", Varnolt::writeFailureReason(systemError(EMFILE)),
         "zu viele offene Dateien"},
        {"a folder that could not be read", Varnolt::folderReadFailureReason(systemError(EIO)),
         nullptr},
        {"a Git repository", gitText(systemError(EACCES)), nullptr},
        {"a Git repository, in the system's words", gitText(systemError(ELOOP)), nullptr},
        {"a damaged Git index", gitText(Varnolt::Errc::GitIndexDamaged), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected) {
            EXPECT_EQ(c.text, c.expected);
        }
        // Nothing is left as the English text.
        const std::string english[] = {"ermission", "o longer", "disk",    "open files",
                                       "symbolic",  "index",    "ou have", "could not"};
        // Fragments match the start of a sentence and the middle of one alike: "ermission" catches
        // both "Permission" and "permission", and "ou have" both "You have" and "you have".
        for (const std::string& word : english)
            EXPECT_EQ(c.text.find(word), std::string::npos) << c.text;
    }
}

} // namespace
