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

namespace Varnolt {
class IniFile;
} // namespace Varnolt

namespace Varnolt {

// The lines to print: a count and the text of each, read only.
class ILineList {
public:
    virtual ~ILineList() = default;
    virtual int count() const = 0;
    virtual QString text(int Index) const = 0;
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

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const IPrintFacts& Facts, QWidget* Parent = nullptr);
    ~PrintDialog() override;

    void setResultList(const ILineList& List) { m_resultList = &List; }
    // Where a run takes the date and time of its headings: read once at the
    // start of the run, so every page shows the same (the system clock unless
    // replaced).
    void setClock(std::function<QDateTime()> Clock) { m_clock = std::move(Clock); }

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QCheckBox* chkHeadings;
    QPushButton* btnSetup;
    QCheckBox* chkFooters;

    void btnOKClick();
    void btnCancelClick();
    void btnSetupClick();

    // The print run, on the current printer.
    void printListOfFiles();
    std::int16_t charsToFit(const QString& Text, std::int16_t Width);

    bool Printing() const { return m_printing; }
    std::int16_t LeftMargin() const { return m_leftMargin; }
    std::int16_t TopMargin() const { return m_topMargin; }
    std::int16_t RightMargin() const { return m_rightMargin; }
    std::int16_t BottomMargin() const { return m_bottomMargin; }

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

    const IPrintFacts& m_facts;
    bool m_printing = false;
    bool m_cancelRequested = false;
    std::unique_ptr<Varnolt::IniFile> m_iniFile;
    std::int16_t m_leftMargin = 100, m_topMargin = 100, m_rightMargin = 100, m_bottomMargin = 50;
    std::int16_t m_headingGap = 50, m_footerGap = 50;
    std::int16_t m_printWidth = 0, m_lineHeight = 0;
    int m_currentY = 0;
    const ILineList* m_resultList = nullptr;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QDateTime m_printTime;
};

extern QPointer<PrintDialog> frmPrintDialog;

} // namespace Varnolt
