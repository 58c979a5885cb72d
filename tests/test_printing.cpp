/*
 * Drives the print dialog with fixed facts about a search and a list of lines, printing to a
 * recording printer that keeps each drawn string with its page, position and boldness, plus the
 * begin, newpage, end and abort events. The fixture opens a dialog for each case, presses Print
 * and flushes deferred deletes; a finished run has then destroyed the dialog and the QPointer
 * reads null, while a failed run leaves it open. The tests cover body wrapping and positions,
 * headings and footers on each page, cancelling, failed runs, and the [Print] settings read from
 * and written back to the ini file. One test prints through the system printer into a PDF and
 * reads it back with external tools, and one prints the main window's list.
 */
#include "printing/prntdlg.h"
#include "support/fakeboxes.h"
#include "support/fakeprinter.h"
#include "support/temptree.h"
#include "support/windowfixture.h"

#include "app/mainwindow.h"
#include "app/resultlist.h"

#include "platform/printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qtprint.h"

#include <fstream>
#include <sstream>

using namespace printing;
using testsupport::TDrawn;
using testsupport::TRecordingBoxes;
using testsupport::TRecordingPrinter;

namespace {

const QString kFooter = "Varnolt Version 2.0  Copyright \u00a9 2026 Varnolt authors";

// Fixed answers for the dialog; Open sets Found and Listed to the number of entries.
class TFacts : public IPrintFacts {
public:
    QString Ini;
    QString StartDir = "/w";
    bool Subdirs = false;
    int Found = 0;
    int Listed = 0;
    QString GetIniFileName() const override { return Ini; }
    QString GetStartDir() const override { return StartDir; }
    bool GetSearchSubdirs() const override { return Subdirs; }
    QString GetTotalDirs() const override { return "3"; }
    QString GetFilesFound() const override { return QString::number(Found); }
    QString GetFilesListed() const override { return QString::number(Listed); }
    QString GetAppName() const override { return "Varnolt"; }
    QString GetVersionText() const override { return "Version 2.0"; }
    QString GetCopyright() const override { return "Copyright \u00a9 2026 Varnolt authors"; }
};

class TLines : public ILineList {
public:
    QStringList Lines;
    int Count() const override { return static_cast<int>(Lines.size()); }
    QString Text(int Index) const override { return Lines.at(Index); }
};

// Builds the trailing summary block with its blank separator first; the case with no entries drops
// that blank with mid(1).
QStringList Summary(int Listed) {
    return {"", "Total Dirs Searched...: 3", "Number of Files Found.: " + QString::number(Listed),
            "Number of Files Listed: " + QString::number(Listed)};
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        Facts.Ini = QString::fromStdString(Tree.Path("varnolt.INI"));
        Printer.Width = 600; // 400 units to print in: 40 characters
        Printer.Height = 1000;
    }

