// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printed list: a title block, the result list and a summary block on
// printer pages, with wrapping, page breaks, page headings and footers.

#include "print/printer.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <system_error>

namespace Varnolt {

// Lines to print, read only: a count and the text of each.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual int count() const = 0;
    virtual QString text(int index) const = 0;
};

// What a printout reports besides the list: the counters as the window
// shows them, and what the list holds (tallyText: "12 folders with 151
// files, 1.2 MB").
struct PrintFacts {
    QString startDir;
    bool searchedSubdirs = false;
    QString totalDirs;
    QString entriesFound;
    QString listed;
};

// One entry of the list in the words the list shows it: its whole path,
// size, time (in the user's formats), and the type and project that
// listed it.
struct PrintRow {
    QString path;
    QString size;
    QString modified;
    QString type;
    QString project;
};

// The list's columns that show only where they tell something, as the
// window shows them: the printout carries the same.
struct PrintColumns {
    bool type = false;
    bool project = false;
};

// An entry's printed line: the path, then the size, the time, and the type
// and project where they are shown, two spaces apart (an empty one leaves
// its place out).
QString printedRow(const PrintRow& row, const PrintColumns& columns);

// The entries of a list to print, read only.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int count() const = 0;
    virtual PrintRow row(int index) const = 0;
};

// The lines of a list as the printout has them (printedRow). rows must
// outlive it.
class PrintedList final : public LineSource {
public:
    PrintedList(const RowSource& rows, const PrintColumns& columns)
        : m_rows(rows), m_columns(columns) {}
    int count() const override { return m_rows.count(); }
    QString text(int index) const override { return printedRow(m_rows.row(index), m_columns); }

private:
    const RowSource& m_rows;
    PrintColumns m_columns;
};

// The options of one print run, in printer dots (1/300 inch) for margins.
struct PageLayout {
    bool headings = true;
    bool footers = true;
    std::int16_t leftMargin = 100;
    std::int16_t topMargin = 100;
    std::int16_t rightMargin = 100;
    std::int16_t bottomMargin = 50;
};

// The date and time as the heading shows them: the short date, a space and
// the long time in the user's formats, letters A to Z in lower case; no time
// at midnight.
QString printDateTime(const QDateTime& when);

// The message for margins that leave no room to print (see
// PrintLayout::print), naming the four margins and the settings file.
QString noRoomText(const PageLayout& layout, const QString& settingsFile);

class PrintLayout {
public:
    // Fixed distances below the top margin to the body, and above the bottom
    // margin line to the footer's top edge.
    static constexpr std::int16_t kHeadingGap = 50;
    static constexpr std::int16_t kFooterGap = 50;

    PrintLayout(Printer& target, const PageLayout& layout);

    // Prints the whole list in one job, each page's heading dated by clock
    // as that page starts (a long job's later pages say when they were
    // printed); without a clock, the system's. cancelled is
    // asked before each line; when it says yes, no further body line is
    // printed, the current page still gets its footer and the job ends so
    // that the pages so far come out. Margins that are negative, or leave no
    // width or no room for one body line, are refused before any job is
    // opened (std::errc::invalid_argument; noRoomText words it). A job the
    // printer refuses is abandoned and its error returned.
    std::error_code print(const PrintFacts& facts, const LineSource& list,
                          const std::function<QDateTime()>& clock,
                          const std::function<bool()>& cancelled);

    // The number of leading characters at which text's prefix first reaches
    // width in the body font (0 when width is 0 or less). Never cuts inside
    // a surrogate pair.
    std::int16_t charsToFit(const QString& text, std::int16_t width);

private:
    // The longest rest of a line (in UTF-16 units) that is measured whole
    // before it is cut to fit.
    static constexpr qsizetype kMeasuredWhole = 1024;
    // charsToFit for text of any length; measures no more of text than
    // about twice the prefix it returns.
    qsizetype fitLength(QStringView text, int width);
    bool marginsFit();
    void setBodyFont();
    std::error_code printLines(const LineSource& lines);
    void startPage();
    void printHeading();
    void printFooter();

    Printer& m_printer;
    PageLayout m_layout;
    std::function<QDateTime()> m_clock;
    std::function<bool()> m_cancelled;
    std::int16_t m_printWidth = 0;
    std::int16_t m_lineHeight = 0;
    int m_currentY = 0;
};

} // namespace Varnolt
