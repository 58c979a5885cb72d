#pragma once

// A printer that records every drawn text with its page, position and
// style. Characters have a fixed width and height.

#include "platform/errors.h"
#include "platform/printer.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace testsupport {

struct TDrawn {
    int Page;
    int X, Y;
    QString Text;
    bool Bold;
};

class TRecordingPrinter : public platform::IPrinter {
public:
    // Installs itself; at its end, what it replaced comes back.
    TRecordingPrinter() : FPrevious(platform::SetPrinter(this)) {}
    ~TRecordingPrinter() override { platform::SetPrinter(FPrevious); }
    TRecordingPrinter(const TRecordingPrinter&) = delete;
    TRecordingPrinter& operator=(const TRecordingPrinter&) = delete;

    int Width = 1000, Height = 1000;
    int CharWidth = 10, CharHeight = 20;
    bool FailBegin = false;
    bool FailNewPage = false;
    std::vector<TDrawn> Drawn;
    QStringList Events; // "begin", "newpage", "end", "abort"
    std::function<void()> OnPageOutput;

    void BeginDoc() override {
        if (FailBegin)
            throw platform::EError("Unable to print to /nowhere/list.pdf");
        Events << "begin";
        FPage = 1;
    }
    void NewPage() override {
        Events << "newpage";
        if (FailNewPage)
            throw platform::EError("Unable to print to /nowhere/list.pdf");
        if (OnPageOutput)
            OnPageOutput();
        ++FPage;
    }
    void EndDoc() override {
        Events << "end";
        if (OnPageOutput)
            OnPageOutput();
    }
    void Abort() override { Events << "abort"; }
    int PageWidth() const override { return Width; }
    int PageHeight() const override { return Height; }
    int PageNumber() const override { return FPage; }
    platform::TPrinterFont& Font() override { return FFont; }
    int TextWidth(const QString& Text) override {
        return CharWidth * static_cast<int>(Text.size());
    }
    int TextHeight(const QString&) override { return CharHeight; }
    void TextOut(int X, int Y, const QString& Text) override {
        Drawn.push_back({FPage, X, Y, Text, FFont.Bold});
    }
    void SetOnPageOutput(std::function<void()>) override {}
    void Setup(QWidget*) override { Events << "setup"; }
    QString Description() const override { return QStringLiteral("recording printer"); }

    // The plain (body) lines, in order.
    QStringList Body() const {
        QStringList out;
        for (const auto& d : Drawn)
            if (!d.Bold)
                out << d.Text;
        return out;
    }

private:
    platform::IPrinter* FPrevious;
    platform::TPrinterFont FFont;
    int FPage = 0;
};

} // namespace testsupport
