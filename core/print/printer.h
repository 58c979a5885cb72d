// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printer: print jobs, pages and text in device units (dots), with the
// origin at the top-left corner of the printable area. The program has one
// printer for the whole run; Setup changes it for every later job.

#include <QString>

#include <cstdint>
#include <functional>
#include <system_error>

namespace Varnolt {

enum class FontPitch { Default, Fixed, Variable };

struct PrinterFont {
    QString name;
    int size = 10; // points
    FontPitch pitch = FontPitch::Default;
    std::uint32_t color = 0xFF000000; // ARGB: black
    bool bold = false;                // the style
};

class Printer {
public:
    virtual ~Printer() = default;

    // Opens a job with an empty document name and starts page 1. A job the
    // printer refuses gives Errc::PrinterRefused (and so do the next two).
    virtual std::error_code beginDoc() = 0;
    // Ends the current page and starts the next.
    virtual std::error_code newPage() = 0;
    // Ends the last page and the job.
    virtual std::error_code endDoc() = 0;
    // Abandons the job after an error; nothing more is output.
    virtual void abort() = 0;

    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual int pageNumber() const = 0;

    // The font of the text measured and drawn next.
    virtual PrinterFont& font() = 0;
    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;
    // Draws text with the top-left corner of its character cells at (x, y).
    virtual void drawText(int x, int y, const QString& text) = 0;

    // Runs while a page is output (each new page and the end of the job);
    // by default it lets the user interface process pending input.
    virtual void setOnPageOutput(std::function<void()> callback) = 0;

    // The printer set-up dialog, over the active window (without a printer:
    // the PDF file's page); the choice stays this printer's.
    virtual void setup() = 0;
    // What the printer prints to, for messages: a printer name or a file.
    virtual QString description() const = 0;
    // The file a job goes to in place of a printer because the system has
    // none, as long as Setup chose nothing else: the user never named it,
    // so a finished job says where it went. Empty for any other printer.
    virtual QString fileInsteadOfPrinter() const { return QString(); }
    // Where the jobs go while fileInsteadOfPrinter says there is no printer:
    // the file the user named. Nothing for any other printer.
    virtual void setFileInsteadOfPrinter(const QString& file) { (void)file; }
};

// Device resolution of every job: margins stored in dots mean the same on
// every printer.
constexpr int kPrinterDpi = 300;

} // namespace Varnolt
