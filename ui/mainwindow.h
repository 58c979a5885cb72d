#pragma once

// The main window: the selectors, the file type catalogue, the options, the
// result list with its counters, and the commands on them.

#include "core/catalogue.h"
#include "core/fileiterator.h"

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

namespace Varnolt {
class ThrottledPump;
}
namespace Varnolt {
class ILineList;
class IPrintFacts;
} // namespace Varnolt

namespace Varnolt {

class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class ResultListView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // IniFileName overrides where the settings live (tests); empty means
    // the place worked out from the executable.
    explicit MainWindow(const QString& IniFileName = QString(), QWidget* Parent = nullptr);
    ~MainWindow() override;

    // Facts other windows read.
    QString GetIniFileName() const { return m_iniFileName; }
    QByteArray GetStartDir() const { return m_startDir; }
    bool GetSearchSubdirs() const { return m_searchSubdirs; }
    QString GetTotalDirs() const;
    QString GetFilesFound() const;
    QString GetFilesListed() const;
    static QString GetAppName();
    static QString GetVersion();
    static QString GetVersionText();
    static QString GetCopyright();

    bool ShowHints() const { return m_showHints; }
    bool Searching() const { return m_searching; }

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
    DriveComboBox* DriveComboBox1;
    DirectoryListBox* DirectoryListBox1;
    FileListBox* FileListBox1;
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
    ResultListView* ListBox1;
    QLabel* lblTotDirsHdg;
    QLabel* LabelTotDirs;
    QLabel* lblFilesFoundHdg;
    QLabel* LabelFilesFound;
    Varnolt::FileIterator FileIterator1;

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
    const FileType& SelectedEntry() const;

    void FileIterator1ProcessDir(const std::string& DirName);
    void FileIterator1FoundFile(const std::string& FileName, const Varnolt::SearchRecord& SR);
    // The counters show what the walk counted whenever the window is
    // brought up to date; setting a label per found file would cost more
    // than finding the file.
    void ShowCounters();
    void cancelSearch();

    // The window while Delete All runs: everything that could act on the
    // list disabled, the busy cursor; all back as it was when it goes.
    class BusyWindow {
    public:
        explicit BusyWindow(MainWindow& Window);
        ~BusyWindow();
        BusyWindow(const BusyWindow&) = delete;
        BusyWindow& operator=(const BusyWindow&) = delete;

    private:
        MainWindow& W;
        QCursor m_savedCursor;
    };
    void EnableSearchInputs(bool On);

    std::vector<std::unique_ptr<FileType>> m_fileMasks;
    // Brings found entries into the list whenever the walk lets input in.
    std::unique_ptr<Varnolt::ThrottledPump> m_pump;
    // What the print dialog reads: this window's facts and its result list.
    std::unique_ptr<Varnolt::IPrintFacts> m_printFacts;
    std::unique_ptr<Varnolt::ILineList> m_printLines;
    QString m_iniFileName;
    QByteArray m_startDir;
    // The start directory the list was built in, as it was then: Delete All
    // acts only inside that very directory.
    std::optional<Varnolt::DirIdentity> m_listRoot;
    bool m_searchSubdirs = false;
    bool m_searching = false;
    bool m_deleting = false;
    // Closing the window asks a running Delete All to stop.
    bool m_stopRun = false;
    std::int32_t m_totalDirs = 0;
    std::int32_t m_filesFound = 0;
    bool m_showHints = true;
};

// The main window of the run, set when it is created.
extern QPointer<MainWindow> frmVarnolt;

// Where the settings of the executable ExePath live: beside it, named after
// its file name cut before the first "." plus ".INI"; in the user's
// configuration directory when that directory cannot be written.
QString IniFileNameFor(const QString& ExePath);

} // namespace Varnolt