    void WriteIni(const std::string& Text) {
        std::ofstream f(Tree.Path("varnolt.INI"), std::ios::binary);
        f << Text;
    }
    std::string ReadIni() {
        std::ifstream f(Tree.Path("varnolt.INI"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Found and Listed both equal the entry count, so the printed summary matches Summary(n).
    // Dialog is a QPointer, so tests can see when the dialog has been destroyed.
    TfrmPrintDialog* Open(const QStringList& Entries) {
        List.Lines = Entries;
        Facts.Found = Facts.Listed = static_cast<int>(Entries.size());
        Dialog = new TfrmPrintDialog(Facts);
        Dialog->SetResultList(List);
        return Dialog;
    }
    // Presses Print and lets a closed dialog go.
    void Print() {
        Dialog->btnOK->click();
        // A dialog that closes itself is only destroyed once deferred deletions are processed;
        // until then Dialog would still be non-null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<TDrawn> OnPage(int Page, bool Bold) const {
        std::vector<TDrawn> out;
        for (const auto& d : Printer.Drawn)
            if (d.Page == Page && d.Bold == Bold)
                out.push_back(d);
        return out;
    }

    testsupport::TTempTree Tree;
    TFacts Facts;
    TLines List;
    TRecordingBoxes Boxes;
    TRecordingPrinter Printer;
    QPointer<TfrmPrintDialog> Dialog;
};

// With no entries, the body is the heading line, a blank, the blank after the entries, then the
// summary without its own blank. A 40-character entry fits exactly on one line. A 95-character
// entry wraps into lines of 40, 40 and 15.
TEST_F(Printing, BodyLayout) {
    const QString exact(40, 'x');    // exactly the print width
    const QString longLine(95, 'y'); // wrapped twice
    const struct {
        QStringList Entries;
        bool Subdirs;
        QStringList Body;
    } cases[] = {
        {{}, false, QStringList{"Files in /w...", "", ""} + Summary(0).mid(1)},
        {{"b-entry", "a-entry"},
         true,
         QStringList{"Files in /w and subdirectories...", "", "b-entry", "a-entry"} + Summary(2)},
        {{exact}, false, QStringList{"Files in /w...", "", exact, ""} + Summary(1)},
        {{longLine},
         false,
         QStringList{"Files in /w...", "", QString(40, 'y'), QString(40, 'y'), QString(15, 'y')} +
             Summary(1)},
    };
    for (const auto& c : cases) {
        Printer.Drawn.clear();
        Printer.Events.clear();
        Facts.Subdirs = c.Subdirs;
        Open(c.Entries);
        Print();
        EXPECT_EQ(Printer.Body(), c.Body);
        EXPECT_EQ(Printer.Events, (QStringList{"begin", "end"}));
        EXPECT_TRUE(Dialog.isNull()) << "a finished run closes the dialog";
        // Body lines start at the top margin plus the heading gap and advance
        // by the line height, all at the left margin.
        const auto body = OnPage(1, false);
        for (size_t i = 0; i < body.size(); ++i) {
            EXPECT_EQ(body[i].X, 100);
            // For example, the fifth body line (i = 4) sits at 150 + 80 = 230.
            EXPECT_EQ(body[i].Y, 150 + 20 * static_cast<int>(i));
        }
    }
}

// Gives the number of UTF-16 units in the shortest prefix whose width reaches Width. At 25, three
// characters (30) are needed; at 30, three reach it exactly; at 31, a fourth is needed. Zero or
// negative widths give 0. The emoji draws as one 10-unit character but counts as two units, so
// "ab" plus the emoji reach 30 with 4 units. Width 3995 needs 400 characters.
TEST_F(Printing, CharsToFitFindsTheShortestPrefixThatReachesTheWidth) {
    // Characters are 10 units wide.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    const struct {
        QString Text;
        int Width;
        int Count;
    } cases[] = {
        {"abcdef", 25, 3},
        {"abcdef", 30, 3},
        {"abcdef", 31, 4},
        {"abcdef", 1, 1},
        {"abcdef", 0, 0},
        {"abcdef", -5, 0},
        {"abcdef", 60, 6},
        {"ab" + emoji + "cd", 25, 4},
        {QString(4000, 'p'), 3995, 400},
    };
    Open({});
    for (const auto& c : cases)
        EXPECT_EQ(Dialog->CharsToFit(c.Text, static_cast<std::int16_t>(c.Width)), c.Count)
            << c.Text.left(12).toStdString() << " / " << c.Width;
    // No print ran to close the dialog, so it is deleted directly.
    delete Dialog;
}

// With 5 units to print in, every character is wider than a line, so each line holds at most one
// character, and joining the lines gives back the text unchanged.
TEST_F(Printing, ACharacterWiderThanTheWidthStandsAlone) {
    Printer.Width = 205; // 5 units to print in, characters are 10 wide
    Open({"ab"});
    Print();
    const QStringList body = Printer.Body();
    EXPECT_EQ(body.join(""), "Files in /w...ab" + Summary(1).join(""));
    for (const QString& line : body)
        EXPECT_LE(line.size(), 1);
}

TEST_F(Printing, HeadingAndFooterOnEveryPage) {
    // Limit 430 - 150 = 280: lines at 150..270 fit, the one at 270 crosses.
    Printer.Height = 430;
    // The seven lines are the heading line, a blank, "a", a blank and the three summary lines.
    Open({"a"}); // seven lines in all: the last one crosses the limit
    Print();
    EXPECT_EQ(Printer.Events, (QStringList{"begin", "newpage", "end"}));
    EXPECT_EQ(OnPage(1, false).size(), 7u);
    EXPECT_TRUE(OnPage(2, false).empty()) << "the extra page holds no body line";
    // The footer is centred: 400 minus its width in 10-unit characters, halved, plus the left
    // margin of 100. The page number sits at 300 and the footer at the page height minus 100, on
    // the second page too, even though that page holds no body line.
    const int footerX = (400 - 10 * static_cast<int>(kFooter.size())) / 2 + 100;
    for (int page : {1, 2}) {
        const auto bold = OnPage(page, true);
        ASSERT_EQ(bold.size(), 3u) << page;
        EXPECT_EQ(bold[0].X, 100);
        EXPECT_EQ(bold[0].Y, 0);
        // Compared with the current time formatted the same way and cut to the drawn length.
        EXPECT_EQ(bold[0].Text,
                  PrintDateTime(QDateTime::currentDateTime()).left(bold[0].Text.size()));
        EXPECT_EQ(bold[1].Text, "Page " + QString::number(page));
        EXPECT_EQ(bold[1].X, 400 - 10 * 10);
        EXPECT_EQ(bold[1].Y, 0);
        EXPECT_EQ(bold[2].Text, kFooter);
        EXPECT_EQ(bold[2].X, footerX);
        EXPECT_EQ(bold[2].Y, 430 - 100);
    }
}

// With headings and footers off, nothing bold is drawn, yet the body still starts at 150, and the
// overflowing last line still starts a new page.
TEST_F(Printing, OptionsOffDrawNothingButTheBody) {
    WriteIni("[Print]\nHeadings=0\nFooters=0\n");
    Printer.Height = 430;
    Open({"a"});
    EXPECT_FALSE(Dialog->chkHeadings->isChecked());
    Print();
    for (const auto& d : Printer.Drawn)
        EXPECT_FALSE(d.Bold) << d.Text.toStdString();
    EXPECT_EQ(Printer.Drawn.front().Y, 150);
    EXPECT_EQ(Printer.Events, (QStringList{"begin", "newpage", "end"}))
        << "the last page stays blank";
}

// The printer hook runs during page output. The first time the dialog is printing with Cancel
// enabled, it records whether Cancel is the default with Print disabled, and records the cursor.
// It then tries to close the dialog, which shows the box, and clicks Cancel. The job still ends,
// page 1 keeps its seven body lines, and page 2 gets no body line.
TEST_F(Printing, CancelStopsTheBodyAndStillEndsTheJob) {
    Printer.Height = 430;
    QStringList entries;
    for (int i = 0; i < 30; ++i)
        entries << QString("entry %1").arg(i);
    Open(entries);
    bool cancelWasDefault = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    Printer.OnPageOutput = [&] {
        if (!Dialog || !Dialog->Printing() || !Dialog->btnCancel->isEnabled())
            return;
        cancelWasDefault = Dialog->btnCancel->isDefault() && !Dialog->btnOK->isEnabled();
        cursor = Dialog->cursor().shape();
        Dialog->close(); // refused while printing
        Dialog->btnCancel->click();
        EXPECT_FALSE(Dialog->btnCancel->isEnabled());
        EXPECT_EQ(Dialog->btnCancel->text(), "&Cancel");
    };
    Print();
    EXPECT_TRUE(cancelWasDefault);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(Boxes.Texts(), QStringList{"Use Cancel to stop printing."});
    EXPECT_EQ(Printer.Events, (QStringList{"begin", "newpage", "end"}));
    EXPECT_EQ(OnPage(1, false).size(), 7u);
    EXPECT_TRUE(OnPage(2, false).empty());
    EXPECT_EQ(OnPage(2, true).back().Text, kFooter) << "the current page still gets its footer";
    EXPECT_TRUE(Dialog.isNull());
}

// Three failures: margins summing to 64000, margins of 300 + 300 that use the whole 600-unit page,
// and a printer that cannot begin. Each shows one exception box and draws nothing; the job is
// aborted only when it had begun. The dialog stays open, with Cancel relabelled Close and enabled.
TEST_F(Printing, RunsThatFailLeaveTheDialogUsable) {
    const struct {
        std::string Ini;
        bool FailBegin;
        QString Message;
    } cases[] = {
        {"[Print]\nLeftMargin=32000\nRightMargin=32000\n", false, "Integer overflow"},
        {"[Print]\nLeftMargin=300\nRightMargin=300\n", false,
         "The margins leave no room to print: LeftMargin=300 and RightMargin=300 (TopMargin=100, "
         "BottomMargin=50) are wider than the page. Change them in the [Print] section of " +
             Facts.Ini},
        {"", true, "Unable to print to /nowhere/list.pdf"},
    };
    for (const auto& c : cases) {
        WriteIni(c.Ini);
        Printer.FailBegin = c.FailBegin;
        Printer.Events.clear();
        Printer.Drawn.clear();
        Boxes.Shown.clear();
        Open({"a"});
        Print();
        ASSERT_FALSE(Dialog.isNull());
        EXPECT_EQ(Boxes.Texts(), QStringList{c.Message});
        EXPECT_TRUE(Boxes.Shown[0].IsException);
        EXPECT_TRUE(Printer.Drawn.empty());
        EXPECT_EQ(Printer.Events, (c.FailBegin ? QStringList{} : QStringList{"begin", "abort"}));
        EXPECT_FALSE(Dialog->Printing());
        EXPECT_EQ(Dialog->btnCancel->text(), "&Close");
        EXPECT_TRUE(Dialog->btnCancel->isEnabled());
        Dialog->reject(); // Escape closes it now
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Dialog.isNull());
    }
}

// Opening reads [Print] and closing writes it back. Missing keys are appended in a fixed order
// after the existing ones, 0x64 is rewritten as 100, and out-of-range values (40000, 99999, $FFFF)
// fall back to the defaults 100, 100, 100 and 50, with one error box for each such key.
TEST_F(Printing, SettingsAreReadAndWrittenBack) {
    const struct {
        std::string Before, After;
        QStringList OutOfRange; // the keys named in error boxes
    } cases[] = {
        {"",
         "[Print]\nLeftMargin=100\nTopMargin=100\nRightMargin=100\nBottomMargin=50\nHeadings="
         "1\nFooters=1\n",
         {}},
        {"[Print]\nLeftMargin=0x64\nTopMargin=7\nFooters=0\n",
         "[Print]\nLeftMargin=100\nTopMargin=7\nFooters=0\nRightMargin=100\nBottomMargin="
         "50\nHeadings=1\n",
         {}},
        {"[Print]\nBottomMargin=40000\nLeftMargin=12\n",
         "[Print]\nBottomMargin=50\nLeftMargin=12\nTopMargin=100\nRightMargin=100\nHeadings="
         "1\nFooters=1\n",
         {"BottomMargin"}},
        {"[Print]\nLeftMargin=99999\nTopMargin=$FFFF\nRightMargin=7\n",
         "[Print]\nLeftMargin=100\nTopMargin=100\nRightMargin=7\nBottomMargin=50\nHeadings="
         "1\nFooters=1\n",
         {"LeftMargin", "TopMargin"}},
    };
    for (const auto& c : cases) {
        WriteIni(c.Before);
        Boxes.Shown.clear();
        Open({});
        EXPECT_EQ(Dialog->chkHeadings->isChecked(), true);
        Dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Dialog.isNull());
        EXPECT_EQ(ReadIni(), c.After);
        QStringList errors;
        for (const QString& key : c.OutOfRange)
            errors << QStringLiteral("The setting %1 in %2 is out of range; the default is used")
                          .arg(key, Facts.Ini);
        EXPECT_EQ(Boxes.Texts(), errors);
        EXPECT_TRUE(Printer.Events.isEmpty()) << "closing prints nothing";
    }
}

