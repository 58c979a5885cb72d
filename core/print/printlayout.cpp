// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printlayout.h"

#include "checked.h"
#include "list/runwording.h"
#include "programinfo.h"
#include "texts.h"

#include <QLocale>
#include <QStringList>

#include <vector>

namespace Varnolt {

using I16 = std::int16_t;

namespace {

class LineBlock final : public LineSource {
public:
    explicit LineBlock(std::vector<QString> lines) : m_lines(std::move(lines)) {}
    int count() const override { return static_cast<int>(m_lines.size()); }
    QString text(int index) const override { return m_lines.at(static_cast<size_t>(index)); }

private:
    std::vector<QString> m_lines;
};

QString lowerAscii(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

I16 toI16(int value) {
    return checkedCast<I16>(value);
}

} // namespace

QString printDateTime(const QDateTime& when) {
    const QLocale locale;
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(when.time(), QLocale::LongFormat);
    return lowerAscii(text);
}

QString printedRow(const PrintRow& row, const PrintColumns& columns) {
    QStringList parts{row.path, row.size, row.modified};
    if (columns.type)
        parts << row.type;
    if (columns.project)
        parts << row.project;
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  "));
}

QString noRoomText(const PageLayout& layout, const QString& settingsFile) {
    return Texts::tr("The margins leave no room to print: LeftMargin=%1, RightMargin=%2, "
                     "TopMargin=%3 and BottomMargin=%4 do not fit the page. Change them in "
                     "the [Print] section of %5")
        .arg(layout.leftMargin)
        .arg(layout.rightMargin)
        .arg(layout.topMargin)
        .arg(layout.bottomMargin)
        .arg(settingsFile);
}

PrintLayout::PrintLayout(Printer& target, const PageLayout& layout)
    : m_printer(target), m_layout(layout) {}

std::error_code PrintLayout::print(const PrintFacts& facts, const LineSource& list,
                                   const std::function<QDateTime()>& clock,
                                   const std::function<bool()>& cancelled) {
    m_clock = clock ? clock : [] { return QDateTime::currentDateTime(); };
    m_cancelled = cancelled ? cancelled : [] { return false; };
    const LineBlock title({(facts.searchedSubdirs ? Texts::tr("Files in %1 and subdirectories...")
                                                  : Texts::tr("Files in %1..."))
                               .arg(facts.startDir),
                           QString()});
    // The counters in the window's words, then what the list holds.
    const LineBlock summary(
        {QString(), countersCaption(Counter::TotalDirs) + QLatin1Char(' ') + facts.totalDirs,
         countersCaption(Counter::EntriesFound) + QLatin1Char(' ') + facts.entriesFound,
         countersCaption(Counter::Listed) + QLatin1Char(' ') + facts.listed});

    if (!marginsFit())
        return std::make_error_code(std::errc::invalid_argument);
    if (const std::error_code refused = m_printer.beginDoc())
        return refused;
    std::error_code error;
    try {
        setBodyFont();
        m_printWidth = checkedSub<I16>(toI16(m_printer.pageWidth()),
                                       checkedAdd<I16>(m_layout.leftMargin, m_layout.rightMargin));
        m_lineHeight = toI16(m_printer.textHeight(QStringLiteral("A")));
        startPage();
        for (const LineSource* block : {static_cast<const LineSource*>(&title), &list,
                                        static_cast<const LineSource*>(&summary)}) {
            if (!error && !m_cancelled())
                error = printLines(*block);
        }
        if (!error && m_layout.footers)
            printFooter();
    } catch (...) {
        m_printer.abort();
        throw;
    }
    if (error) {
        m_printer.abort();
        return error;
    }
    return m_printer.endDoc();
}

// Margins that are negative, or leave the page no width or no room for one
// body line between the heading gap and the bottom limit, are refused before
// a job is opened: nothing is printed and an earlier printout stays as it is.
// The sums are taken in 64 bits, so huge margins are reported, not overflowed.
bool PrintLayout::marginsFit() {
    setBodyFont(); // a body line is as high as the body font's "A"
    const std::int64_t left = m_layout.leftMargin, top = m_layout.topMargin,
                       right = m_layout.rightMargin, bottom = m_layout.bottomMargin;
    const std::int64_t width = std::int64_t{m_printer.pageWidth()} - (left + right);
    const std::int64_t lineEnd =
        top + kHeadingGap + std::int64_t{m_printer.textHeight(QStringLiteral("A"))};
    const std::int64_t limit = std::int64_t{m_printer.pageHeight()} - (top + bottom);
    return left >= 0 && top >= 0 && right >= 0 && bottom >= 0 && width > 0 && lineEnd <= limit;
}

void PrintLayout::setBodyFont() {
    PrinterFont& font = m_printer.font();
    font.color = 0xFF000000;
    font.name = QStringLiteral("Courier New");
    font.pitch = FontPitch::Default;
    font.size = 10;
    font.bold = false;
}

void PrintLayout::startPage() {
    if (m_layout.headings)
        printHeading();
    m_currentY = checkedAdd<I16>(m_layout.topMargin, kHeadingGap);
}

std::error_code PrintLayout::printLines(const LineSource& lines) {
    int index = 0;
    bool takeNext = true;
    QString line;
    // Where the rest of a wrapped line begins: a long line is printed piece
    // by piece without being copied or measured whole for each piece.
    qsizetype offset = 0;
    while (index < lines.count() && !m_cancelled()) {
        if (takeNext) {
            line = lines.text(index);
            offset = 0;
        }
        const QStringView rest = QStringView(line).mid(offset);
        // Most lines fit, and a short one is measured whole at once; a long
        // one never is, so that what it costs follows what is printed of it.
        qsizetype n = -1;
        const bool fits = rest.size() <= kMeasuredWhole
                              ? m_printer.textWidth(rest.toString()) < m_printWidth
                              : (n = fitLength(rest, m_printWidth)) == rest.size() &&
                                    m_printer.textWidth(rest.toString()) < m_printWidth;
        if (fits) {
            m_printer.drawText(m_layout.leftMargin, m_currentY, rest.toString());
            takeNext = true;
        } else {
            if (n < 0)
                n = fitLength(rest, m_printWidth);
            m_printer.drawText(m_layout.leftMargin, m_currentY, rest.left(n).toString());
            offset += n;
            takeNext = false;
        }
        // The advance itself is not range-checked; the limit below is.
        m_currentY += m_lineHeight;
        const I16 limit =
            checkedSub<I16>(toI16(m_printer.pageHeight()),
                            checkedAdd<I16>(m_layout.topMargin, m_layout.bottomMargin));
        if (m_currentY > limit) {
            if (m_layout.footers)
                printFooter();
            if (const std::error_code refused = m_printer.newPage())
                return refused;
            startPage();
        }
        if (takeNext)
            ++index;
    }
    return {};
}

std::int16_t PrintLayout::charsToFit(const QString& text, std::int16_t width) {
    return toI16(static_cast<int>(fitLength(text, width)));
}

qsizetype PrintLayout::fitLength(QStringView text, int width) {
    if (width <= 0)
        return 0;
    // The ends of the characters read so far: cuts only between whole
    // characters, never inside a surrogate pair.
    std::vector<qsizetype> ends;
    qsizetype next = 0;
    const auto readTo = [&](size_t count) {
        while (ends.size() < count && next < text.size()) {
            next += (text.at(next).isHighSurrogate() && next + 1 < text.size()) ? 2 : 1;
            ends.push_back(next);
        }
        return ends.size() >= count;
    };
    const auto reaches = [&](size_t chars) {
        return m_printer.textWidth(text.left(ends[chars - 1]).toString()) >= width;
    };
    // Prefix widths only grow. Doubling finds a prefix that reaches width
    // (or the whole text), so no more of a long line is measured than about
    // twice what fits; a binary search below it then finds the shortest.
    size_t lo = 1, hi = 1;
    while (readTo(hi) && !reaches(hi)) {
        lo = hi + 1;
        hi *= 2;
    }
    if (hi > ends.size()) {
        if (ends.empty() || !reaches(ends.size()))
            return text.size();
        hi = ends.size();
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (reaches(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return ends[hi - 1];
}

void PrintLayout::printHeading() {
    PrinterFont& font = m_printer.font();
    const bool style = font.bold;
    font.bold = true;
    m_printer.drawText(m_layout.leftMargin, 0, printDateTime(m_clock()));
    const I16 widthA = toI16(m_printer.textWidth(QStringLiteral("A")));
    m_printer.drawText(checkedSub<I16>(m_printWidth, checkedMul<I16>(10, widthA)), 0,
                       Texts::tr("Page %1").arg(m_printer.pageNumber()));
    font.bold = style;
}

void PrintLayout::printFooter() {
    PrinterFont& font = m_printer.font();
    const bool style = font.bold;
    const QString text =
        appName() + QStringLiteral(" ") + versionText() + QStringLiteral("  ") + copyright();
    font.bold = true;
    const I16 widthA = toI16(m_printer.textWidth(QStringLiteral("A")));
    const I16 estimate = checkedMul<I16>(toI16(static_cast<int>(text.size())), widthA);
    const I16 x = checkedAdd<I16>(static_cast<I16>(checkedSub<I16>(m_printWidth, estimate) / 2),
                                  m_layout.leftMargin);
    const I16 y = checkedSub<I16>(toI16(m_printer.pageHeight()),
                                  checkedAdd<I16>(m_layout.bottomMargin, kFooterGap));
    m_printer.drawText(x, y, text);
    font.bold = style;
}

} // namespace Varnolt
