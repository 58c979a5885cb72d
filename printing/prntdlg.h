#pragma once

// The print dialog and the print run: the result list laid out on printer
// pages with a title, a summary, page headings and footers.

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace platform {
class TIniFile;
} // namespace platform

namespace printing {

// The lines to print: a count and the text of each, read only.
class ILineList {
public:
    virtual ~ILineList() = default;
    virtual int Count() const = 0;
    virtual QString Text(int Index) const = 0;
};

// Facts of the main window the dialog and the run read.
class IPrintFacts {
public:
    virtual ~IPrintFacts() = default;
    virtual QString GetIniFileName() const = 0;
    virtual QString GetStartDir() const = 0;
    virtual bool GetSearchSubdirs() const = 0;
    virtual QString GetTotalDirs() const = 0;
    virtual QString GetFilesFound() const = 0;
    virtual QString GetFilesListed() const = 0;
    virtual QString GetAppName() const = 0;
    virtual QString GetVersionText() const = 0;
    virtual QString GetCopyright() const = 0;
};

// The date and time as the heading shows them: the short date, a space and
// the long time in the user's formats, letters A to Z in lower case; no time
// at midnight.
QString PrintDateTime(const QDateTime& When);

class TfrmPrintDialog : public QDialog {
    Q_OBJECT
public:
    TfrmPrintDialog(const IPrintFacts& Facts, QWidget* Parent = nullptr);
    ~TfrmPrintDialog() override;

    void SetResultList(const ILineList& List) { FResultList = &List; }
    // Where a run takes the date and time of its headings: read once at the
    // start of the run, so every page shows the same (the system clock unless
    // replaced).
    void SetClock(std::function<QDateTime()> Clock) { FClock = std::move(Clock); }

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QCheckBox* chkHeadings;
    QPushButton* btnSetup;
    QCheckBox* chkFooters;

    void btnOKClick();
    void btnCancelClick();
    void btnSetupClick();

    // The print run, on the current printer.
    void PrintListOfFiles();
    std::int16_t CharsToFit(const QString& Text, std::int16_t Width);

    bool Printing() const { return FPrinting; }
    std::int16_t LeftMargin() const { return FLeftMargin; }
    std::int16_t TopMargin() const { return FTopMargin; }
    std::int16_t RightMargin() const { return FRightMargin; }
    std::int16_t BottomMargin() const { return FBottomMargin; }

    // Escape: presses the cancel button (Close, or Cancel while printing).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ReadMargins();
    void CheckMargins();
    void SetBodyFont();
    void SetupPrinterFont();
    void PrintLines(const ILineList& Lines);
    void StartPage();
    void PrintHeading();
    void PrintFooter();
    void RestoreReady();

    const IPrintFacts& FFacts;
    bool FPrinting = false;
    bool FCancelRequested = false;
    std::unique_ptr<platform::TIniFile> FIniFile;
    std::int16_t FLeftMargin = 100, FTopMargin = 100, FRightMargin = 100, FBottomMargin = 50;
    std::int16_t FHeadingGap = 50, FFooterGap = 50;
    std::int16_t FPrintWidth = 0, FLineHeight = 0;
    int FCurrentY = 0;
    const ILineList* FResultList = nullptr;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
    QDateTime FPrintTime;
};

extern QPointer<TfrmPrintDialog> frmPrintDialog;

} // namespace printing
