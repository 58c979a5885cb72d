// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qtprinter.h"

#include "core/errors.h"

#include <QApplication>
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

namespace Varnolt {
namespace {

// A file that takes the place of an earlier one only once it is complete: it
// is written under a temporary name in the same directory and renamed over
// the earlier file, so a job that fails leaves that file as it was.
class StagedFile {
public:
    // Creates the empty temporary file for Target; false when the directory
    // refuses it. A Target that is a symbolic link is written through.
    bool create(const QString& Target) {
        const QFileInfo info(Target);
        m_target = Target;
        if (info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            m_target = canonical.isEmpty() ? info.symLinkTarget() : canonical;
        }
        // A replaced file keeps its permissions; a new one gets what the
        // user's umask gives any new file.
        struct stat earlier {};
        const bool keepMode = ::stat(QFile::encodeName(m_target).constData(), &earlier) == 0 &&
                              S_ISREG(earlier.st_mode);
        const QFileInfo target(m_target);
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
            m_temp = name;
            if (ready)
                return true;
            discard();
            break;
        }
        return false;
    }

    const QString& TempPath() const { return m_temp; }

    // Puts the complete file in place of the earlier one; false (and the
    // temporary file gone) when it cannot.
    bool commit() {
        const QByteArray temp = QFile::encodeName(m_temp);
        const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (synced && std::rename(temp.constData(), QFile::encodeName(m_target).constData()) == 0) {
            m_temp.clear();
            return true;
        }
        discard();
        return false;
    }

    // Throws the temporary file away.
    void discard() {
        if (!m_temp.isEmpty())
            ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }

private:
    QString m_target, m_temp;
};

class QtPrinter final : public Printer {
public:
    QtPrinter() : m_printer(QPrinter::HighResolution) {
        m_printer.setResolution(kPrinterDpi);
        m_printer.setFullPage(false);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer on the system: print to a PDF file instead.
            const QString docs =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            m_printer.setOutputFormat(QPrinter::PdfFormat);
            m_printer.setOutputFileName(docs + QStringLiteral("/varnolt-list.pdf"));
        }
        m_onPageOutput = [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        };
    }

    std::error_code beginDoc() override {
        if (m_printer.outputFormat() == QPrinter::PdfFormat) {
            const QString file = m_printer.outputFileName();
            QDir().mkpath(QFileInfo(file).absolutePath());
            if (!m_staged.create(file))
                return Errc::PrinterRefused;
            m_jobFile = file;
            m_printer.setOutputFileName(m_staged.TempPath());
        }
        m_printer.setDocName(QString());
        m_printer.setResolution(kPrinterDpi);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_printer)) {
            m_painter.reset();
            finishFile(false);
            return Errc::PrinterRefused;
        }
        m_page = 1;
        return {};
    }

    std::error_code newPage() override {
        if (m_onPageOutput)
            m_onPageOutput();
        if (!m_printer.newPage())
            return Errc::PrinterRefused;
        ++m_page;
        return {};
    }

    std::error_code endDoc() override {
        if (m_onPageOutput)
            m_onPageOutput();
        const bool written = !m_painter || m_painter->end();
        m_painter.reset();
        if (!finishFile(written))
            return Errc::PrinterRefused;
        return {};
    }

    void abort() override {
        if (!m_painter)
            return;
        m_printer.abort();
        m_painter->end();
        m_painter.reset();
        finishFile(false);
    }

    int pageWidth() const override { return m_printer.width(); }
    int pageHeight() const override { return m_printer.height(); }
    int pageNumber() const override { return m_page; }

    PrinterFont& font() override { return m_font; }

    int textWidth(const QString& Text) override { return Metrics().horizontalAdvance(Text); }
    int textHeight(const QString&) override { return Metrics().height(); }

    void drawText(int X, int Y, const QString& Text) override {
        if (!m_painter)
            return;
        m_painter->setFont(QtFont());
        m_painter->setPen(QColor::fromRgba(m_font.color));
        m_painter->drawText(X, Y + Metrics().ascent(), Text);
    }

    void setOnPageOutput(std::function<void()> Callback) override {
        m_onPageOutput = std::move(Callback);
    }

    void setup() override {
        QWidget* Parent = QApplication::activeWindow();
        QPrintDialog dialog(&m_printer, Parent);
        dialog.exec();
        m_printer.setResolution(kPrinterDpi);
    }

    QString description() const override {
        // During a job the printer writes a temporary file; name the real one.
        if (!m_jobFile.isEmpty())
            return QDir::toNativeSeparators(m_jobFile);
        if (m_printer.outputFormat() == QPrinter::PdfFormat)
            return QDir::toNativeSeparators(m_printer.outputFileName());
        return m_printer.printerName();
    }

private:
    // Ends the job's PDF, if it writes one: a Complete file takes the place
    // of the earlier one, any other is thrown away. The printer gets its file
    // name back for the next job. False when the file was not put in place.
    bool finishFile(bool Complete) {
        if (m_jobFile.isEmpty())
            return Complete;
        m_printer.setOutputFileName(m_jobFile);
        m_jobFile.clear();
        if (Complete)
            return m_staged.commit();
        m_staged.discard();
        return false;
    }

    QFont QtFont() const {
        QFont f(m_font.name);
        // Metric-compatible stand-ins where the named face is missing.
        if (m_font.name == QLatin1String("Courier New"))
            f.setFamilies({m_font.name, QStringLiteral("Liberation Mono")});
        else if (m_font.name == QLatin1String("Arial"))
            f.setFamilies({m_font.name, QStringLiteral("Liberation Sans")});
        f.setPointSize(m_font.size);
        f.setBold(m_font.bold);
        if (m_font.pitch == FontPitch::Fixed)
            f.setFixedPitch(true);
        f.setStyleHint(m_font.pitch == FontPitch::Fixed ? QFont::TypeWriter : QFont::AnyStyle);
        return f;
    }

    QFontMetrics Metrics() const { return QFontMetrics(QtFont(), &m_printer); }

    mutable QPrinter m_printer;
    std::unique_ptr<QPainter> m_painter;
    PrinterFont m_font;
    int m_page = 0;
    std::function<void()> m_onPageOutput;
    // While a job writes a PDF: the file it is for, and the file it writes.
    QString m_jobFile;
    StagedFile m_staged;
};

Printer* gOverride = nullptr;
QtPrinter* gReal = nullptr;

// The printer's fonts and engine belong to the application object, so the
// printer goes with it rather than at the program's very end.
void DeleteReal() {
    delete gReal;
    gReal = nullptr;
}

} // namespace

Printer& printer() {
    if (gOverride)
        return *gOverride;
    if (!gReal) {
        gReal = new QtPrinter;
        qAddPostRoutine(DeleteReal);
    }
    return *gReal;
}

Printer* setPrinter(Printer* Replacement) {
    return std::exchange(gOverride, Replacement);
}

} // namespace Varnolt
