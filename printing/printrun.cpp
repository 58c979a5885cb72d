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

void TfrmPrintDialog::PrintListOfFiles() {
    TBlock title, summary;
    title.Lines = {QStringLiteral("Files in ") + FFacts.GetStartDir() +
                       (FFacts.GetSearchSubdirs() ? QStringLiteral(" and subdirectories...")
                                                  : QStringLiteral("...")),
                   QString()};
    summary.Lines = {QString(), QStringLiteral("Total Dirs Searched...: ") + FFacts.GetTotalDirs(),
                     QStringLiteral("Number of Files Found.: ") + FFacts.GetFilesFound(),
                     QStringLiteral("Number of Files Listed: ") + FFacts.GetFilesListed()};
    static const TBlock empty;
    const ILineList& list = FResultList ? *FResultList : static_cast<const ILineList&>(empty);

    platform::IPrinter& printer = platform::Printer();
    printer.BeginDoc();
    try {
        SetupPrinterFont();
        if (FPrintWidth <= 0)
            throw platform::EError(
                QStringLiteral(
                    "The margins leave no room to print: LeftMargin=%1 and RightMargin=%2 "
                    "(TopMargin=%3, BottomMargin=%4) are wider than the page. Change "
                    "them in the [Print] section of %5")
                    .arg(FLeftMargin)
                    .arg(FRightMargin)
                    .arg(FTopMargin)
                    .arg(FBottomMargin)
                    .arg(FFacts.GetIniFileName())
                    .toStdString());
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

void TfrmPrintDialog::SetupPrinterFont() {
    platform::TPrinterFont& font = platform::Printer().Font();
    font.Color = Qt::black;
    font.Name = QStringLiteral("Courier New");
    font.Pitch = platform::TFontPitch::Default;
    font.Size = 10;
    font.Bold = false;
    FPrintWidth = CheckedSub<I16>(ToI16(platform::Printer().PageWidth()),
                                  CheckedAdd<I16>(FLeftMargin, FRightMargin));
    FLineHeight = ToI16(platform::Printer().TextHeight(QStringLiteral("A")));
}

void TfrmPrintDialog::StartPage() {
    if (chkHeadings->isChecked())
        PrintHeading();
    FCurrentY = CheckedAdd<I16>(FTopMargin, FHeadingGap);
}

void TfrmPrintDialog::PrintLines(const ILineList& Lines) {
    int index = 0;
    bool takeNext = true;
    QString line;
    while (index < Lines.Count() && !FCancelRequested) {
        if (takeNext)
            line = Lines.Text(index);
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

std::int16_t TfrmPrintDialog::CharsToFit(const QString& Text, std::int16_t Width) {
    if (Width <= 0)
        return 0;
    // Cut only between whole characters, never inside a surrogate pair.
    std::vector<int> ends;
    for (int i = 0; i < Text.size();) {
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

void TfrmPrintDialog::PrintHeading() {
    platform::TPrinterFont& font = platform::Printer().Font();
    const bool style = font.Bold;
    font.Bold = true;
    platform::Printer().TextOut(FLeftMargin, 0, PrintDateTime(QDateTime::currentDateTime()));
    const I16 widthA = ToI16(platform::Printer().TextWidth(QStringLiteral("A")));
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
    const I16 estimate = CheckedMul<I16>(ToI16(static_cast<int>(text.size())), widthA);
    const I16 x =
        CheckedAdd<I16>(static_cast<I16>(CheckedSub<I16>(FPrintWidth, estimate) / 2), FLeftMargin);
    const I16 y = CheckedSub<I16>(ToI16(platform::Printer().PageHeight()),
                                  CheckedAdd<I16>(FBottomMargin, FFooterGap));
    platform::Printer().TextOut(x, y, text);
    font.Bold = style;
}

} // namespace printing
