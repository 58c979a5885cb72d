// The print run: the title block, the result list and the summary block on
// printer pages, with wrapping, page breaks, headings and footers.

#include "printing/prntdlg.h"

#include "platform/checked.h"
#include "platform/errors.h"
#include "platform/printer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLocale>

#include <vector>

namespace printing {

using platform::CheckedAdd;
using platform::CheckedCast;
using platform::CheckedMul;
using platform::CheckedSub;
using I16 = std::int16_t;

namespace {

class TBlock final : public ILineList {
public:
    int Count() const override { return static_cast<int>(Lines.size()); }
    QString Text(int Index) const override { return Lines.at(static_cast<size_t>(Index)); }
    std::vector<QString> Lines;
};

QString LowerAscii(QString s) {
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

I16 ToI16(int v) {
    return CheckedCast<I16>(v);
}

} // namespace

QString PrintDateTime(const QDateTime& When) {
    const QLocale locale;
    QString text = locale.toString(When.date(), QLocale::ShortFormat);
    if (When.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(When.time(), QLocale::LongFormat);
    return LowerAscii(text);
}

// Runs one print job in a fixed order. The clock is read once, so every heading shows the same
// time. The margins are checked before BeginDoc, so refused margins open no job. Title, list and
// summary are each skipped once a cancel is asked for, but the footer of the page reached is still
// printed.
void TfrmPrintDialog::PrintListOfFiles() {
    FPrintTime = FClock();
    TBlock title, summary;
    title.Lines = {QStringLiteral("Files in ") + FFacts.GetStartDir() +
                       (FFacts.GetSearchSubdirs() ? QStringLiteral(" and subdirectories...")
                                                  : QStringLiteral("...")),
                   QString()};
    summary.Lines = {QString(), QStringLiteral("Total Dirs Searched...: ") + FFacts.GetTotalDirs(),
                     QStringLiteral("Number of Files Found.: ") + FFacts.GetFilesFound(),
                     QStringLiteral("Number of Files Listed: ") + FFacts.GetFilesListed()};
    // With no result list set, an empty list stands in, so the title and the summary still print.
    static const TBlock empty;
    const ILineList& list = FResultList ? *FResultList : static_cast<const ILineList&>(empty);

    CheckMargins();
    platform::IPrinter& printer = platform::Printer();
    printer.BeginDoc();
    try {
        SetupPrinterFont();
        StartPage();
        if (!FCancelRequested)
            PrintLines(title);
        if (!FCancelRequested)
            PrintLines(list);
        if (!FCancelRequested)
            PrintLines(summary);
        if (chkFooters->isChecked())
            PrintFooter();
    } catch (...) {
        printer.Abort();
        throw;
    }
    printer.EndDoc();
}

// Margins that are negative, or leave the page no width or no room for one
// body line between the heading gap and the bottom limit, are refused before
// a job is opened: nothing is printed and an earlier printout stays as it is.
// The sums are taken in 64 bits, so huge margins are reported, not overflowed.
void TfrmPrintDialog::CheckMargins() {
    SetBodyFont(); // a body line is as high as the body font's "A"
    platform::IPrinter& printer = platform::Printer();
    const std::int64_t left = FLeftMargin, top = FTopMargin, right = FRightMargin,
                       bottom = FBottomMargin;
    // For example, a page 4800 wide with left and right margins of 100 each leaves a width of
    // 4600, and the check passes.
    const std::int64_t width = std::int64_t{printer.PageWidth()} - (left + right);
    const std::int64_t lineEnd =
        top + FHeadingGap + std::int64_t{printer.TextHeight(QStringLiteral("A"))};
    const std::int64_t limit = std::int64_t{printer.PageHeight()} - (top + bottom);
    if (left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && width > 0 && lineEnd <= limit)
        return;
    throw platform::EError(QStringLiteral("The margins leave no room to print: LeftMargin=%1, "
                                          "RightMargin=%2, TopMargin=%3 and BottomMargin=%4 do "
                                          "not fit the page. Change them in the [Print] "
                                          "section of %5")
                               .arg(FLeftMargin)
                               .arg(FRightMargin)
                               .arg(FTopMargin)
                               .arg(FBottomMargin)
                               .arg(FFacts.GetIniFileName())
                               .toStdString());
}

void TfrmPrintDialog::SetBodyFont() {
    platform::TPrinterFont& font = platform::Printer().Font();
    font.Color = Qt::black;
    font.Name = QStringLiteral("Courier New");
    font.Pitch = platform::TFontPitch::Default;
    font.Size = 10;
    font.Bold = false;
}

void TfrmPrintDialog::SetupPrinterFont() {
    SetBodyFont();
    // The body font is set first because the line height and every width below are measured in it.
    FPrintWidth = CheckedSub<I16>(ToI16(platform::Printer().PageWidth()),
                                  CheckedAdd<I16>(FLeftMargin, FRightMargin));
    FLineHeight = ToI16(platform::Printer().TextHeight(QStringLiteral("A")));
}

void TfrmPrintDialog::StartPage() {
    if (chkHeadings->isChecked())
        PrintHeading();
    // Body lines start below the heading gap whether or not a heading was printed.
    FCurrentY = CheckedAdd<I16>(FTopMargin, FHeadingGap);
}

// A line narrower than the print width is printed whole. A wider one is printed a piece at a time:
// the rest stays in line with takeNext false, and index moves on only once the last piece is out.
void TfrmPrintDialog::PrintLines(const ILineList& Lines) {
    int index = 0;
    bool takeNext = true;
    QString line;
    while (index < Lines.Count() && !FCancelRequested) {
        if (takeNext)
            line = Lines.Text(index);
        // Strictly narrower: a line exactly as wide as FPrintWidth goes through CharsToFit.
        if (platform::Printer().TextWidth(line) < FPrintWidth) {
            platform::Printer().TextOut(FLeftMargin, FCurrentY, line);
            takeNext = true;
        } else {
            const int n = CharsToFit(line, FPrintWidth);
            const QString piece = line.left(n);
            line = line.mid(n);
            platform::Printer().TextOut(FLeftMargin, FCurrentY, piece);
            takeNext = false;
        }
        // The advance itself is not range-checked; the limit below is.
        FCurrentY += FLineHeight;
        const I16 limit = CheckedSub<I16>(ToI16(platform::Printer().PageHeight()),
                                          CheckedAdd<I16>(FTopMargin, FBottomMargin));
        // Past the bottom limit the page is finished (footer if ticked), and the next one gets its
        // heading and starts again at the top margin plus the gap.
        if (FCurrentY > limit) {
            if (chkFooters->isChecked())
                PrintFooter();
            platform::Printer().NewPage();
            StartPage();
        }
        if (takeNext)
            ++index;
    }
}

// Returns how many UTF-16 units to take. ends holds the end offset of each whole character, and a
// binary search finds the shortest prefix at least Width wide, or the whole text when none is. For
// example, "abcdef" at 10 per letter and Width 25 gives prefix widths 10, 20, 30 and so on; the
// search stops at "abc" and returns 3.
std::int16_t TfrmPrintDialog::CharsToFit(const QString& Text, std::int16_t Width) {
    if (Width <= 0)
        return 0;
    // Cut only between whole characters, never inside a surrogate pair.
    std::vector<int> ends;
    for (int i = 0; i < Text.size();) {
        // A high surrogate followed by a unit counts as one character of two units; a lone one at
        // the end counts as one unit.
        i += (Text.at(i).isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
        ends.push_back(i);
    }
    // Prefix widths only grow: find the shortest prefix at least Width wide.
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (platform::Printer().TextWidth(Text.left(ends[mid])) >= Width)
            hi = mid;
        else
            lo = mid + 1;
    }
    const int count = lo < ends.size() ? ends[lo] : static_cast<int>(Text.size());
    return ToI16(count);
}

// Bold is saved and restored, so the body text after the heading keeps its weight.
void TfrmPrintDialog::PrintHeading() {
    platform::TPrinterFont& font = platform::Printer().Font();
    const bool style = font.Bold;
    font.Bold = true;
    // The heading sits at y = 0, above the top margin, at the left margin.
    platform::Printer().TextOut(FLeftMargin, 0, PrintDateTime(FPrintTime));
    const I16 widthA = ToI16(platform::Printer().TextWidth(QStringLiteral("A")));
    // The page number is placed ten widths of "A" to the left of FPrintWidth.
    platform::Printer().TextOut(CheckedSub<I16>(FPrintWidth, CheckedMul<I16>(10, widthA)), 0,
                                QStringLiteral("Page ") +
                                    QString::number(platform::Printer().PageNumber()));
    font.Bold = style;
}

void TfrmPrintDialog::PrintFooter() {
    platform::TPrinterFont& font = platform::Printer().Font();
    const bool style = font.Bold;
    const QString text = FFacts.GetAppName() + QStringLiteral(" ") + FFacts.GetVersionText() +
                         QStringLiteral("  ") + FFacts.GetCopyright();
    font.Bold = true;
    const I16 widthA = ToI16(platform::Printer().TextWidth(QStringLiteral("A")));
    // The text's width is estimated as its length times the width of "A", which holds for the
    // fixed-pitch body font. For example, 40 characters at 60 each give 2400; with a print width
    // of 4600 and a left margin of 100, x = (4600 − 2400) / 2 + 100 = 1200.
    const I16 estimate = CheckedMul<I16>(ToI16(static_cast<int>(text.size())), widthA);
    const I16 x =
        CheckedAdd<I16>(static_cast<I16>(CheckedSub<I16>(FPrintWidth, estimate) / 2), FLeftMargin);
    // The footer sits above the bottom margin by the footer gap.
    const I16 y = CheckedSub<I16>(ToI16(platform::Printer().PageHeight()),
                                  CheckedAdd<I16>(FBottomMargin, FFooterGap));
    platform::Printer().TextOut(x, y, text);
    font.Bold = style;
}

} // namespace printing
