#include "platform/printer.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <memory>

namespace platform {
namespace {

class TQtPrinter final : public IPrinter {
public:
    TQtPrinter() : FPrinter(QPrinter::HighResolution) {
        FPrinter.setResolution(kPrinterDpi);
        FPrinter.setFullPage(false);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer on the system: print to a PDF file instead.
            const QString docs =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            FPrinter.setOutputFormat(QPrinter::PdfFormat);
            FPrinter.setOutputFileName(docs + QStringLiteral("/varnolt-list.pdf"));
        }
        FOnPageOutput = [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        };
    }

    void BeginDoc() override {
        if (FPrinter.outputFormat() == QPrinter::PdfFormat) {
            const QString file = FPrinter.outputFileName();
            QDir().mkpath(QFileInfo(file).absolutePath());
        }
        FPrinter.setDocName(QString());
        FPrinter.setResolution(kPrinterDpi);
        FPainter = std::make_unique<QPainter>();
        if (!FPainter->begin(&FPrinter)) {
            FPainter.reset();
            throw EError(("Unable to print to " + Description()).toStdString());
        }
        FPage = 1;
    }

    void NewPage() override {
        if (FOnPageOutput)
            FOnPageOutput();
        if (!FPrinter.newPage())
            throw EError(("Unable to print to " + Description()).toStdString());
        ++FPage;
    }

    void EndDoc() override {
        if (FOnPageOutput)
            FOnPageOutput();
        if (FPainter && !FPainter->end()) {
            FPainter.reset();
            throw EError(("Unable to print to " + Description()).toStdString());
        }
        FPainter.reset();
    }

    void Abort() override {
        if (!FPainter)
            return;
        FPrinter.abort();
        FPainter->end();
        FPainter.reset();
    }

    int PageWidth() const override { return FPrinter.width(); }
    int PageHeight() const override { return FPrinter.height(); }
    int PageNumber() const override { return FPage; }

    TPrinterFont& Font() override { return FFont; }

    int TextWidth(const QString& Text) override { return Metrics().horizontalAdvance(Text); }
    int TextHeight(const QString&) override { return Metrics().height(); }

    void TextOut(int X, int Y, const QString& Text) override {
        if (!FPainter)
            return;
        FPainter->setFont(QtFont());
        FPainter->setPen(FFont.Color);
        FPainter->drawText(X, Y + Metrics().ascent(), Text);
    }

    void SetOnPageOutput(std::function<void()> Callback) override {
        FOnPageOutput = std::move(Callback);
    }

    void Setup(QWidget* Parent) override {
        QPrintDialog dialog(&FPrinter, Parent);
        dialog.exec();
        FPrinter.setResolution(kPrinterDpi);
    }

    QString Description() const override {
        if (FPrinter.outputFormat() == QPrinter::PdfFormat)
            return QDir::toNativeSeparators(FPrinter.outputFileName());
        return FPrinter.printerName();
    }

private:
    QFont QtFont() const {
        QFont f(FFont.Name);
        // Metric-compatible stand-ins where the named face is missing.
        if (FFont.Name == QLatin1String("Courier New"))
            f.setFamilies({FFont.Name, QStringLiteral("Liberation Mono")});
        else if (FFont.Name == QLatin1String("Arial"))
            f.setFamilies({FFont.Name, QStringLiteral("Liberation Sans")});
        f.setPointSize(FFont.Size);
        f.setBold(FFont.Bold);
        if (FFont.Pitch == TFontPitch::Fixed)
            f.setFixedPitch(true);
        f.setStyleHint(FFont.Pitch == TFontPitch::Fixed ? QFont::TypeWriter : QFont::AnyStyle);
        return f;
    }

    QFontMetrics Metrics() const { return QFontMetrics(QtFont(), &FPrinter); }

    mutable QPrinter FPrinter;
    std::unique_ptr<QPainter> FPainter;
    TPrinterFont FFont;
    int FPage = 0;
    std::function<void()> FOnPageOutput;
};

IPrinter* gOverride = nullptr;
TQtPrinter* gReal = nullptr;

// The printer's fonts and engine belong to the application object, so the
// printer goes with it rather than at the program's very end.
void DeleteReal() {
    delete gReal;
    gReal = nullptr;
}

} // namespace

IPrinter& Printer() {
    if (gOverride)
        return *gOverride;
    if (!gReal) {
        gReal = new TQtPrinter;
        qAddPostRoutine(DeleteReal);
    }
    return *gReal;
}

void SetPrinter(IPrinter* Replacement) {
    gOverride = Replacement;
}

} // namespace platform