// At midnight only the short date is printed; otherwise the date, a space and more text follow,
// with no upper-case letters.
TEST(PrintDate, LowerCaseAndNoTimeAtMidnight) {
    const QDate d(2026, 3, 4);
    EXPECT_EQ(PrintDateTime(QDateTime(d, QTime(0, 0))),
              QLocale().toString(d, QLocale::ShortFormat));
    const QString withTime = PrintDateTime(QDateTime(d, QTime(13, 5, 9)));
    EXPECT_TRUE(withTime.startsWith(QLocale().toString(d, QLocale::ShortFormat) + " "));
    EXPECT_EQ(withTime, withTime.toLower());
}

// One real run through the program's printer: with no printer on the
// system it writes a PDF file, which poppler's tools read back.
TEST(RealPrinter, PrintsAListToPdf) {
    // A description ending in .pdf is taken as the path of the PDF file the output goes to.
    platform::IPrinter& printer = platform::Printer();
    if (!printer.Description().endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << printer.Description().toStdString();
    const QString pdf = printer.Description();
    QFile::remove(pdf);

    testsupport::TTempTree tree;
    TFacts facts;
    facts.Ini = QString::fromStdString(tree.Path("varnolt.INI"));
    facts.StartDir = "/home/ann/work";
    facts.Subdirs = true;
    TLines lines;
    for (int i = 0; i < 200; ++i)
        lines.Lines << QString("/home/ann/work/src/unit%1.dcu").arg(i, 3, 10, QChar('0'));
    // A 300-character name must wrap across several lines; finding a full 40-character run of z in
    // the text shows it was not cut.
    lines.Lines << "/home/ann/work/" + QString(300, 'z') + ".bak";
    facts.Found = facts.Listed = static_cast<int>(lines.Lines.size());
    TRecordingBoxes boxes;
    QPointer<TfrmPrintDialog> dialog = new TfrmPrintDialog(facts);
    dialog->SetResultList(lines);
    dialog->btnOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boxes.Shown.empty()) << boxes.Texts().join("|").toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess info;
    info.start("pdfinfo", {pdf});
    // Each external tool gets up to 30 seconds to finish.
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(infoText);
    ASSERT_TRUE(pages.hasMatch()) << infoText.toStdString();
    const int pageCount = pages.captured(1).toInt();
    EXPECT_GE(pageCount, 3) << "200 lines of 10 points fill more than two pages";

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(body.contains("Files in /home/ann/work and subdirectories..."))
        << body.toStdString();
    EXPECT_TRUE(body.contains("/home/ann/work/src/unit000.dcu"));
    EXPECT_TRUE(body.contains("/home/ann/work/src/unit199.dcu"));
    EXPECT_TRUE(body.contains("Number of Files Listed: 201"));
    EXPECT_TRUE(body.contains("Total Dirs Searched...: 3"));
    // A heading with its page number and a footer on every page.
    EXPECT_EQ(body.count(QRegularExpression("Page \\d+")), pageCount);
    EXPECT_TRUE(body.contains("Page " + QString::number(pageCount)));
    EXPECT_EQ(body.count(QRegularExpression("Varnolt Version 2\\.0\\s+Copyright")), pageCount);
    EXPECT_TRUE(body.contains(QString(40, 'z'))) << "the long line is wrapped, not cut";
}

} // namespace

