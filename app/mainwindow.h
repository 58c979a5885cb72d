#pragma once

// The main window: the selectors, the file type catalogue, the options, the
// result list with its counters, and the commands on them.

#include "app/catalogue.h"
#include "walker/fileiter.h"

#include <QCursor>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace platform {
class TThrottledPump;
}
namespace printing {
class ILineList;
class IPrintFacts;
} // namespace printing

namespace app {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TResultListBox;

class TfrmVarnolt : public QMainWindow {
    Q_OBJECT
public:
    // IniFileName overrides where the settings live (tests); empty means
    // the place worked out from the executable.
    explicit TfrmVarnolt(const QString& IniFileName = QString(), QWidget* Parent = nullptr);
    ~TfrmVarnolt() override;

    // Facts other windows read.
    QString GetIniFileName() const { return FIniFileName; }
    QByteArray GetStartDir() const { return FStartDir; }
    bool GetSearchSubdirs() const { return FSearchSubdirs; }
    QString GetTotalDirs() const;
    QString GetFilesFound() const;
    QString GetFilesListed() const;
    static QString GetAppName();
    static QString GetVersion();
    static QString GetVersionText();
    static QString GetCopyright();

    bool ShowHints() const { return FShowHints; }
    bool Searching() const { return FSearching; }

    // Brings the window to the front (a second copy of the program asked).
    void Activate();
    // Shows the two counters.
    void ShowCounts(std::int32_t TotalDirs, std::int32_t FilesFound);

    // Controls, named as their roles; tests find them by objectName too.
    QLabel* Image1;
    QLabel* lblAppName;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QGroupBox* grpSearchFrom;
    QLabel* lblDirInfo;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    QComboBox* FileMask1;
    QGroupBox* grpBuild;
    QCheckBox* chkIncludeSubdirs;
    QCheckBox* chkConfirm;
    QCheckBox* chkMatch;
    QPushButton* btnDeleteFile;
    QPushButton* btnBuildList;
    QGroupBox* grpResults;
    QPushButton* BtnRemove;
    QPushButton* BtnPrint;
    TResultListBox* ListBox1;
    QLabel* lblTotDirsHdg;
    QLabel* LabelTotDirs;
    QLabel* lblFilesFoundHdg;
    QLabel* LabelFilesFound;
    walker::TFileIterator FileIterator1;

    QMenu* F1;
    QAction* mnuBuildList;
    QAction* FileDelete;
    QAction* RemoveSeparator;
    QAction* FileRemove;
    QAction* PrintSeparator;
    QAction* FilePrint1;
    QAction* N2;
    QAction* FileExit;
    QMenu* H1;
    QAction* mnuHints;
    QAction* N1;
    QAction* HelpAbout;

    // Commands, as the buttons and menu items run them.
    void btnBuildListClick();
    void btnDeleteFileClick();
    void BtnRemoveClick();
    void FilePrint1Click();
    void FileExitClick();
    void HelpAboutClick();
    void mnuHintsClick();
    void FileMask1Change();
    void DirectoryListBox1Change();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls();
    void CreateMenu();
    void FormCreate();
    void FormDestroy();
    void FillFileMasks();
    void ApplyFileMask();
    void UpdateMatchCheckBox();
    void UpdateListState(bool AddPlaceholder);
    void ReadSettings();
    void RestoreStartDir(const QByteArray& Dir);
    void WriteSettings();
    void SetShowHints(bool On);
    const TFileMaskTextObject& SelectedEntry() const;

    void FileIterator1ProcessDir(const std::string& DirName);
    void FileIterator1FoundFile(const std::string& FileName, const walker::TSearchRec& SR);
    // The counters show what the walk counted whenever the window is
    // brought up to date; setting a label per found file would cost more
    // than finding the file.
    void ShowCounters();
    void CancelSearch();

    // The window while Delete All runs: everything that could act on the
    // list disabled, the busy cursor; all back as it was when it goes.
    class TBusyWindow {
    public:
        explicit TBusyWindow(TfrmVarnolt& Window);
        ~TBusyWindow();
        TBusyWindow(const TBusyWindow&) = delete;
        TBusyWindow& operator=(const TBusyWindow&) = delete;

    private:
        TfrmVarnolt& W;
        QCursor FSavedCursor;
    };
    void EnableSearchInputs(bool On);

    std::vector<std::unique_ptr<TFileMaskTextObject>> FFileMasks;
    // Brings found entries into the list whenever the walk lets input in.
    std::unique_ptr<platform::TThrottledPump> FPump;
    // What the print dialog reads: this window's facts and its result list.
    std::unique_ptr<printing::IPrintFacts> FPrintFacts;
    std::unique_ptr<printing::ILineList> FPrintLines;
    QString FIniFileName;
    QByteArray FStartDir;
    // The start directory the list was built in, as it was then: Delete All
    // acts only inside that very directory.
    std::optional<platform::TDirIdentity> FListRoot;
    bool FSearchSubdirs = false;
    bool FSearching = false;
    bool FDeleting = false;
    // Closing the window asks a running Delete All to stop.
    bool FStopRun = false;
    std::int32_t FTotalDirs = 0;
    std::int32_t FFilesFound = 0;
    bool FShowHints = true;
};

// The main window of the run, set when it is created.
extern QPointer<TfrmVarnolt> frmVarnolt;

// Where the settings of the executable ExePath live: beside it, named after
// its file name cut before the first "." plus ".INI"; in the user's
// configuration directory when that directory cannot be written.
QString IniFileNameFor(const QString& ExePath);

} // namespace app
