// The print run: the title block, the result list and the summary block on
// printer pages, with wrapping, page breaks, headings and footers.

#include "ui/printdialog.h"

#include "core/checked.h"
#include "core/errors.h"
#include "core/printer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLocale>

#include <vector>

namespace Varnolt {

using Varnolt::checkedAdd;
using Varnolt::checkedCast;
using Varnolt::checkedMul;
using Varnolt::checkedSub;
using I16 = std::int16_t;

namespace {

// A fixed block of lines held by value, indexed by position; the title and summary blocks use it,
// and an empty one is printed when there is no result list.
class LineBlock final : public ILineList {
public:
    int count() const override { return static_cast<int>(lines.size()); }
    QString text(int Index) const override { return lines.at(static_cast<size_t>(Index)); }
    std::vector<QString> lines;
};

// Only the ASCII letters A to Z are lowered, by adding the distance from 'A' to 'a'; any other
// character, accented letters included, keeps its case. The string is taken by value, so the
// caller's text is left as it was.
QString LowerAscii(QString s) {
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

I16 ToI16(int v) {
    return checkedCast<I16>(v);
}

} // namespace

// The time is added only when it is not exactly midnight, so a time of 00:00:00 prints the short
// date alone.
QString PrintDateTime(const QDateTime& When) {
    const QLocale locale;
    QString text = locale.toString(When.date(), QLocale::ShortFormat);
    if (When.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(When.time(), QLocale::LongFormat);
    return LowerAscii(text);
}

// The steps run in this order: one time stamp, the blocks, the margin check (which can throw
// before a job exists), the job, the font and widths, the first page, then the three blocks and
// the footer. An exception after beginDoc aborts the job and is thrown on.
void PrintDialog::printListOfFiles() {
    // Taken once per run, so every page's heading shows this same time.
    m_printTime = m_clock();
    LineBlock title, summary;
    title.lines = {QStringLiteral("Files in ") + m_facts.GetStartDir() +
                       (m_facts.GetSearchSubdirs() ? QStringLiteral(" and subdirectories...")
                                                   : QStringLiteral("...")),
                   QString()};
    summary.lines = {QString(), QStringLiteral("Total Dirs Searched...: ") + m_facts.GetTotalDirs(),
                     QStringLiteral("Number of Files Found.: ") + m_facts.GetFilesFound(),
                     QStringLiteral("Number of Files Listed: ") + m_facts.GetFilesListed()};
    // Static, so that the reference in list stays valid for the whole run.
    static const LineBlock empty;
    const ILineList& list = m_resultList ? *m_resultList : static_cast<const ILineList&>(empty);

    CheckMargins();
    Varnolt::Printer& printer = Varnolt::printer();
    printer.beginDoc();
    try {
        SetupPrinterFont();
        StartPage();
        if (!m_cancelRequested)
            PrintLines(title);
        if (!m_cancelRequested)
            PrintLines(list);
        if (!m_cancelRequested)
            PrintLines(summary);
        // This check does not look at m_cancelRequested, so a cancelled run still puts the footer
        // on its last page.
        if (chkFooters->isChecked())
            PrintFooter();
    } catch (...) {
        printer.abort();
        throw;
    }
    printer.endDoc();
}

// Margins that are negative, or leave the page no width or no room for one
// body line between the heading gap and the bottom limit, are refused before
// a job is opened: nothing is printed and an earlier printout stays as it is.
// The sums are taken in 64 bits, so huge margins are reported, not overflowed.
void PrintDialog::CheckMargins() {
    SetBodyFont(); // a body line is as high as the body font's "A"
    Varnolt::Printer& printer = Varnolt::printer();
    const std::int64_t left = m_leftMargin, top = m_topMargin, right = m_rightMargin,
                       bottom = m_bottomMargin;
    // Example: page width 2400 with margins 100 and 100 gives 2200, which is more than 0 and so
    // passes.
    const std::int64_t width = std::int64_t{printer.pageWidth()} - (left + right);
    const std::int64_t lineEnd =
        top + m_headingGap + std::int64_t{printer.textHeight(QStringLiteral("A"))};
    const std::int64_t limit = std::int64_t{printer.pageHeight()} - (top + bottom);
    if (left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && width > 0 && lineEnd <= limit)
        return;
    throw Varnolt::Error(QStringLiteral("The margins leave no room to print: LeftMargin=%1, "
                                        "RightMargin=%2, TopMargin=%3 and BottomMargin=%4 do "
                                        "not fit the page. Change them in the [Print] "
                                        "section of %5")
                             .arg(m_leftMargin)
                             .arg(m_rightMargin)
                             .arg(m_topMargin)
                             .arg(m_bottomMargin)
                             .arg(m_facts.GetIniFileName())
                             .toStdString());
}

void PrintDialog::SetBodyFont() {
    Varnolt::PrinterFont& font = Varnolt::printer().font();
    font.color = Qt::black;
    font.name = QStringLiteral("Courier New");
    font.pitch = Varnolt::FontPitch::Default;
    font.size = 10;
    font.bold = false;
}

// SetBodyFont runs first because both sizes depend on the body font. With a page width of 2400 and
// margins of 100 and 100, m_printWidth is 2200.
void PrintDialog::SetupPrinterFont() {
    SetBodyFont();
    m_printWidth = checkedSub<I16>(ToI16(Varnolt::printer().pageWidth()),
                                   checkedAdd<I16>(m_leftMargin, m_rightMargin));
    m_lineHeight = ToI16(Varnolt::printer().textHeight(QStringLiteral("A")));
}

void PrintDialog::StartPage() {
    if (chkHeadings->isChecked())
        PrintHeading();
    // The heading is drawn at y 0, and the body starts a heading gap below the top margin.
    m_currentY = checkedAdd<I16>(m_topMargin, m_headingGap);
}

// Each pass prints one printed line. That line is the whole remaining text if it is narrower than
// m_printWidth, or else the prefix that charsToFit gives. The unprinted rest stays in line, and
// takeNext stays false, so the next pass goes on with the same index.
void PrintDialog::PrintLines(const ILineList& lines) {
    int index = 0;
    bool takeNext = true;
    QString line;
    while (index < lines.count() && !m_cancelRequested) {
        if (takeNext)
            line = lines.text(index);
        if (Varnolt::printer().textWidth(line) < m_printWidth) {
            Varnolt::printer().drawText(m_leftMargin, m_currentY, line);
            takeNext = true;
        } else {
            // n is at least 1, because line is not empty here (an empty line measures narrower
            // than the positive m_printWidth), so each pass shortens line.
            const int n = charsToFit(line, m_printWidth);
            const QString piece = line.left(n);
            line = line.mid(n);
            Varnolt::printer().drawText(m_leftMargin, m_currentY, piece);
            takeNext = false;
        }
        // The advance itself is not range-checked; the limit below is.
        m_currentY += m_lineHeight;
        // Example: a page height of 3300 with margins of 100 and 50 gives 3150. Once y passes
        // that, the page gets its footer, a new page starts and StartPage resets y.
        const I16 limit = checkedSub<I16>(ToI16(Varnolt::printer().pageHeight()),
                                          checkedAdd<I16>(m_topMargin, m_bottomMargin));
        if (m_currentY > limit) {
            if (chkFooters->isChecked())
                PrintFooter();
            Varnolt::printer().newPage();
            StartPage();
        }
        if (takeNext)
            ++index;
    }
}

// A binary search over character ends finds the shortest prefix whose width reaches Width.
// Example: with ends {1,2,3}, if only the full prefix reaches, lo stops at 2 and 3 is returned. If
// no prefix reaches, lo equals the number of ends and the whole length is returned.
std::int16_t PrintDialog::charsToFit(const QString& Text, std::int16_t Width) {
    if (Width <= 0)
        return 0;
    // Cut only between whole characters, never inside a surrogate pair.
    std::vector<int> ends;
    for (int i = 0; i < Text.size();) {
        // A high surrogate with a unit after it counts as two units; a lone one at the end counts
        // as one.
        i += (Text.at(i).isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
        ends.push_back(i);
    }
    // Prefix widths only grow: find the shortest prefix at least Width wide.
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Varnolt::printer().textWidth(Text.left(ends[mid])) >= Width)
            hi = mid;
        else
            lo = mid + 1;
    }
    const int count = lo < ends.size() ? ends[lo] : static_cast<int>(Text.size());
    return ToI16(count);
}

void PrintDialog::PrintHeading() {
    Varnolt::PrinterFont& font = Varnolt::printer().font();
    const bool style = font.bold;
    // The bold setting is saved and then restored, so the body font stays as the caller had it.
    font.bold = true;
    Varnolt::printer().drawText(m_leftMargin, 0, PrintDateTime(m_printTime));
    const I16 widthA = ToI16(Varnolt::printer().textWidth(QStringLiteral("A")));
    // x is counted from the page's left edge: with a print width of 2200 and an "A" 25 wide, it is
    // 2200 − 250 = 1950.
    Varnolt::printer().drawText(checkedSub<I16>(m_printWidth, checkedMul<I16>(10, widthA)), 0,
                                QStringLiteral("Page ") +
                                    QString::number(Varnolt::printer().pageNumber()));
    font.bold = style;
}

void PrintDialog::PrintFooter() {
    Varnolt::PrinterFont& font = Varnolt::printer().font();
    const bool style = font.bold;
    const QString text = m_facts.GetAppName() + QStringLiteral(" ") + m_facts.GetVersionText() +
                         QStringLiteral("  ") + m_facts.GetCopyright();
    font.bold = true;
    // This is measured after bold is set, so the estimate uses the bold width.
    const I16 widthA = ToI16(Varnolt::printer().textWidth(QStringLiteral("A")));
    const I16 estimate = checkedMul<I16>(ToI16(static_cast<int>(text.size())), widthA);
    // The footer is centred by an estimate of characters times the width of "A". Example: 40
    // characters × 25 = 1000, so (2200 − 1000) / 2 + 100 = 700.
    const I16 x = checkedAdd<I16>(static_cast<I16>(checkedSub<I16>(m_printWidth, estimate) / 2),
                                  m_leftMargin);
    const I16 y = checkedSub<I16>(ToI16(Varnolt::printer().pageHeight()),
                                  checkedAdd<I16>(m_bottomMargin, m_footerGap));
    Varnolt::printer().drawText(x, y, text);
    font.bold = style;
}

} // namespace Varnolt
