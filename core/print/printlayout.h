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

// What a printout reports besides the list.
struct PrintFacts {
    QString startDir;
    bool searchedSubdirs = false;
    QString totalDirs;
    QString filesFound;
    QString filesListed;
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

    // Prints the whole list in one job, the heading dated when. cancelled is
    // asked before each line; when it says yes, no further body line is
    // printed, the current page still gets its footer and the job ends so
    // that the pages so far come out. Margins that are negative, or leave no
    // width or no room for one body line, are refused before any job is
    // opened (std::errc::invalid_argument; noRoomText words it). A job the
    // printer refuses is abandoned and its error returned.
    std::error_code print(const PrintFacts& facts, const LineSource& list, const QDateTime& when,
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
    QDateTime m_when;
    std::function<bool()> m_cancelled;
    std::int16_t m_printWidth = 0;
    std::int16_t m_lineHeight = 0;
    int m_currentY = 0;
};

} // namespace Varnolt
