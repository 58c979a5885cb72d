// SPDX-License-Identifier: GPL-3.0-or-later
#include "printdialog.h"
#include "support/fakeboxes.h"
#include "support/fakechooser.h"
#include "support/fakeprinter.h"
#include "support/temptree.h"
#include "support/windowfixture.h"

#include "mainwindow.h"
#include "resultlistview.h"

#include "errors.h"
#include "print/printer.h"
#include "print/printlayout.h"
#include "qtprinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "support/modal.h"
#include "support/qtprint.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

using namespace Varnolt;
using TestSupport::DrawnText;
using TestSupport::RecordingBoxes;
using TestSupport::RecordingPrinter;
using TestSupport::ui;

namespace {

// The footer drawn in bold at the foot of each page. Its character count, at 10 units a character,
// fixes the centred x checked in HeadingAndFooterOnEveryPage.
const QString kFooter = "Varnolt Version 2.0  Copyright \u00a9 2026 Varnolt authors";

// The settings file and what the printout reports besides the list.
struct FakeFacts {
    // Path of the settings file. SetUp points it into the temporary tree, so each test starts
    // without one unless writeIni writes it.
    QString ini;
    // The start folder that the heading names, as in "Files in /w...".
    QString startDir = "/w";
    bool subdirs = false;
    int found = 0;
    int listed = 0;
    // The directory count is always "3", which is why every expected summary says Total Dirs: 3.
    // found and listed are turned into text as given.
    PrintFacts facts() const {
        return {startDir, subdirs, "3", QString::number(found), QString::number(listed)};
    }
};

// A dialog's control by its object name.
template <typename T = QPushButton> T* control(QWidget* dialog, const char* name) {
    // A null dialog also yields null, so both cases reach the throw.
    T* c = dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    // Throwing puts the missing control's name in the test's failure instead of crashing on a null
    // pointer; gtest reports an exception that escapes a test as a failure.
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// A line source over a plain string list. count and text read it directly, so a test sets lines
// before the dialog is created.
class FakeLines : public LineSource {
public:
    QStringList lines;
    int count() const override { return static_cast<int>(lines.size()); }
    QString text(int index) const override { return lines.at(index); }
};

// The tail of every printout: a blank line, then the three summary lines. Entries Found and Listed
// share one number because open() sets found and listed alike.
QStringList summaryLines(int listed) {
    return {"", "Total Dirs: 3", "Entries Found: " + QString::number(listed),
            "Listed: " + QString::number(listed)};
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings file lives in this test's temporary tree and does not exist until writeIni
        // or the dialog creates it.
        m_facts.ini = QString::fromStdString(m_tree.path("varnolt.INI"));
        m_printer.width = 600; // 400 units to print in: 40 characters
        // With the default top margin 100 and bottom margin 50, the body's bottom limit is 1000 -
        // 150 = 850.
        m_printer.height = 1000;
    }

    // Binary mode keeps the bytes as written, line ends included, so readIni can compare the file
    // exactly.
    void writeIni(const std::string& text) {
        std::ofstream f(m_tree.path("varnolt.INI"), std::ios::binary);
        f << text;
    }
    std::string readIni() {
        std::ifstream f(m_tree.path("varnolt.INI"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // The dialog is created without a parent. It either deletes itself after a finished run or is
    // deleted by the test, and m_dialog, a QPointer, turns null once it is gone.
    PrintDialog* open(const QStringList& entries) {
        m_list.lines = entries;
        // found and listed both equal the entry count, which matches summaryLines.
        m_facts.found = m_facts.listed = static_cast<int>(entries.size());
        m_dialog = new PrintDialog(m_facts.ini, m_facts.facts(), m_list);
        return m_dialog;
    }
    // Presses Print and lets a closed dialog go.
    void print() {
        // The run happens inside the click, so the recorder's events are complete when it returns.
        control(m_dialog, "btnOK")->click();
        // A dialog that closed itself is only scheduled for deletion. Delivering the
        // DeferredDelete events destroys it, so m_dialog then reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The error for margins that leave no room, as the box shows it.
    QString noRoom(int left, int top, int right, int bottom) const {
        // The message lists the margins as left, right, top, bottom, while the parameters come as
        // left, top, right, bottom; the arg() calls follow the message.
        return QString("The margins leave no room to print: LeftMargin=%1, RightMargin=%2, "
                       "TopMargin=%3 and BottomMargin=%4 do not fit the page. Change them in "
                       "the [Print] section of %5")
            .arg(left)
            .arg(right)
            .arg(top)
            .arg(bottom)
            .arg(m_facts.ini);
    }
    // Drawn texts of one page and one weight. Bold texts are the heading and footer; the others
    // are the body.
    std::vector<DrawnText> onPage(int page, bool bold) const {
        std::vector<DrawnText> out;
        for (const auto& d : m_printer.drawn)
            if (d.page == page && d.bold == bold)
                out.push_back(d);
        return out;
    }

    TestSupport::TempTree m_tree;
    FakeFacts m_facts;
    FakeLines m_list;
    // Neither recorder is handed to the dialog. The tests read what they caught after each run.
    RecordingBoxes m_boxes;
    RecordingPrinter m_printer;
    TestSupport::RecordingChooser m_chooser;
    // Tracks the dialog without owning it.
    QPointer<PrintDialog> m_dialog;
};

TEST_F(Printing, BodyLayout) {
    // 40 characters at 10 units each fill the 400-unit width exactly.
    const QString exact(40, 'x');    // exactly the print width
    // 95 characters wrap to 40, 40 and 15.
    const QString longLine(95, 'y'); // wrapped twice
    // Each case gives the entries, whether subfolders were searched, and every body line. An empty
    // list gets the heading, a blank line, then the summary's own blank and lines. A line of
    // exactly the width is followed by one empty line. Subfolders change the heading, and entries
    // keep their given order.
    const struct {
        QStringList entries;
        bool subdirs;
        QStringList body;
    } cases[] = {
        {{}, false, QStringList{"Files in /w...", "", ""} + summaryLines(0).mid(1)},
        {{"b-entry", "a-entry"},
         true,
         QStringList{"Files in /w and subdirectories...", "", "b-entry", "a-entry"} +
             summaryLines(2)},
        {{exact}, false, QStringList{"Files in /w...", "", exact, ""} + summaryLines(1)},
        {{longLine},
         false,
         QStringList{"Files in /w...", "", QString(40, 'y'), QString(40, 'y'), QString(15, 'y')} +
             summaryLines(1)},
    };
    for (const auto& c : cases) {
        // The recorder is shared by all the cases, so its record is cleared each time.
        m_printer.drawn.clear();
        m_printer.events.clear();
        // subdirs is read when open() builds the facts, so it is set first.
        m_facts.subdirs = c.subdirs;
        open(c.entries);
        print();
        EXPECT_EQ(m_printer.body(), c.body);
        // Only begin and end: everything fits on one page, so there is no newpage.
        EXPECT_EQ(m_printer.events, (QStringList{"begin", "end"}));
        EXPECT_TRUE(m_dialog.isNull()) << "a finished run closes the dialog";
        // Body lines start at the top margin plus the heading gap and advance
        // by the line height, all at the left margin.
        const auto body = onPage(1, false);
        for (size_t i = 0; i < body.size(); ++i) {
            EXPECT_EQ(body[i].x, 100);
            // 150 is the top margin 100 plus the heading gap 50. Each line adds 20, so the third
            // line sits at 190.
            EXPECT_EQ(body[i].y, 150 + 20 * static_cast<int>(i));
        }
    }
}

TEST_F(Printing, CharsToFitFindsTheShortestPrefixThatReachesTheWidth) {
    // Characters are 10 units wide.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    // The count is the smallest one whose width reaches or passes the given width. At 10 units
    // each, 25 needs 3 characters (30), 30 needs 3 and 31 needs 4. A width of 1 still takes one
    // character, 0 or less takes none, and 60 takes all 6. With the two-unit character third, 25
    // is reached after a, b and that character, counted as 4 UTF-16 units, so the pair is never
    // split. For 4000 p's and 3995, 399 characters give only 3990, so the answer is 400.
    const struct {
        QString text;
        int width;
        int count;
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
    open({});
    // A layout is built for each check from the recording printer and a default page layout. The
    // width goes in as a 16-bit value, and every width here fits.
    for (const auto& c : cases)
        EXPECT_EQ(PrintLayout(m_printer, PageLayout())
                      .charsToFit(c.text, static_cast<std::int16_t>(c.width)),
                  c.count)
            << c.text.left(12).toStdString() << " / " << c.width;
    // No run closed the dialog, so the test deletes it.
    delete m_dialog;
}

TEST_F(Printing, ACharacterWiderThanTheWidthStandsAlone) {
    m_printer.width = 205; // 5 units to print in, characters are 10 wide
    open({"ab"});
    print();
    // With 5 units to fill, the shortest prefix that reaches them is one character, so the
    // heading, entries and summary are all cut into single characters.
    const QStringList body = m_printer.body();
    // Joined back, the pieces give the full text: no character is lost, even one wider than the
    // line.
    EXPECT_EQ(body.join(""), "Files in /w...ab" + summaryLines(1).join(""));
    for (const QString& line : body)
        EXPECT_LE(line.size(), 1);
}

TEST_F(Printing, HeadingAndFooterOnEveryPage) {
    // Limit 430 - 150 = 280: lines at 150..270 fit, the one at 270 crosses.
    m_printer.height = 430;
    open({"a"}); // seven lines in all: the last one crosses the limit
    // A minute passes between the pages: each heading says when its page was
    // printed.
    const QDateTime when(QDate(2026, 3, 4), QTime(13, 5, 9), Qt::UTC);
    // Counts how often the dialog reads its clock.
    int clockReads = 0;
    // Each read returns the fixed moment plus one minute per earlier read, so page 2's heading
    // shows a time one minute after page 1's.
    m_dialog->setClock([&clockReads, when] { return when.addSecs(qint64{60} * clockReads++); });
    print();
    EXPECT_EQ(clockReads, 2) << "once per page";
    EXPECT_EQ(m_printer.events, (QStringList{"begin", "newpage", "end"}));
    // Seven body lines fit on page 1: heading, blank, "a", blank and the three summary lines.
    EXPECT_EQ(onPage(1, false).size(), 7u);
    EXPECT_TRUE(onPage(2, false).empty()) << "the extra page holds no body line";
    // The footer is centred in the 400-unit print width and shifted by the left margin of 100.
    const int footerX = (400 - 10 * static_cast<int>(kFooter.size())) / 2 + 100;
    for (int page : {1, 2}) {
        const auto bold = onPage(page, true);
        ASSERT_EQ(bold.size(), 3u) << page;
        // The heading's date sits at the left margin at y 0, above the top margin rather than
        // inside it.
        EXPECT_EQ(bold[0].x, 100);
        EXPECT_EQ(bold[0].y, 0);
        EXPECT_EQ(bold[0].text, page == 1 ? "3/4/26 1:05:09 pm utc" : "3/4/26 1:06:09 pm utc");
        EXPECT_EQ(bold[1].text, "Page " + QString::number(page));
        // The page number starts at 300, the print width less ten character widths, whatever its
        // own length.
        EXPECT_EQ(bold[1].x, 400 - 10 * 10);
        EXPECT_EQ(bold[1].y, 0);
        EXPECT_EQ(bold[2].text, kFooter);
        EXPECT_EQ(bold[2].x, footerX);
        // The footer sits 100 units above the page's bottom edge, at 330.
        EXPECT_EQ(bold[2].y, 430 - 100);
    }
}

TEST_F(Printing, OptionsOffDrawNothingButTheBody) {
    // Both options are off in the settings file, and the Headings checkbox shows that setting when
    // the dialog opens.
    writeIni("[Print]\nHeadings=0\nFooters=0\n");
    m_printer.height = 430;
    open({"a"});
    EXPECT_FALSE(control<QCheckBox>(m_dialog, "chkHeadings")->isChecked());
    print();
    for (const auto& d : m_printer.drawn)
        EXPECT_FALSE(d.bold) << d.text.toStdString();
    // Without a heading, the body still starts at 150, below the heading gap.
    EXPECT_EQ(m_printer.drawn.front().y, 150);
    EXPECT_EQ(m_printer.events, (QStringList{"begin", "newpage", "end"}))
        << "the last page stays blank";
}

TEST_F(Printing, CancelStopsTheBodyAndStillEndsTheJob) {
    m_printer.height = 430;
    // Thirty entries on pages of seven body lines force several pages.
    QStringList entries;
    for (int i = 0; i < 30; ++i)
        entries << QString("entry %1").arg(i);
    open(entries);
    bool cancelWasDefault = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // The recorder calls this at each page output. The guard lets it act only once, while
    // printing, because the click below disables Cancel.
    m_printer.onPageOutput = [&] {
        if (!m_dialog || !m_dialog->isPrinting() || !control(m_dialog, "btnCancel")->isEnabled())
            return;
        // During a run Cancel is the default button and Print is disabled.
        cancelWasDefault =
            control(m_dialog, "btnCancel")->isDefault() && !control(m_dialog, "btnOK")->isEnabled();
        cursor = m_dialog->cursor().shape();
        m_dialog->close(); // refused while printing
        control(m_dialog, "btnCancel")->click();
        // The click disables Cancel at once, and its caption stays "&Cancel" while the run winds
        // down.
        EXPECT_FALSE(control(m_dialog, "btnCancel")->isEnabled());
        EXPECT_EQ(control(m_dialog, "btnCancel")->text(), "&Cancel");
    };
    print();
    EXPECT_TRUE(cancelWasDefault);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    // The refused close shows this one box.
    EXPECT_EQ(m_boxes.texts(), QStringList{"Use Cancel to stop printing."});
    // A cancelled job still ends rather than aborts, after the one newpage already begun.
    EXPECT_EQ(m_printer.events, (QStringList{"begin", "newpage", "end"}));
    EXPECT_EQ(onPage(1, false).size(), 7u);
    EXPECT_TRUE(onPage(2, false).empty());
    EXPECT_EQ(onPage(2, true).back().text, kFooter) << "the current page still gets its footer";
    EXPECT_TRUE(m_dialog.isNull());
}

TEST_F(Printing, RunsThatFailLeaveTheDialogUsable) {
    m_printer.height = 430; // the seven body lines need a second page
    // 32000 on each side sums past what 16 bits hold, and 300 + 300 is the whole 600-unit width. A
    // refused begin records no event, and a refused new page aborts a job that had begun.
    const struct {
        const char* name;
        std::string ini;
        bool failBegin, failNewPage;
        QString message;
        QStringList events;
    } cases[] = {
        {"margins past 16 bits",
         "[Print]\nLeftMargin=32000\nRightMargin=32000\n",
         false,
         false,
         noRoom(32000, 100, 32000, 50),
         {}},
        {"no width",
         "[Print]\nLeftMargin=300\nRightMargin=300\n",
         false,
         false,
         noRoom(300, 100, 300, 50),
         {}},
        {"job refused", "", true, false, "Unable to print to /nowhere/list.pdf", {}},
        {"page refused",
         "",
         false,
         true,
         "Unable to print to /nowhere/list.pdf",
         {"begin", "newpage", "abort"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.ini);
        m_printer.failBegin = c.failBegin;
        m_printer.failNewPage = c.failNewPage;
        m_printer.events.clear();
        m_printer.drawn.clear();
        m_boxes.shown.clear();
        open({"a"});
        print();
        // Every failure leaves the dialog open.
        ASSERT_FALSE(m_dialog.isNull());
        EXPECT_EQ(m_boxes.texts(), QStringList{c.message});
        EXPECT_TRUE(m_boxes.shown[0].isError);
        EXPECT_EQ(m_printer.events, c.events);
        // Texts are drawn only once a job has begun, so no events means nothing drawn.
        EXPECT_EQ(m_printer.drawn.empty(), c.events.isEmpty()) << "nothing is drawn without a job";
        EXPECT_FALSE(m_dialog->isPrinting());
        // After a failure Cancel reads "&Close" and is enabled again, and rejecting the dialog
        // closes it.
        EXPECT_EQ(control(m_dialog, "btnCancel")->text(), "&Close");
        EXPECT_TRUE(control(m_dialog, "btnCancel")->isEnabled());
        m_dialog->reject(); // Escape closes it now
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_dialog.isNull());
    }
}

// Where the system has no printer, a finished job names the file the list
// went to, once the file is complete (a cancelled job too: its pages so far
// are there); a job that failed says only why, and one on a printer says
// nothing.
TEST_F(Printing, AJobWithoutAPrinterSaysWhereTheListWent) {
    m_printer.height = 430; // the seven body lines need a second page
    const QString pdf = "/home/ann/Documents/varnolt-list.pdf";
    const QString wentThere = "There is no printer, so the list was printed to the PDF file " + pdf;
    const struct {
        const char* name;
        QString instead;
        bool cancel, failBegin;
        QStringList texts;
    } cases[] = {
        {"no printer", pdf, false, false, {wentThere}},
        {"no printer, cancelled", pdf, true, false, {wentThere}},
        {"no printer, job refused", pdf, false, true, {"Unable to print to /nowhere/list.pdf"}},
        {"a printer", "", false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty file here is the case without a printer; an empty one means a printer.
        m_printer.insteadOfPrinter = c.instead;
        m_printer.failBegin = c.failBegin;
        m_printer.events.clear();
        m_boxes.shown.clear();
        QStringList entries;
        for (int i = 0; i < 30; ++i)
            entries << QString("entry %1").arg(i);
        open(entries);
        // In the cancelled case, Cancel is clicked at the first page output while the run is still
        // going.
        m_printer.onPageOutput = [&] {
            if (c.cancel && m_dialog && m_dialog->isPrinting())
                control(m_dialog, "btnCancel")->click();
        };
        QStringList eventsWhileShown;
        // Takes a copy of the events at the moment the box shows, to prove the box comes after the
        // job's end.
        m_boxes.whileShown = [&](const TestSupport::ShownBox&) {
            eventsWhileShown = m_printer.events;
        };
        print();
        EXPECT_EQ(m_boxes.texts(), c.texts);
        // A refused job leaves the dialog open, so it is closed and deleted before the next case.
        if (c.failBegin) {
            ASSERT_FALSE(m_dialog.isNull());
            m_dialog->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        EXPECT_TRUE(m_dialog.isNull());
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(m_boxes.shown[0].type, QMessageBox::Information);
            EXPECT_EQ(m_boxes.shown[0].buttons, QMessageBox::Ok);
            EXPECT_FALSE(m_boxes.shown[0].isError);
            EXPECT_EQ(eventsWhileShown.last(), "end") << "the job had ended";
            if (c.cancel)
                EXPECT_EQ(eventsWhileShown.count("newpage"), 1) << "cancelled on page 2";
            else
                EXPECT_GT(eventsWhileShown.count("newpage"), 1);
        }
    }
}

// Margins must leave the page some width and room for one body line below
// the heading gap; others are refused before a job is opened. The page is
// 600 x 1000, a line 20 high, the heading gap 50.
TEST_F(Printing, MarginsMustLeaveRoomForABodyLine) {
    // Refused cases: any negative margin, a top past the page, pairs whose sums pass 16 bits
    // (40000 and 65534), and left plus right equal to the 600 width. One unit of width still
    // prints, one character a line. With bottom 730 the limit is 1000 - (100 + 730) = 170, which
    // the first line, 150 + 20, reaches exactly; 731 leaves only 169.
    const struct {
        const char* name;
        int left, top, right, bottom;
        bool prints;
    } cases[] = {
        {"all zero", 0, 0, 0, 0, true},
        {"top below the page", 100, 5000, 100, 50, false},
        {"negative left", -1, 100, 100, 50, false},
        {"negative top", 100, -1, 100, 50, false},
        {"negative right", 100, 100, -1, 50, false},
        {"negative bottom", 100, 100, 100, -1, false},
        {"left and right past 16 bits", 20000, 100, 20000, 50, false},
        {"top and bottom past 16 bits", 100, 32767, 100, 32767, false},
        {"no width", 300, 100, 300, 50, false},
        {"one unit of width", 300, 100, 299, 50, true},
        // 440 + 50 + 20 reaches the bottom limit 1000 - (440 + 50) exactly.
        {"room for exactly one line", 100, 440, 100, 50, true},
        {"one unit short of a line", 100, 441, 100, 50, false},
        {"bottom leaves exactly one line", 100, 100, 100, 730, true},
        {"bottom one unit short", 100, 100, 100, 731, false},
    };
    const QStringList entries{"a-entry", "b-entry"};
    // The lines are joined without separators, so the check holds however narrow margins wrap
    // them.
    const QString everything =
        (QStringList{"Files in /w...", ""} + entries + summaryLines(2)).join(QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(QString("[Print]\nLeftMargin=%1\nTopMargin=%2\nRightMargin=%3\nBottomMargin=%4\n")
                     .arg(c.left)
                     .arg(c.top)
                     .arg(c.right)
                     .arg(c.bottom)
                     .toStdString());
        m_printer.events.clear();
        m_printer.drawn.clear();
        m_boxes.shown.clear();
        open(entries);
        print();
        // A refused layout opens no job and leaves the dialog open to be closed.
        if (!c.prints) {
            EXPECT_EQ(m_boxes.texts(), QStringList{noRoom(c.left, c.top, c.right, c.bottom)});
            EXPECT_TRUE(m_printer.events.isEmpty()) << "no job is opened";
            EXPECT_TRUE(m_printer.drawn.empty());
            ASSERT_FALSE(m_dialog.isNull());
            m_dialog->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.texts().join("|").toStdString();
        EXPECT_EQ(m_printer.body().join(QString()), everything);
        ASSERT_FALSE(m_printer.events.isEmpty());
        EXPECT_EQ(m_printer.events.back(), "end");
        // Every body text lies inside the page, even at one unit of width.
        for (const auto& d : m_printer.drawn) {
            if (d.bold)
                continue;
            EXPECT_GE(d.x, 0) << d.text.toStdString();
            EXPECT_LT(d.x, m_printer.width) << d.text.toStdString();
            EXPECT_GE(d.y, 0) << d.text.toStdString();
            // y is the top of the text, so a line needs charHeight below it on the page.
            EXPECT_LE(d.y + m_printer.charHeight, m_printer.height) << d.text.toStdString();
        }
    }
}

TEST_F(Printing, SettingsAreReadAndWrittenBack) {
    // Each case gives the file before, the file after the dialog closed, and the keys reported out
    // of range. Missing keys are appended after the present ones with defaults 100, 100, 100, 50,
    // 1, 1, and present keys keep their order. A hexadecimal 0x64 is written back as 100. A value
    // out of range is replaced by its default and named in an error box.
    const struct {
        std::string before, after;
        QStringList outOfRange; // the keys named in error boxes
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
        writeIni(c.before);
        m_boxes.shown.clear();
        open({});
        // Headings is on in every case, since none of them sets it.
        EXPECT_EQ(control<QCheckBox>(m_dialog, "chkHeadings")->isChecked(), true);
        // Closing without printing is enough to write the settings back.
        m_dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_dialog.isNull());
        EXPECT_EQ(readIni(), c.after);
        QStringList errors;
        // One error per key, in the order the file names them; the list comparison depends on that
        // order.
        for (const QString& key : c.outOfRange)
            errors << QStringLiteral("The setting %1 in %2 is out of range; the default is used")
                          .arg(key, m_facts.ini);
        EXPECT_EQ(m_boxes.texts(), errors);
        EXPECT_TRUE(m_printer.events.isEmpty()) << "closing prints nothing";
    }
}

// The dialog as the user meets it: on screen, active, with the focus on the
// control named.
void showWithFocus(PrintDialog& dialog, const QString& focus) {
    // The key events go to the focus widget, so the window must be shown and active first. A
    // failed ASSERT here only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* control = dialog.findChild<QWidget*>(focus);
    ASSERT_NE(control, nullptr) << focus.toStdString();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
}

TEST_F(Printing, KeysPressTheFocusedControl) {
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // A finished run closes the dialog, so printing shows up as both.
    const QString print = "print + close";
    // Return on either checkbox prints, since Print is the default, even after the focus passed
    // through Close or Setup. Return on a button presses that button. Escape closes from anywhere.
    // Space presses a button or toggles a checkbox.
    const struct {
        const char* name;
        QString before; // a control the focus passed through first, if any
        QString focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString ran;
    } rows[] = {
        {"Return on Print", "", "btnOK", Qt::Key_Return, {}, print},
        {"Return on Close", "", "btnCancel", Qt::Key_Return, {}, "close"},
        {"Return on Setup", "", "btnSetup", Qt::Key_Return, {}, "setup"},
        {"Enter on Setup", "", "btnSetup", Qt::Key_Enter, keypad, "setup"},
        {"Return on Print Headings", "", "chkHeadings", Qt::Key_Return, {}, print},
        {"Return on Print Footers", "", "chkFooters", Qt::Key_Return, {}, print},
        {"Enter on Print Footers", "", "chkFooters", Qt::Key_Enter, keypad, print},
        {"Return on Print Headings after Close",
         "btnCancel",
         "chkHeadings",
         Qt::Key_Return,
         {},
         print},
        {"Return on Print Footers after Setup",
         "btnSetup",
         "chkFooters",
         Qt::Key_Return,
         {},
         print},
        {"Escape on Print", "", "btnOK", Qt::Key_Escape, {}, "close"},
        {"Escape on Close", "", "btnCancel", Qt::Key_Escape, {}, "close"},
        {"Escape on Setup", "", "btnSetup", Qt::Key_Escape, {}, "close"},
        {"Escape on Print Headings", "", "chkHeadings", Qt::Key_Escape, {}, "close"},
        {"Escape on Print Footers", "", "chkFooters", Qt::Key_Escape, {}, "close"},
        {"Space on Print", "", "btnOK", Qt::Key_Space, {}, print},
        {"Space on Close", "", "btnCancel", Qt::Key_Space, {}, "close"},
        {"Space on Setup", "", "btnSetup", Qt::Key_Space, {}, "setup"},
        {"Space on Print Headings", "", "chkHeadings", Qt::Key_Space, {}, "toggle headings"},
        {"Space on Print Footers", "", "chkFooters", Qt::Key_Space, {}, "toggle footers"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Empty settings leave both options checked, so an unchecked box afterwards means the key
        // toggled it.
        writeIni(""); // both options checked
        m_printer.events.clear();
        m_boxes.shown.clear();
        open({"a"});
        if (!row.before.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(showWithFocus(*m_dialog, row.before));
        }
        ASSERT_NO_FATAL_FAILURE(showWithFocus(*m_dialog, row.focus));
        // The key goes to whatever holds the focus, with the keypad modifier for Enter.
        QTest::keyClick(QApplication::focusWidget(), row.key, row.modifiers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Works out what the key did from the recorder's events and the dialog's state.
        QStringList ran;
        if (m_printer.events.contains("begin"))
            ran << "print";
        if (m_printer.events.contains("setup"))
            ran << "setup";
        if (m_dialog.isNull()) {
            ran << "close";
        } else {
            if (!control<QCheckBox>(m_dialog, "chkHeadings")->isChecked())
                ran << "toggle headings";
            if (!control<QCheckBox>(m_dialog, "chkFooters")->isChecked())
                ran << "toggle footers";
        }
        EXPECT_EQ(ran.join(" + "), row.ran);
        EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.texts().join("|").toStdString();
        // Deleting through the QPointer does nothing when the dialog already deleted itself.
        delete m_dialog.data();
    }
}

TEST_F(Printing, ReturnAndEscapePressCancelDuringARun) {
    m_printer.height = 430; // seven body lines to a page
    QStringList entries;
    for (int i = 0; i < 30; ++i)
        entries << QString("entry %1").arg(i);
    // Cancel holds the default role itself, not only while it has the focus.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool focusNowhere;
    } rows[] = {
        {"Return", Qt::Key_Return, {}, false},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
        {"Escape", Qt::Key_Escape, {}, false},
        {"Return with the focus nowhere", Qt::Key_Return, {}, true},
        {"Escape with the focus nowhere", Qt::Key_Escape, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_printer.events.clear();
        m_printer.drawn.clear();
        m_boxes.shown.clear();
        open(entries);
        ASSERT_NO_FATAL_FAILURE(showWithFocus(*m_dialog, "btnOK"));
        bool pressed = false;
        // The hook presses the key once, at the first page output of the run.
        m_printer.onPageOutput = [&] {
            if (pressed || !m_dialog || !m_dialog->isPrinting())
                return;
            pressed = true;
            // With no focus widget, the key goes to the dialog itself, so Cancel must answer as
            // the dialog's default rather than as the focused button.
            if (row.focusNowhere && QApplication::focusWidget())
                QApplication::focusWidget()->clearFocus();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : m_dialog.data(), row.key, row.modifiers);
            EXPECT_FALSE(control(m_dialog, "btnCancel")->isEnabled()) << "the key pressed Cancel";
            EXPECT_EQ(control(m_dialog, "btnCancel")->text(), "&Cancel");
        };
        // Return on the focused Print starts the run, and the hook fires inside it.
        QTest::keyClick(control(m_dialog, "btnOK"), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hook captures row and pressed by reference, and both end with this iteration, so the
        // hook is cleared before they do.
        m_printer.onPageOutput = nullptr;
        EXPECT_TRUE(pressed);
        // One newpage, then end: the key cancelled the run during page 1.
        EXPECT_EQ(m_printer.events, (QStringList{"begin", "newpage", "end"}));
        EXPECT_TRUE(onPage(2, false).empty()) << "the run stopped at the first page";
        EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.texts().join("|").toStdString();
        EXPECT_TRUE(m_dialog.isNull());
        delete m_dialog.data();
    }
}

TEST(PrintDate, LowerCaseAndNoTimeAtMidnight) {
    const QDate d(2026, 3, 4);
    // At midnight only the date is printed, in the locale's short format.
    EXPECT_EQ(printDateTime(QDateTime(d, QTime(0, 0))),
              QLocale().toString(d, QLocale::ShortFormat));
    // Other times add a space and the time, all in lower case.
    const QString withTime = printDateTime(QDateTime(d, QTime(13, 5, 9)));
    EXPECT_TRUE(withTime.startsWith(QLocale().toString(d, QLocale::ShortFormat) + " "));
    EXPECT_EQ(withTime, withTime.toLower());
    // A UTC time carries its zone, also in lower case.
    EXPECT_EQ(printDateTime(QDateTime(d, QTime(13, 5, 9), Qt::UTC)), "3/4/26 1:05:09 pm utc");
}

// One real run through the program's printer: with no printer on the
// system it writes a PDF file, which poppler's tools read back.
TEST(RealPrinter, PrintsAListToPdf) {
    Varnolt::Printer& printer = Varnolt::printer();
    // A description ending in .pdf is taken to mean there is no printer on the system; otherwise
    // the test is skipped.
    if (!printer.description().endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << printer.description().toStdString();
    const QString pdf = printer.description();
    // Any old file is removed, so its presence afterwards proves this run wrote it.
    QFile::remove(pdf);

    TestSupport::TempTree tree;
    FakeFacts facts;
    facts.ini = QString::fromStdString(tree.path("varnolt.INI"));
    facts.startDir = "/home/ann/work";
    facts.subdirs = true;
    FakeLines lines;
    // 200 numbered paths with three-digit numbers, plus one line of 300 characters that must wrap.
    for (int i = 0; i < 200; ++i)
        lines.lines << QString("/home/ann/work/src/unit%1.dcu").arg(i, 3, 10, QChar('0'));
    lines.lines << "/home/ann/work/" + QString(300, 'z') + ".bak";
    facts.found = facts.listed = static_cast<int>(lines.lines.size());
    RecordingBoxes boxes;
    TestSupport::RecordingChooser chooser;
    QPointer<PrintDialog> dialog = new PrintDialog(facts.ini, facts.facts(), lines);
    control(dialog, "btnOK")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.texts(),
              QStringList{"There is no printer, so the list was printed to the PDF file " + pdf});
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // The page count comes from pdfinfo's "Pages:" line.
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(infoText);
    ASSERT_TRUE(pages.hasMatch()) << infoText.toStdString();
    const int pageCount = pages.captured(1).toInt();
    EXPECT_GE(pageCount, 3) << "200 lines of 10 points fill more than two pages";

    QProcess text;
    // -layout keeps each printed line on one text line.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(body.contains("Files in /home/ann/work and subdirectories..."))
        << body.toStdString();
    EXPECT_TRUE(body.contains("/home/ann/work/src/unit000.dcu"));
    EXPECT_TRUE(body.contains("/home/ann/work/src/unit199.dcu"));
    EXPECT_TRUE(body.contains("Listed: 201"));
    EXPECT_TRUE(body.contains("Total Dirs: 3"));
    // A heading with its page number and a footer on every page.
    EXPECT_EQ(body.count(QRegularExpression("Page \\d+")), pageCount);
    EXPECT_TRUE(body.contains("Page " + QString::number(pageCount)));
    EXPECT_EQ(body.count(QRegularExpression("Varnolt Version 2\\.0\\s+Copyright")), pageCount);
    EXPECT_TRUE(body.contains(QString(40, 'z'))) << "the long line is wrapped, not cut";
}

// A list that cannot give one of its lines: the run stops on an error after
// the job has begun and pages went out.
class TFailingLines : public FakeLines {
public:
    // -1 never matches an index, so by default every line is given.
    int failAt = -1;
    QString text(int index) const override {
        // The exception's text is what the run reports, as OnlyACompleteJobReplacesThePdf expects.
        if (index == failAt)
            throw std::runtime_error("The list is gone");
        return FakeLines::text(index);
    }
};

// A file that cannot be opened reads as empty, which never equals the earlier bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission, setuid, setgid and sticky bits, taken after following links; 0 when stat fails.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs a print dialog on the program's printer and lets it go, whether the
// run closed it or left it open after an error; gives the error boxes.
QStringList printOnTheRealPrinter(const std::string& ini, const FakeLines& lines) {
    // Each call gets a fresh tree and settings file, written even when ini is empty.
    TestSupport::TempTree tree;
    tree.file("varnolt.INI", ini);
    FakeFacts facts;
    facts.ini = QString::fromStdString(tree.path("varnolt.INI"));
    facts.found = facts.listed = static_cast<int>(lines.lines.size());
    RecordingBoxes boxes;
    TestSupport::RecordingChooser chooser;
    QPointer<PrintDialog> dialog = new PrintDialog(facts.ini, facts.facts(), lines);
    control(dialog, "btnOK")->click();
    // A finished run has only scheduled the dialog's deletion, and a failed one left it open.
    // Deleting it here covers both, and the posted events are delivered afterwards.
    delete dialog.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList errors;
    // The notice for a missing printer is Information and is dropped; the rest are returned as
    // errors.
    for (const auto& box : boxes.shown)
        if (box.type != QMessageBox::Information)
            errors << box.text;
    return errors;
}

// Without a printer Setup... is there for the PDF's page: it opens the page
// set-up (paper, orientation, margins), not a printer's dialog.
TEST(RealPrinter, SetupWithoutAPrinterSetsUpThePdfsPage) {
    Varnolt::Printer& printer = Varnolt::printer();
    if (!printer.description().endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << printer.description().toStdString();
    TestSupport::TempTree tree;
    FakeFacts facts;
    facts.ini = QString::fromStdString(tree.path("varnolt.INI"));
    FakeLines lines;
    lines.lines << "/home/ann/work/a.bak";
    facts.found = facts.listed = 1;
    QPointer<PrintDialog> dialog = new PrintDialog(facts.ini, facts.facts(), lines);
    QPushButton* setup = control(dialog, "btnSetup");
    EXPECT_TRUE(setup->isEnabled());
    QString shown;
    // Records the class of the modal dialog that Setup opens.
    TestSupport::whenModalShown<QDialog>([&](QDialog* opened) {
        shown = opened ? QString::fromLatin1(opened->metaObject()->className()) : QString();
    });
    setup->click();
    EXPECT_EQ(shown.toStdString(), "QPageSetupDialog");
    // Nothing closed the dialog, so it is deleted directly.
    delete dialog;
}

// Only a job that completes puts its PDF in place: a refused or failed one
// leaves the earlier file byte for byte and no temporary file beside it.
TEST(RealPrinter, OnlyACompleteJobReplacesThePdf) {
    const QString pdf = Varnolt::printer().description();
    if (!pdf.endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << pdf.toStdString();
    const QString dir = QFileInfo(pdf).absolutePath();
    ASSERT_TRUE(QDir().mkpath(dir));
    // The earlier content only needs to start like a PDF and differ from any new file.
    const QByteArray earlier = "%PDF-1.4\n% the list printed before\n";
    // umask() sets the mask and returns the old one in a single call, so it is set to 0 and
    // restored straight away just to learn its value.
    const mode_t mask = ::umask(0);
    ::umask(mask);

    // Each case gives whether an earlier file is there, the settings, the line whose reading fails
    // (-1 for none) and the start of each error text. The margin message ends with the temporary
    // settings path, so errors are compared by prefix.
    const struct {
        const char* name;
        bool earlier;
        std::string ini;
        int failAt;
        QStringList errors;
    } cases[] = {
        {"margins refused",
         true,
         "[Print]\nLeftMargin=20000\nRightMargin=20000\n",
         -1,
         {"The margins leave no room to print: LeftMargin=20000, RightMargin=20000, "
          "TopMargin=100 and BottomMargin=50 do not fit the page. Change them in the [Print] "
          "section of "}},
        {"run fails after pages went out", true, "", 150, {"The list is gone"}},
        {"run completes", true, "", -1, {}},
        {"first run", false, "", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        if (c.earlier) {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(earlier);
            f.close();
            // 0640 differs from what a new file gets, so a replacing file can be seen to keep the
            // earlier mode.
            ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
        }
        TFailingLines lines;
        for (int i = 0; i < 200; ++i)
            lines.lines << QString("/home/ann/work/src/unit%1.dcu").arg(i);
        lines.failAt = c.failAt;
        const QStringList errors = printOnTheRealPrinter(c.ini, lines);
        ASSERT_EQ(errors.size(), c.errors.size()) << errors.join("|").toStdString();
        for (qsizetype i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].startsWith(c.errors[i])) << errors[i].toStdString();
        const QByteArray now = readAll(pdf);
        // Any error leaves the earlier file byte for byte.
        if (!c.errors.isEmpty()) {
            EXPECT_TRUE(now == earlier)
                << "the earlier PDF stays as it was, not " << now.size() << " other bytes";
        } else {
            EXPECT_TRUE(now.startsWith("%PDF-")) << now.left(40).toStdString();
            EXPECT_NE(now, earlier);
            // A replacing file takes the earlier mode, and a first file gets 0666 less the umask.
            EXPECT_EQ(modeOf(pdf), c.earlier ? 0640u : (0666u & ~mask));
        }
        // Afterwards the folder must hold only the PDF.
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(pdf).fileName()})
            << "no temporary file is left behind";
    }
}

// The PDF file is replaced, never written through: a link at its name is
// replaced by the new file and whatever it pointed to stays as it was, and
// a link of the user's own on the way to its folder is followed.
TEST(RealPrinter, ALinkAtThePdfIsReplacedNotWrittenThrough) {
    const QString pdf = Varnolt::printer().description();
    if (!pdf.endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << pdf.toStdString();
    const QString docs = QFileInfo(pdf).absolutePath();
    const QByteArray earlier = "%PDF-1.4\n% the list printed before\n";
    const struct {
        const char* name;
        bool linkPdf;    // the PDF's name is a link to a file elsewhere
        bool dangling;   // to one that does not exist
        bool linkFolder; // the documents folder is the user's link to a folder
    } cases[] = {
        {"a link to a file", true, false, false},
        {"a link to nothing", true, true, false},
        {"a folder that is the user's own link", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempTree tree;
        // The file a link will point to, with known content.
        tree.file("kept/list.pdf", earlier.toStdString());
        const QString elsewhere = QString::fromStdString(tree.path("kept/list.pdf"));
        const QString missing = QString::fromStdString(tree.path("kept/none.pdf"));
        // The documents folder is rebuilt for each case.
        ASSERT_TRUE(QDir(docs).removeRecursively());
        if (c.linkFolder) {
            tree.dir("documents");
            // docs becomes a link to a folder in the temporary tree.
            ASSERT_TRUE(QFile::link(QString::fromStdString(tree.path("documents")), docs));
        } else {
            ASSERT_TRUE(QDir().mkpath(docs));
        }
        if (c.linkPdf) {
            // The PDF's own name becomes a link, either to the kept file or to a name that does
            // not exist.
            ASSERT_TRUE(QFile::link(c.dangling ? missing : elsewhere, pdf));
        }
        FakeLines lines;
        lines.lines << "/home/ann/work/a.bak";
        EXPECT_TRUE(printOnTheRealPrinter("", lines).isEmpty());
        EXPECT_FALSE(QFileInfo(pdf).isSymLink()) << "the link was replaced";
        EXPECT_TRUE(readAll(pdf).startsWith("%PDF-")) << readAll(pdf).left(40).toStdString();
        EXPECT_GT(readAll(pdf).size(), earlier.size());
        // Writing through the link would have changed this file.
        EXPECT_TRUE(readAll(elsewhere) == earlier) << "the linked file stays as it was";
        // A dangling link is not followed to create its target.
        EXPECT_FALSE(QFileInfo::exists(missing));
        if (c.linkFolder) {
            EXPECT_TRUE(QFileInfo(docs).isSymLink());
            // Through the folder link, the new PDF lands in the tree's documents folder.
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(tree.path("documents/")) +
                                          QFileInfo(pdf).fileName()));
        }
        EXPECT_EQ(QDir(docs).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(pdf).fileName()})
            << "no temporary file is left behind";
        // QFile::remove takes away a link itself, not its target; a real folder is left for
        // removeRecursively.
        QFile::remove(docs); // the link, if it is one
        QDir(docs).removeRecursively();
    }
    // The documents folder is restored for later tests.
    ASSERT_TRUE(QDir().mkpath(docs));
}

// A symbolic link on the way to the PDF's folder that belongs to neither
// the user nor root may lead anywhere its owner wants: nothing is written,
// and the message says why.
TEST(RealPrinter, AFolderReachedThroughAnotherUsersLinkIsRefused) {
    const QString pdf = Varnolt::printer().description();
    if (!pdf.endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << pdf.toStdString();
    // Changing a link's owner needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    const QString docs = QFileInfo(pdf).absolutePath();
    TestSupport::TempTree tree;
    tree.dir("theirs");
    ASSERT_TRUE(QDir(docs).removeRecursively());
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree.path("theirs")), docs));
    // lchown changes the owner of the link itself, not of the folder it points to.
    ASSERT_EQ(lchown(QFile::encodeName(docs).constData(), 65534, 65534), 0);
    FakeLines lines;
    lines.lines << "/home/ann/work/a.bak";
    EXPECT_EQ(printOnTheRealPrinter("", lines),
              QStringList{"Unable to print to " + pdf +
                          ": a folder on its way is reached through a symbolic link that "
                          "belongs to another user"});
    // The target folder stays empty.
    EXPECT_TRUE(QDir(QString::fromStdString(tree.path("theirs")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty())
        << "nothing was written there";
    QFile::remove(docs);
    ASSERT_TRUE(QDir().mkpath(docs));
}

} // namespace

namespace {

// Without a printer the window asks where the PDF goes, offering the
// folder used last (kept in the settings); Cancel there prints nothing and
// leaves the print dialog open. With a printer nothing is asked.
TEST(PrintList, WithoutAPrinterTheUserNamesThePdfFile) {
    TestSupport::WindowFixture f;
    RecordingPrinter printer;
    f.home.file("start/a.bak");
    const QString docs = "/home/ann/Documents/varnolt-list.pdf";
    const QString out = QString::fromStdString(f.home.path("out"));
    // The first run offers the printer's file. Later ones offer the last folder, which each case's
    // destroy keeps in the settings. A name without .pdf gets it added, and an empty answer
    // cancels.
    const struct {
        const char* name;
        QString instead;   // the printer's file for want of a printer
        QString answer;    // what the user names; empty: Cancel
        QString suggested; // what the dialog offers; empty: not asked
        QString printedTo; // empty: nothing printed
    } cases[] = {
        {"first time", docs, out + "/list.pdf", docs, out + "/list.pdf"},
        {"the last folder is offered", docs, out + "/again.pdf", out + "/varnolt-list.pdf",
         out + "/again.pdf"},
        {"a name without .pdf", docs, out + "/plain", out + "/varnolt-list.pdf",
         out + "/plain.pdf"},
        {"cancelled", docs, "", out + "/varnolt-list.pdf", ""},
        {"a printer", "", "", "", "printer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.insteadOfPrinter = c.instead;
        printer.events.clear();
        f.chooser.asked.clear();
        // The chooser answers with this one name; empty means Cancel.
        f.chooser.script = {c.answer};
        f.boxes.shown.clear();
        Varnolt::MainWindow& w = f.create();
        ui(w).fileMask1->setChosen({3}, 3);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        bool stayedOpen = false;
        // The hook presses Print. If the dialog is still the active modal widget, nothing was
        // printed, and the hook closes it so that printList() returns.
        TestSupport::whenModalShown<PrintDialog>([&](PrintDialog* dialog) {
            if (!dialog)
                return;
            control(dialog, "btnOK")->click();
            stayedOpen = QApplication::activeModalWidget() == dialog;
            if (stayedOpen)
                dialog->close();
        });
        w.printList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An empty suggestion means no question was expected.
        if (c.suggested.isEmpty()) {
            EXPECT_TRUE(f.chooser.asked.empty());
        } else {
            ASSERT_EQ(f.chooser.asked.size(), 1u);
            EXPECT_EQ(f.chooser.asked[0].suggested, c.suggested);
            EXPECT_EQ(f.chooser.asked[0].caption, "Save the List as PDF");
            EXPECT_EQ(f.chooser.asked[0].filter, "PDF files (*.pdf)");
        }
        EXPECT_EQ(stayedOpen, c.printedTo.isEmpty());
        EXPECT_EQ(printer.events.contains("begin"), !c.printedTo.isEmpty());
        if (!c.instead.isEmpty() && !c.printedTo.isEmpty()) {
            // The recorder's file is the one the user named, with .pdf added where it was missing.
            EXPECT_EQ(printer.insteadOfPrinter, c.printedTo);
            EXPECT_EQ(f.boxes.texts(),
                      QStringList{"There is no printer, so the list was printed to the PDF file " +
                                  c.printedTo});
        }
        f.destroy();
        // The settings keep the output folder after every case, the cancelled one and the printer
        // case included, because the first case stored it.
        EXPECT_NE(f.readIni().find("Folder=" + out.toStdString() + "\n"), std::string::npos);
    }
}

// The printout carries what the list shows: each entry's size and time,
// its type and project where the list shows those columns, and the counters
// and the list's total in the window's words; read back from the PDF.
TEST(PrintList, ThePdfCarriesTheListsColumnsAndTotals) {
    Varnolt::Printer& real = Varnolt::printer();
    if (!real.description().endsWith(".pdf"))
        GTEST_SKIP() << "a real printer is installed: " << real.description().toStdString();
    const QString pdf = real.description();
    QFile::remove(pdf);
    TestSupport::WindowFixture f;
    // Files of two kinds, of 1500, 3 and 2 bytes, in the start folder and a subfolder.
    f.home.file("start/app/Cargo.toml");
    f.home.file("start/app/main.rs.bak", std::string(1500, 'x'));
    f.home.file("start/app/lib.rs.orig", "abc");
    f.home.file("start/loose.bak", "ab");
    Varnolt::MainWindow& w = f.create();
    ui(w).fileMask1->setChosen({3, 5}, 3);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    ASSERT_EQ(ui(w).listBox1->count(), 3);
    TestSupport::whenModalShown<PrintDialog>([&](PrintDialog* dialog) {
        if (dialog)
            control(dialog, "btnOK")->click();
    });
    w.printList();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext may split a word where the letters' spacing varies: the
    // text is compared without its spaces.
    const QString body =
        QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression("\\s"));
    const auto bare = [](QString t) { return t.remove(QRegularExpression("\\s")); };
    const auto shown = [&](int row, int column) {
        return ui(w).listBox1->model()->index(row, column).data().toString();
    };
    for (int row = 0; row < 3; ++row) {
        const QString folder = shown(row, ResultListModel::FolderColumn);
        // A folder shown as "." is the start folder itself.
        const QString path = QString::fromStdString(f.home.path("start")) +
                             (folder == "." ? QString() : "/" + folder) + "/" +
                             shown(row, ResultListModel::NameColumn);
        // A row's columns in order (path, size, time, type, then the project when shown), compared
        // without spaces.
        QStringList columns{path, shown(row, ResultListModel::SizeColumn),
                            shown(row, ResultListModel::ModifiedColumn),
                            shown(row, ResultListModel::TypeColumn)};
        const QString project = shown(row, ResultListModel::ProjectColumn);
        if (!project.isEmpty())
            columns << project;
        ASSERT_FALSE(columns[3].isEmpty()) << "two types: the type is shown";
        EXPECT_TRUE(body.contains(bare(columns.join(QString())))) << body.toStdString();
    }
    // At least one of the first and last rows shows a project.
    EXPECT_FALSE(shown(0, ResultListModel::ProjectColumn).isEmpty() &&
                 shown(2, ResultListModel::ProjectColumn).isEmpty());
    EXPECT_TRUE(body.contains(bare("Entries Found: 3"))) << body.toStdString();
    EXPECT_TRUE(body.contains(bare("Entries Found: " + ui(w).labelFilesFound->text())));
    EXPECT_TRUE(body.contains(bare("Listed: " + ui(w).lblListTotal->text())));
    // 1500 + 3 + 2 = 1505 bytes, shown as 1.5 kB.
    EXPECT_TRUE(body.contains(bare("Listed: 3 files, 1.5 kB"))) << body.toStdString();
    QFile::remove(pdf);
}

TEST(PrintList, PrintsTheMainWindowsListWhateverIsSelected) {
    TestSupport::WindowFixture f;
    RecordingPrinter printer;
    // A page this large holds every line unwrapped on a single page.
    printer.width = 2000;
    printer.height = 3000;
    f.home.file("start/b.bak");
    f.home.file("start/sub/a.bak");
    Varnolt::MainWindow& w = f.create();
    ui(w).fileMask1->setChosen({3}, 3);
    w.applyFileType();
    w.buildList();
    ASSERT_TRUE(TestSupport::waitIdle(w));
    // Only row 1 is selected, yet the printout lists both rows.
    ui(w).listBox1->selectionModel()->select(ui(w).listBox1->model()->index(1, 0),
                                             QItemSelectionModel::Select);
    QPointer<PrintDialog> shown;
    QString title;
    bool okIsDefault = false;
    // Records the title and whether Print is the default, then presses Print.
    TestSupport::whenModalShown<PrintDialog>([&](PrintDialog* frmPrintDialog) {
        shown = frmPrintDialog;
        if (!frmPrintDialog)
            return;
        title = frmPrintDialog->windowTitle();
        okIsDefault = control(frmPrintDialog, "btnOK")->isDefault();
        control(frmPrintDialog, "btnOK")->click();
    });
    w.printList();
    EXPECT_EQ(title, "Print List of Files");
    EXPECT_TRUE(okIsDefault);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the dialog released itself";
    const QString start = QString::fromStdString(f.home.path("start"));
    // Each row as the list shows it: the whole path, the size and the time
    // (no type or project column: one type, no project).
    const auto cell = [&](int row, int column) {
        return ui(w).listBox1->model()->index(row, column).data().toString();
    };
    ASSERT_EQ(cell(0, ResultListModel::NameColumn), "b.bak");
    const QString when0 = cell(0, ResultListModel::ModifiedColumn);
    const QString when1 = cell(1, ResultListModel::ModifiedColumn);
    ASSERT_FALSE(when0.isEmpty());
    // Each row is the path, the size and the time, separated by two spaces. With files in start
    // and sub, Total Dirs is 2.
    EXPECT_EQ(
        printer.body(),
        (QStringList{"Files in " + start + " and subdirectories...", "",
                     start + "/b.bak  1 byte  " + when0, start + "/sub/a.bak  1 byte  " + when1, "",
                     "Total Dirs: 2", "Entries Found: 2", "Listed: 2 files, 2 bytes"}));
    EXPECT_EQ(ui(w).listBox1->count(), 2) << "printing leaves the list alone";
    f.destroy();
    // After the window closes, the [Print] section is written with the left margin of 100 first.
    EXPECT_NE(f.readIni().find("[Print]\nLeftMargin=100\n"), std::string::npos);
}

} // namespace

namespace {

// A printer that counts the characters it is asked to measure.
class CountingPrinter : public RecordingPrinter {
public:
    // Adds each measured string's length before measuring it, so measured is the total number of
    // characters measured.
    int textWidth(const QString& text) override {
        measured += text.size();
        return RecordingPrinter::textWidth(text);
    }
    long long measured = 0;
};

// A line far longer than the page is wide (the path of a file deep in a
// tree) is printed piece by piece at a cost that follows its length, not
// its square: the window lets input in between pages however long the
// line, and the pieces together are the line.
TEST(PrintLayoutCost, ALongLineCostsInProportionToItsLength) {
    // Both lengths must stay under 20 measured characters per character of the line. Measuring the
    // rest of the line afresh for each 40-character piece would cost about length²/80: 5,000,000
    // at 20000 and 50,000 at 2000, both above the bounds of 400,000 and 40,000.
    for (const int length : {2000, 20000}) {
        SCOPED_TRACE(length);
        CountingPrinter printer;
        printer.width = 600;    // 40 characters a line
        printer.height = 30000; // one page
        FakeLines lines;
        QString path = QStringLiteral("/deep");
        // Segments of "/d" plus the current length are added until the path reaches the length,
        // possibly passing it by a few characters.
        while (path.size() < length)
            path += QStringLiteral("/d") + QString::number(path.size());
        lines.lines << path;
        PrintLayout layout(printer, PageLayout{false, false, 100, 100, 100, 50});
        ASSERT_FALSE(layout.print({"/w", false, "1", "1", "1"}, lines, nullptr, nullptr));
        QStringList body = printer.body();
        const QStringList summary = summaryLines(1);
        ASSERT_GT(body.size(), 2 + summary.size());
        // The heading and its blank line come off the front and the summary off the back, leaving
        // only the pieces of the path.
        body = body.mid(2, body.size() - 2 - summary.size());
        EXPECT_EQ(body.join(QString()), path);
        for (const QString& piece : body)
            EXPECT_LE(piece.size(), 40);
        EXPECT_LT(printer.measured, 20LL * length) << "characters measured";
    }
}

} // namespace
