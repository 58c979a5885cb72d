// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A printer that records every drawn text with its page, position and
// style. Characters have a fixed width and height.

#include "errors.h"
#include "print/printer.h"
#include "qtprinter.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace TestSupport {

struct DrawnText {
    int page;
    int x, y;
    QString text;
    bool bold;
};

class RecordingPrinter : public Varnolt::Printer {
public:
    // Installs itself; at its end, what it replaced comes back.
    RecordingPrinter() : m_previous(Varnolt::setPrinter(this)) {}
    ~RecordingPrinter() override { Varnolt::setPrinter(m_previous); }
    RecordingPrinter(const RecordingPrinter&) = delete;
    RecordingPrinter& operator=(const RecordingPrinter&) = delete;

    int width = 1000, height = 1000;
    int charWidth = 10, charHeight = 20;
    bool failBegin = false;
    bool failNewPage = false;
    std::vector<DrawnText> drawn;
    QStringList events; // "begin", "newpage", "end", "abort"
    std::function<void()> onPageOutput;

    std::error_code beginDoc() override {
        if (failBegin)
            return Varnolt::Errc::PrinterRefused;
        events << "begin";
        m_page = 1;
        return {};
    }
    std::error_code newPage() override {
        events << "newpage";
        if (failNewPage)
            return Varnolt::Errc::PrinterRefused;
        if (onPageOutput)
            onPageOutput();
        ++m_page;
        return {};
    }
    std::error_code endDoc() override {
        events << "end";
        if (onPageOutput)
            onPageOutput();
        return {};
    }
    void abort() override { events << "abort"; }
    int pageWidth() const override { return width; }
    int pageHeight() const override { return height; }
    int pageNumber() const override { return m_page; }
    Varnolt::PrinterFont& font() override { return m_font; }
    int textWidth(const QString& text) override {
        return charWidth * static_cast<int>(text.size());
    }
    int textHeight(const QString&) override { return charHeight; }
    void drawText(int x, int y, const QString& text) override {
        drawn.push_back({m_page, x, y, text, m_font.bold});
    }
    void setOnPageOutput(std::function<void()>) override {}
    void setup() override { events << "setup"; }
    QString description() const override { return QStringLiteral("/nowhere/list.pdf"); }
    // What fileInsteadOfPrinter gives: a file where the system has no printer.
    QString insteadOfPrinter;
    QString fileInsteadOfPrinter() const override { return insteadOfPrinter; }
    void setFileInsteadOfPrinter(const QString& file) override {
        if (!insteadOfPrinter.isEmpty())
            insteadOfPrinter = file;
    }

    // The plain (body) lines, in order.
    QStringList body() const {
        QStringList out;
        for (const auto& d : drawn)
            if (!d.bold)
                out << d.text;
        return out;
    }

private:
    Varnolt::Printer* m_previous;
    Varnolt::PrinterFont m_font;
    int m_page = 0;
};

} // namespace TestSupport
