// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtprinter.h"

#include "errors.h"
#include "uniquefd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Varnolt {
namespace {

// Opens the directory at the absolute path path, making what is missing of
// it. A symbolic link on the way is followed only when it belongs to the
// user or to root: the user's own link (a documents folder kept on another
// disk) leads where the user chose, another user's may lead anywhere its
// owner wants (Errc::UntrustedLink).
UniqueFd openFolder(const QByteArray& path, std::error_code& error) {
    const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd at(::open("/", flags));
    std::deque<QByteArray> pending;
    for (const QByteArray& part : path.split('/'))
        pending.push_back(part);
    int links = 0;
    while (at.isValid() && !pending.empty()) {
        const QByteArray part = pending.front();
        pending.pop_front();
        if (part.isEmpty() || part == ".")
            continue;
        struct stat st;
        if (::fstatat(at.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || ::mkdirat(at.get(), part.constData(), 0777) != 0) {
                error = systemError(errno);
                return UniqueFd();
            }
        } else if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                error = Errc::UntrustedLink;
                return UniqueFd();
            }
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(at.get(), part.constData(), target.data(), PATH_MAX);
            if (n <= 0 || n >= PATH_MAX || ++links > 40) {
                error = systemError(n < 0           ? errno
                                    : n == 0        ? ENOENT
                                    : n >= PATH_MAX ? ENAMETOOLONG
                                                    : ELOOP);
                return UniqueFd();
            }
            target.truncate(n);
            const QList<QByteArray> parts = target.split('/');
            pending.insert(pending.begin(), parts.begin(), parts.end());
            if (target.startsWith('/'))
                at = UniqueFd(::open("/", flags));
            continue;
        }
        at = UniqueFd(::openat(at.get(), part.constData(), flags));
    }
    if (!at.isValid())
        error = systemError(errno);
    return at;
}