namespace {

// Builds the list from start under mask entry 3, selects the second entry, and opens Print List
// from the menu; the timer presses Print once the dialog is up. The body shows both entries
// whatever is selected, with two directories searched. After the window is destroyed, the ini file
// holds a [Print] section that begins with the default left margin.
TEST(PrintList, PrintsTheMainWindowsListWhateverIsSelected) {
    testsupport::TWindowFixture f;
    TRecordingPrinter printer;
    printer.Width = 2000;
    printer.Height = 3000;
    f.Home.File("start/b.bak");
    f.Home.File("start/sub/a.bak");
    app::TfrmVarnolt& w = f.Create();
    w.FileMask1->setCurrentIndex(3);
    w.FileMask1Change();
    w.btnBuildListClick();
    w.ListBox1->selectionModel()->select(w.ListBox1->model()->index(1, 0),
                                         QItemSelectionModel::Select);
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(frmPrintDialog);
        EXPECT_EQ(frmPrintDialog->windowTitle(), "Print List of Files");
        EXPECT_TRUE(frmPrintDialog->btnOK->isDefault());
        frmPrintDialog->btnOK->click();
    });
    w.FilePrint1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frmPrintDialog.isNull());
    const QString start = QString::fromStdString(f.Home.Path("start"));
    EXPECT_EQ(printer.Body(),
              (QStringList{"Files in " + start + " and subdirectories...", "", start + "/b.bak",
                           start + "/sub/a.bak", "", "Total Dirs Searched...: 2",
                           "Number of Files Found.: 2", "Number of Files Listed: 2"}));
    EXPECT_EQ(w.ListBox1->Count(), 2) << "printing leaves the list alone";
    f.Destroy();
    EXPECT_NE(f.ReadIni().find("[Print]\nLeftMargin=100\n"), std::string::npos);
}

} // namespace
