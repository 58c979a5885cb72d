#pragma once

// The printer: print jobs, pages and text in device units (dots), with the
// origin at the top-left corner of the printable area. The program has one
// printer for the whole run; Setup changes it for every later job.

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

enum class TFontPitch { Default, Fixed, Variable };

struct TPrinterFont {
    QString Name;
    int Size = 10; // points
    TFontPitch Pitch = TFontPitch::Default;
    QColor Color = Qt::black;
    bool Bold = false; // the style
};

class IPrinter {
public:
    virtual ~IPrinter() = default;

    // Opens a job with an empty document name and starts page 1. Raises
    // EError with the service's message when the job cannot be opened.
    virtual void BeginDoc() = 0;
    // Ends the current page and starts the next.
    virtual void NewPage() = 0;
    // Ends the last page and the job.
    virtual void EndDoc() = 0;
    // Abandons the job after an error; nothing more is output.
    virtual void Abort() = 0;

    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual int PageNumber() const = 0;

    // The font of the text measured and drawn next.
    virtual TPrinterFont& Font() = 0;
    virtual int TextWidth(const QString& Text) = 0;
    virtual int TextHeight(const QString& Text) = 0;
    // Draws Text with the top-left corner of its character cells at (X, Y).
    virtual void TextOut(int X, int Y, const QString& Text) = 0;

    // Runs while a page is output (each new page and the end of the job);
    // by default it lets the user interface process pending input.
    virtual void SetOnPageOutput(std::function<void()> Callback) = 0;

    // The printer set-up dialog; the choice stays this printer's.
    virtual void Setup(QWidget* Parent) = 0;
    // What the printer prints to, for messages: a printer name or a file.
    virtual QString Description() const = 0;
};

// Device resolution of every job: margins stored in dots mean the same on
// every printer.
constexpr int kPrinterDpi = 300;

IPrinter& Printer();
// Replaces the printer (tests); nullptr restores the real one. Returns the
// replacement that was in place (nullptr for the real printer), so that a
// nested replacement can put it back.
IPrinter* SetPrinter(IPrinter* Replacement);

} // namespace platform
