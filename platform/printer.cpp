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
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// A file that takes the place of an earlier one only once it is complete: it
// is written under a temporary name in the same directory and renamed over
// the earlier file, so a job that fails leaves that file as it was.
class TStagedFile {
public:
    // Creates the empty temporary file for Target; false when the directory
    // refuses it. A Target that is a symbolic link is written through.
    bool Create(const QString& Target) {
        const QFileInfo info(Target);
        FTarget = Target;
        if (info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            FTarget = canonical.isEmpty() ? info.symLinkTarget() : canonical;
        }
        // A replaced file keeps its permissions; a new one gets what the
        // user's umask gives any new file.
        struct stat earlier {};
        const bool keepMode = ::stat(QFile::encodeName(FTarget).constData(), &earlier) == 0 &&
                              S_ISREG(earlier.st_mode);
        const QFileInfo target(FTarget);
        const QString stem =
            target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.');
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name =
                stem + QString::number(QRandomGenerator::global()->generate64(), 36);
            const int fd = ::open(QFile::encodeName(name).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            const bool ready = !keepMode || ::fchmod(fd, earlier.st_mode & 07777) == 0;
            ::close(fd);
            FTemp = name;
            if (ready)
                return true;
            Discard();
            break;
        }
        return false;
    }

    const QString& TempPath() const { return FTemp; }

    // Puts the complete file in place of the earlier one; false (and the
    // temporary file gone) when it cannot.
    bool Commit() {
        const QByteArray temp = QFile::encodeName(FTemp);
        const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (synced && std::rename(temp.constData(), QFile::encodeName(FTarget).constData()) == 0) {
            FTemp.clear();
            return true;
        }
        Discard();
        return false;
    }

    // Throws the temporary file away.
    void Discard() {
        if (!FTemp.isEmpty())
            ::unlink(QFile::encodeName(FTemp).constData());
        FTemp.clear();
    }

private:
    QString FTarget, FTemp;
};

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
            if (!FStaged.Create(file))
                throw EError(("Unable to print to " + Description()).toStdString());
            FJobFile = file;
            FPrinter.setOutputFileName(FStaged.TempPath());
        }
        FPrinter.setDocName(QString());
        FPrinter.setResolution(kPrinterDpi);
        FPainter = std::make_unique<QPainter>();
        if (!FPainter->begin(&FPrinter)) {
            FPainter.reset();
            FinishFile(false);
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
        const bool written = !FPainter || FPainter->end();
        FPainter.reset();
        if (!FinishFile(written))
            throw EError(("Unable to print to " + Description()).toStdString());
    }

    void Abort() override {
        if (!FPainter)
            return;
        FPrinter.abort();
        FPainter->end();
        FPainter.reset();
        FinishFile(false);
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
        // During a job the printer writes a temporary file; name the real one.
        if (!FJobFile.isEmpty())
            return QDir::toNativeSeparators(FJobFile);
        if (FPrinter.outputFormat() == QPrinter::PdfFormat)
            return QDir::toNativeSeparators(FPrinter.outputFileName());
        return FPrinter.printerName();
    }

private:
    // Ends the job's PDF, if it writes one: a Complete file takes the place
    // of the earlier one, any other is thrown away. The printer gets its file
    // name back for the next job. False when the file was not put in place.
    bool FinishFile(bool Complete) {
        if (FJobFile.isEmpty())
            return Complete;
        FPrinter.setOutputFileName(FJobFile);
        FJobFile.clear();
        if (Complete)
            return FStaged.Commit();
        FStaged.Discard();
        return false;
    }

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
    // While a job writes a PDF: the file it is for, and the file it writes.
    QString FJobFile;
    TStagedFile FStaged;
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

IPrinter* SetPrinter(IPrinter* Replacement) {
    return std::exchange(gOverride, Replacement);
}

} // namespace platform