// A file that takes the place of an earlier one only once it is complete: it
// is written under a temporary name in the same folder and renamed over the
// earlier file, so a job that fails leaves that file as it was. A symbolic
// link at the file's name is replaced like a file, never written through:
// whatever it pointed to stays as it was.
class StagedFile {
public:
    // Creates the empty temporary file for target; the reason when the
    // folder refuses it.
    std::error_code create(const QString& target) {
        discard();
        const QFileInfo info(target);
        m_name = QFile::encodeName(info.fileName());
        std::error_code error;
        m_folder = openFolder(QFile::encodeName(info.absolutePath()), error);
        if (!m_folder.isValid())
            return error;
        // A replaced file keeps its permissions; a new one, or one that
        // replaces a link, gets what the user's umask gives any new file.
        struct stat earlier {};
        const bool keepMode =
            ::fstatat(m_folder.get(), m_name.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(earlier.st_mode);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name =
                "." + m_name + "." +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            UniqueFd fd(::openat(m_folder.get(), name.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (!fd.isValid()) {
                if (errno == EEXIST)
                    continue;
                return systemError(errno);
            }
            if (keepMode && ::fchmod(fd.get(), earlier.st_mode & 07777) != 0) {
                const int why = errno;
                ::unlinkat(m_folder.get(), name.constData(), 0);
                return systemError(why);
            }
            m_temp = name;
            m_file = std::move(fd);
            return {};
        }
        return systemError(EEXIST);
    }

    // The name the printer writes under: the very file created above,
    // whatever happens to the folder's path meanwhile.
    QString writePath() const {
        const QString own = QStringLiteral("/proc/self/fd/") + QString::number(m_file.get());
        return QFileInfo::exists(own) ? own : QString();
    }

    // Puts the complete file in place of the earlier one; false (and the
    // temporary file gone) when it cannot.
    bool commit() {
        const bool synced = m_file.isValid() && ::fsync(m_file.get()) == 0;
        m_file.reset();
        if (synced && ::renameat(m_folder.get(), m_temp.constData(), m_folder.get(),
                                 m_name.constData()) == 0) {
            m_temp.clear();
            m_folder.reset();
            return true;
        }
        discard();
        return false;
    }

    // Throws the temporary file away.
    void discard() {
        m_file.reset();
        if (m_folder.isValid() && !m_temp.isEmpty())
            ::unlinkat(m_folder.get(), m_temp.constData(), 0);
        m_temp.clear();
        m_folder.reset();
    }

private:
    UniqueFd m_folder, m_file;
    QByteArray m_name, m_temp;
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
            m_fallbackFile = docs + QStringLiteral("/varnolt-list.pdf");
            m_printer.setOutputFileName(m_fallbackFile);
        }
        m_onPageOutput = [] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        };
    }

    std::error_code beginDoc() override {
        if (m_printer.outputFormat() == QPrinter::PdfFormat) {
            const QString file = m_printer.outputFileName();
            if (const std::error_code refused = m_staged.create(file))
                return refused == Errc::UntrustedLink ? refused : Errc::PrinterRefused;
            const QString written = m_staged.writePath();
            if (written.isEmpty()) {
                m_staged.discard();
                return Errc::PrinterRefused;
            }
            m_jobFile = file;
            m_printer.setOutputFileName(written);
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

    int textWidth(const QString& text) override { return metrics().horizontalAdvance(text); }
    int textHeight(const QString&) override { return metrics().height(); }

    void drawText(int x, int y, const QString& text) override {
        if (!m_painter)
            return;
        m_painter->setFont(qtFont());
        m_painter->setPen(QColor::fromRgba(m_font.color));
        m_painter->drawText(x, y + metrics().ascent(), text);
    }

    void setOnPageOutput(std::function<void()> callback) override {
        m_onPageOutput = std::move(callback);
    }

    void setup() override {
        QWidget* parent = QApplication::activeWindow();
        // Without a printer there is no printer to choose, but the PDF's
        // paper, orientation and margins are still the user's.
        if (!fileInsteadOfPrinter().isEmpty()) {
            QPageSetupDialog dialog(&m_printer, parent);
            dialog.exec();
            m_printer.setResolution(kPrinterDpi);
            return;
        }
        QPrintDialog dialog(&m_printer, parent);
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

    QString fileInsteadOfPrinter() const override {
        if (m_fallbackFile.isEmpty() || m_printer.outputFormat() != QPrinter::PdfFormat ||
            m_printer.outputFileName() != m_fallbackFile)
            return QString();
        return QDir::toNativeSeparators(m_fallbackFile);
    }

    void setFileInsteadOfPrinter(const QString& file) override {
        if (fileInsteadOfPrinter().isEmpty())
            return;
        m_fallbackFile = file;
        m_printer.setOutputFileName(file);
    }

private:
    // Ends the job's PDF, if it writes one: a complete file takes the place
    // of the earlier one, any other is thrown away. The printer gets its file
    // name back for the next job. False when the file was not put in place.
    bool finishFile(bool complete) {
        if (m_jobFile.isEmpty())
            return complete;
        m_printer.setOutputFileName(m_jobFile);
        m_jobFile.clear();
        if (complete)
            return m_staged.commit();
        m_staged.discard();
        return false;
    }

    QFont qtFont() const {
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

    QFontMetrics metrics() const { return QFontMetrics(qtFont(), &m_printer); }

    mutable QPrinter m_printer;
    std::unique_ptr<QPainter> m_painter;
    PrinterFont m_font;
    int m_page = 0;
    std::function<void()> m_onPageOutput;
    // While a job writes a PDF: the file it is for, and the file it writes.
    QString m_jobFile;
    StagedFile m_staged;
    // The PDF file used because the system has no printer; empty when it has.
    QString m_fallbackFile;
};

Printer* gOverride = nullptr;
QtPrinter* gReal = nullptr;

// The printer's fonts and engine belong to the application object, so the
// printer goes with it rather than at the program's very end.
void deleteReal() {
    delete gReal;
    gReal = nullptr;
}

} // namespace

Printer& printer() {
    if (gOverride)
        return *gOverride;
    if (!gReal) {
        gReal = new QtPrinter;
        qAddPostRoutine(deleteReal);
    }
    return *gReal;
}

Printer* setPrinter(Printer* replacement) {
    return std::exchange(gOverride, replacement);
}

} // namespace Varnolt
