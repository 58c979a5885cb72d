/*
 * Builds and runs the main search window: it lays out the volume, directory and file selectors,
 * the build options and the result list at fixed pixel positions, and wires buttons, menu items
 * and keys to handlers that run behind platform::RunGuarded. Construction runs CreateControls,
 * CreateMenu and FormCreate in that order, because FormCreate sets texts, picks a start directory
 * and reads settings into controls and actions that must already exist. Settings live in an INI
 * file beside the executable or in the user's config folder and are written back when the window
 * is destroyed. During a search the file walker reports found files and entered directories
 * through callbacks, and a throttled pump shows the counters and new entries while the walk goes
 * on.
 */
#include "app/mainwindow.h"

#include "app/aboutreg.h"
#include "app/dirwidgets.h"
#include "app/look.h"
#include "app/resultlist.h"
#include "platform/checked.h"
#include "platform/filesystem.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "platform/messagepump.h"
#include "platform/profile.h"
#include "platform/volumes.h"
#include "platform/widgets.h"
#include "printing/prntdlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>

namespace app {

// Global pointer to the main window, set by the constructor; being a QPointer, it reads as null
// once the window is destroyed.
QPointer<TfrmVarnolt> frmVarnolt;

namespace {

// A command as a button or menu item runs it: errors end at the guard.
auto Guarded(TfrmVarnolt* Window, void (TfrmVarnolt::*Handler)()) {
    // Window and Handler are captured by value, so the returned callable can be kept by a
    // connection after this function returns.
    return [Window, Handler] { platform::RunGuarded([&] { (Window->*Handler)(); }); };
}

// Section names of the settings file; key names are passed as plain strings where they are read or
// written.
const QByteArray kFileMask = "FileMask";
const QByteArray kOptions = "Options";
const QByteArray kStartLocation = "StartLocation";

// A settings value as a message shows it: control characters, which would
// be invisible or cut the text short, appear as \xHH escapes.
QString VisibleValue(const QByteArray& Value) {
    QString out;
    qsizetype from = 0;
    // Each byte the profile check rejects ends a run of accepted bytes, which is decoded as a
    // whole so multi-byte UTF-8 stays together, then the byte itself is written as an escape:
    // "ab\tc" gives "ab", "\x09", then "c".
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        if (platform::IsValidProfileValue(QByteArray(1, c)))
            continue;
        out += DisplayName(Value.mid(from, i - from));
        out += QString::asprintf("\\x%02X", static_cast<unsigned char>(c));
        from = i + 1;
    }
    return out + DisplayName(Value.mid(from));
}

} // namespace

QString IniFileNameFor(const QString& ExePath) {
    const QFileInfo exe(ExePath);
    QString name = exe.fileName();
    // Cut at the first dot, not the last: "varnolt.bin.x" gives "varnolt", so the file beside it
    // is "varnolt.INI".
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString beside = exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".INI");
    // A file that is there is the settings file even when it cannot be
    // written: it may have been made read-only on purpose, and its values
    // must not give way to a fresh file elsewhere.
    if (QFileInfo::exists(beside) || QFileInfo(exe.absolutePath()).isWritable())
        return beside;
    // Otherwise the per-user config folder is used, created first so the file can be written
    // there; this name is fixed rather than taken from the executable.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + QStringLiteral("/varnolt.INI");
}

// No maximize hint is passed, so the window gets no maximize button; with setFixedSize in
// CreateMenu its size cannot change.
TfrmVarnolt::TfrmVarnolt(const QString& IniFileName, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    // Set first, so the global names this window throughout construction.
    frmVarnolt = this;
    setObjectName(QStringLiteral("frmVarnolt"));
    FIniFileName = IniFileName;
    // The order matters: FormCreate and UpdateListState use controls from CreateControls and the
    // menu actions from CreateMenu, such as FileRemove and mnuHints.
    CreateControls();
    CreateMenu();
    FormCreate();
}

TfrmVarnolt::~TfrmVarnolt() {
    // The filter was installed on the whole application in CreateControls; it is removed before
    // the settings are written, so this window stops filtering other widgets' events first.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TfrmVarnolt::CreateControls() {
    setWindowTitle(QStringLiteral("Varnolt"));
    setWindowIcon(ProgramIcon());
    setFont(platform::ArialFont(13));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client area has a fixed classic size; every control below is placed in pixels inside it.
    client->setFixedSize(578, 344);
    setCentralWidget(client);

    Image1 = MakeIconLabel(client, "Image1", 12, 7);
    lblAppName = MakeAppNameLabel(client, 52, 7);
    lblVersion = MakeLabel(client, "lblVersion", 208, 7, 66, 16);
    lblCopyright = MakeLabel(client, "lblCopyright", 53, 22, 204, 15);
    lblCopyright->setFont(platform::ArialFont(12));

    grpSearchFrom = platform::Place<QGroupBox>(client, "grpSearchFrom", 5, 53, 271, 222);
    grpSearchFrom->setTitle(QStringLiteral("Search from:"));
    // Kept hidden: it only holds the shortened directory the list writes into it, which
    // DirectoryListBox1Change copies into the group title.
    lblDirInfo = MakeLabel(grpSearchFrom, "lblDirInfo", 84, -1, 109, 16);
    lblDirInfo->setVisible(false);
    DriveComboBox1 =
        platform::Place<TDriveComboBox>(grpSearchFrom, "DriveComboBox1", 7, 20, 124, 22);
    DirectoryListBox1 =
        platform::Place<TDirectoryListBox>(grpSearchFrom, "DirectoryListBox1", 7, 51, 124, 130);
    FileListBox1 = platform::Place<TFileListBox>(grpSearchFrom, "FileListBox1", 137, 19, 126, 162);
    FileMask1 = platform::Place<QComboBox>(grpSearchFrom, "FileMask1", 7, 187, 258, 24);
    FileMask1->setEditable(false);
    FileMask1->setMaxVisibleItems(8);
    // The selectors are linked before FormCreate sets the first directory, so that first
    // SetDirectory already reaches the drive combo, the file list and the label.
    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetDriveCombo(DriveComboBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    DirectoryListBox1->SetDirLabel(lblDirInfo);

    grpBuild = platform::Place<QGroupBox>(client, "grpBuild", 5, 275, 568, 63);
    chkIncludeSubdirs = platform::Place<QCheckBox>(grpBuild, "chkIncludeSubdirs", 10, 16, 107, 17);
    chkIncludeSubdirs->setText(QStringLiteral("Include &Subdirs"));
    chkIncludeSubdirs->setToolTip(QStringLiteral("Include any subdirs in the search"));
    chkIncludeSubdirs->setChecked(true);
    chkConfirm = platform::Place<QCheckBox>(grpBuild, "chkConfirm", 180, 16, 125, 17);
    chkConfirm->setText(QStringLiteral("Confirm on Delete"));
    chkConfirm->setToolTip(QStringLiteral("Get confirmation before deleting each file"));
    chkConfirm->setChecked(true);
    chkMatch = platform::Place<QCheckBox>(grpBuild, "chkMatch", 180, 37, 152, 17);
    chkMatch->setText(QStringLiteral("Match .DCU with .PAS"));
    chkMatch->setToolTip(
        QStringLiteral("Don't delete any DCU file that doesn't have a corresponding PAS file"));
    chkMatch->setChecked(true);
    // Hidden until UpdateMatchCheckBox finds a mask for which ShowsMatchCheckBox holds.
    chkMatch->setVisible(false);
    // The captions must fit the classic sizes: a tight gap after the box.
    for (QCheckBox* c : {chkIncludeSubdirs, chkConfirm, chkMatch})
        c->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
    btnDeleteFile = platform::Place<QPushButton>(grpBuild, "btnDeleteFile", 375, 21, 90, 28);
    btnDeleteFile->setText(QStringLiteral("&Delete All"));
    btnDeleteFile->setToolTip(QStringLiteral("Delete files in list from disk"));
    btnBuildList = platform::Place<QPushButton>(grpBuild, "btnBuildList", 470, 21, 89, 28);
    btnBuildList->setText(QStringLiteral("&Build List"));
    btnBuildList->setToolTip(QStringLiteral("Find files matching file mask"));
    btnBuildList->setFont(platform::ArialFont(13, true));

    grpResults = platform::Place<QGroupBox>(client, "grpResults", 282, 5, 290, 270);
    grpResults->setTitle(QStringLiteral("Results"));
    BtnRemove = platform::Place<QPushButton>(grpResults, "BtnRemove", 6, 15, 108, 21);
    BtnRemove->setText(QStringLiteral("&Remove From List"));
    BtnRemove->setToolTip(QStringLiteral("Take selected file out of list"));
    BtnRemove->setFont(platform::ArialFont(11));
    BtnPrint = platform::Place<QPushButton>(grpResults, "BtnPrint", 206, 15, 75, 21);
    BtnPrint->setText(QStringLiteral("&Print List..."));
    BtnPrint->setToolTip(QStringLiteral("Print list or selected file"));
    BtnPrint->setFont(platform::ArialFont(11));
    ListBox1 = platform::Place<TResultListBox>(grpResults, "ListBox1", 7, 37, 276, 211);
    ListBox1->setToolTip(
        QStringLiteral("Files found; select entries to take them out of the list"));
    ListBox1->setFont(platform::ArialFont(13));
    lblTotDirsHdg = MakeLabel(grpResults, "lblTotDirsHdg", 6, 249, 56, 15, "Total Dirs:");
    lblTotDirsHdg->setFont(platform::ArialFont(12));
    lblTotDirsHdg->setToolTip(QStringLiteral("Number of directories searched"));
    LabelTotDirs = MakeLabel(grpResults, "LabelTotDirs", 75, 248, 31, 16, "0");
    LabelTotDirs->setToolTip(QStringLiteral("Number of directories searched"));

    lblFilesFoundHdg = MakeLabel(grpResults, "lblFilesFoundHdg", 148, 249, 68, 15, "Files Found:");
    lblFilesFoundHdg->setFont(platform::ArialFont(12));
    lblFilesFoundHdg->setToolTip(QStringLiteral("Number of files that match file mask"));
    LabelFilesFound = MakeLabel(grpResults, "LabelFilesFound", 231, 248, 31, 16, "0");
    LabelFilesFound->setToolTip(QStringLiteral("Number of files that match file mask"));

    // Tab order: the three groups in turn, each control in its group's order.
    QWidget* order[] = {DriveComboBox1,    DirectoryListBox1, FileListBox1, FileMask1,
                        chkIncludeSubdirs, chkConfirm,        chkMatch,     btnDeleteFile,
                        btnBuildList,      BtnRemove,         BtnPrint,     ListBox1};
    // Each neighbouring pair is chained, so i stops one short of the end: twelve widgets give
    // eleven setTabOrder calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Starting state of the walker: no file or directory list, no pending cancel, no recursion
    // into subdirectories.
    FileIterator1.SetUseFileList(false);
    FileIterator1.SetUseDirList(false);
    FileIterator1.SetCancelSearch(false);
    FileIterator1.SetIterateSubDirs(false);
    // Each file the walker matches and each directory it enters is passed on to the window's own
    // handlers.
    FileIterator1.SetOnFoundFile([this](const std::string& f, const walker::TSearchRec& sr) {
        FileIterator1FoundFile(f, sr);
    });
    FileIterator1.SetOnProcessDir([this](const std::string& d) { FileIterator1ProcessDir(d); });
    // Entries appear while the search runs; the view stays at the top.
    FPump = std::make_unique<platform::TThrottledPump>([this] {
        ShowCounters();
        ListBox1->Model().Flush();
        ListBox1->scrollToTop();
    });
    FileIterator1.SetMessagePump(*FPump);

    connect(btnBuildList, &QPushButton::clicked, this,
            Guarded(this, &TfrmVarnolt::btnBuildListClick));
    // Cancel stops a search as soon as it is pressed (mouse or Space).
    connect(btnBuildList, &QPushButton::pressed, this, [this] { CancelSearch(); });
    connect(btnDeleteFile, &QPushButton::clicked, this,
            Guarded(this, &TfrmVarnolt::btnDeleteFileClick));
    connect(BtnRemove, &QPushButton::clicked, this, Guarded(this, &TfrmVarnolt::BtnRemoveClick));
    // Delete in the result list takes the selected entries out of it.
    auto* removeKey = new QShortcut(QKeySequence::Delete, ListBox1, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    connect(removeKey, &QShortcut::activated, this, Guarded(this, &TfrmVarnolt::BtnRemoveClick));
    connect(BtnPrint, &QPushButton::clicked, this, Guarded(this, &TfrmVarnolt::FilePrint1Click));
    // activated fires only on a user's choice, not on setCurrentIndex, so ReadSettings calls
    // UpdateMatchCheckBox and ApplyFileMask itself.
    connect(FileMask1, qOverload<int>(&QComboBox::activated), this,
            Guarded(this, &TfrmVarnolt::FileMask1Change));

    // An application-wide filter sees the Cancel mnemonic and the tooltip events of every widget;
    // eventFilter handles both.
    qApp->installEventFilter(this);
}

void TfrmVarnolt::CreateMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    F1 = bar->addMenu(QStringLiteral("&File"));
    F1->setObjectName(QStringLiteral("F1"));
    // Names an action and hands it back, so each menu line below both adds and names its action.
    auto named = [](QAction* a, const char* Name) {
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    mnuBuildList = named(F1->addAction(QStringLiteral("&Build List")), "mnuBuildList");
    FileDelete = named(F1->addAction(QStringLiteral("&Delete All")), "FileDelete");
    RemoveSeparator = named(F1->addSeparator(), "RemoveSeparator");
    FileRemove = named(F1->addAction(QStringLiteral("&Remove From List")), "FileRemove");
    PrintSeparator = named(F1->addSeparator(), "PrintSeparator");
    FilePrint1 = named(F1->addAction(QStringLiteral("&Print List...")), "FilePrint1");
    N2 = named(F1->addSeparator(), "N2");
    FileExit = named(F1->addAction(QStringLiteral("E&xit")), "FileExit");
    FileExit->setStatusTip(QStringLiteral("Quit Quimbrel"));
    H1 = bar->addMenu(QStringLiteral("&Help"));
    H1->setObjectName(QStringLiteral("H1"));
    mnuHints = named(H1->addAction(QStringLiteral("Show &Hints")), "mnuHints");
    // Checkable so the mark can show the hint setting; SetShowHints keeps it in step with
    // FShowHints.
    mnuHints->setCheckable(true);
    N1 = named(H1->addSeparator(), "N1");
    HelpAbout = named(H1->addAction(QStringLiteral("&About")), "HelpAbout");
    HelpAbout->setStatusTip(QStringLiteral("Show info about this utility"));

    connect(mnuBuildList, &QAction::triggered, this,
            Guarded(this, &TfrmVarnolt::btnBuildListClick));
    connect(FileDelete, &QAction::triggered, this, Guarded(this, &TfrmVarnolt::btnDeleteFileClick));
    connect(FileRemove, &QAction::triggered, this, Guarded(this, &TfrmVarnolt::BtnRemoveClick));
    connect(FilePrint1, &QAction::triggered, this, Guarded(this, &TfrmVarnolt::FilePrint1Click));
    connect(FileExit, &QAction::triggered, this, Guarded(this, &TfrmVarnolt::FileExitClick));
    connect(mnuHints, &QAction::triggered, this, Guarded(this, &TfrmVarnolt::mnuHintsClick));
    connect(HelpAbout, &QAction::triggered, this, Guarded(this, &TfrmVarnolt::HelpAboutClick));

    // Fixed at the client size plus the menu bar's height, measured after the menus exist so the
    // bar's size hint includes them.
    setFixedSize(578, 344 + bar->sizeHint().height());
}

void TfrmVarnolt::FormCreate() {
    // The search state is reset before the start directory and the settings are applied.
    FSearching = false;
    FStartDir.clear();
    FSearchSubdirs = false;
    // Message boxes use text-only buttons (platform::MessageBoxes does so).
    lblAppName->setText(GetAppName());
    lblVersion->setText(GetVersionText());
    lblCopyright->setText(GetCopyright());
    ListBox1->Model().Clear();
    // The list starts disabled; UpdateListState(true) adds the placeholder and hides the remove,
    // print and delete commands while there are no entries.
    ListBox1->setEnabled(false);
    UpdateListState(true);

    // The directory the program started in, unless the settings say otherwise.
    platform::RunGuarded([&] {
        DirectoryListBox1->SetDirectory(QByteArray::fromStdString(platform::GetCurrentDir()));
    });
    // Directory() stays empty when the current directory could not be entered, so the home
    // directory is tried next.
    if (DirectoryListBox1->Directory().isEmpty())
        platform::RunGuarded(
            [&] { DirectoryListBox1->SetDirectory(QFile::encodeName(QDir::homePath())); });
    // Connected after the start directory is chosen, so that first change leaves the title as set;
    // a directory restored from the settings below does update it.
    connect(DirectoryListBox1, &TDirectoryListBox::Changed, this,
            [this] { platform::RunGuarded([&] { DirectoryListBox1Change(); }); });

    // An empty name from the caller means the default place that IniFileNameFor chooses.
    if (FIniFileName.isEmpty())
        FIniFileName = IniFileNameFor(QCoreApplication::applicationFilePath());
    ReadSettings();
    ListBox1->SetScrollWidth(2 * ListBox1->width());

    platform::CenterOnScreen(*this);
}

void TfrmVarnolt::ReadSettings() {
    const platform::TIniFile ini(FIniFileName);
    // The masks must be in the combo before the saved index is checked against its count.
    FillFileMasks();
    int index = 0;
    // A value outside 16 bits is reported and replaced by the default; the
    // keys after it are read as usual.
    platform::RunGuarded([&] { index = ini.ReadInteger16(kFileMask, "Index", 0); });
    // An index outside the list, such as 12 with ten masks or any negative one, falls back to the
    // first mask.
    if (index < 0 || index >= FileMask1->count())
        index = 0;
    FileMask1->setCurrentIndex(index);
    // Called here because setCurrentIndex does not emit activated, so FileMask1Change does not
    // run.
    UpdateMatchCheckBox();
    ApplyFileMask();
    chkIncludeSubdirs->setChecked(ini.ReadBool(kOptions, "SearchSubdirs", true));
    chkConfirm->setChecked(ini.ReadBool(kOptions, "ConfirmOnDelete", true));
    chkMatch->setChecked(ini.ReadBool(kOptions, "MatchDCU", true));
    SetShowHints(ini.ReadBool(kOptions, "ShowHints", true));
    // An empty value leaves the start directory that FormCreate chose.
    const QByteArray dir = ini.ReadString(kStartLocation, "Directory", QByteArray());
    if (!dir.isEmpty())
        RestoreStartDir(dir);
}

void TfrmVarnolt::RestoreStartDir(const QByteArray& Dir) {
    // A value with a control character names no directory the user could
    // have meant (a NUL would even make the system read a shorter path), so
    // it is not tried at all.
    if (platform::IsValidProfileValue(Dir)) {
        try {
            const QByteArray volume = platform::VolumeOf(Dir, DriveComboBox1->Volumes());
            // The volume is switched only when Dir lies on another volume; that moves the list
            // first, then Dir itself is entered.
            if (volume != DriveComboBox1->Drive())
                DriveComboBox1->SetDrive(volume);
            DirectoryListBox1->SetDirectory(Dir);
            return;
        } catch (const std::exception&) {
        }
    }
    // Reached for a value with a control character and for any std::exception from finding the
    // volume or entering the directory; the value is shown with its control characters escaped.
    platform::MessageBoxes().MessageDlg(
        QStringLiteral("Couldn't change to directory: ") + VisibleValue(Dir),
        platform::TMsgDlgType::Error, platform::mbOK, platform::mbOK, platform::TModalResult::OK);
}

void TfrmVarnolt::FormDestroy() {
    // Guarded, so a failure to write the settings ends at the guard instead of leaving the
    // destructor.
    platform::RunGuarded([&] { WriteSettings(); });
}

void TfrmVarnolt::WriteSettings() {
    platform::TIniFile ini(FIniFileName);
    // Each value is taken from its control as it stands, so the next ReadSettings restores what
    // the user last had.
    ini.WriteInteger(kFileMask, "Index", FileMask1->currentIndex());
    ini.WriteBool(kOptions, "SearchSubdirs", chkIncludeSubdirs->isChecked());
    ini.WriteBool(kOptions, "ConfirmOnDelete", chkConfirm->isChecked());
    ini.WriteBool(kOptions, "MatchDCU", chkMatch->isChecked());
    ini.WriteBool(kOptions, "ShowHints", FShowHints);
    QByteArray dir = DirectoryListBox1->Directory();
    // A directory whose name holds a control character cannot be stored;
    // it is not kept, and the next run starts where it is started.
    if (!platform::IsValidProfileValue(dir))
        dir.clear();
    ini.WriteString(kStartLocation, "Directory", dir);
}

void TfrmVarnolt::FillFileMasks() {
    // Each catalogue entry is copied into an owned object and its description added, so combo
    // index i matches FFileMasks[i].
    for (const TFileMaskTextObject& e : FileTypeCatalogue()) {
        FFileMasks.push_back(std::make_unique<TFileMaskTextObject>(e));
        FileMask1->addItem(e.Description);
    }
}

const TFileMaskTextObject& TfrmVarnolt::SelectedEntry() const {
    // The current index goes through CheckedCast to unsigned, and at() throws std::out_of_range
    // for an index past the end of the list.
    return *FFileMasks.at(
        static_cast<size_t>(platform::CheckedCast<unsigned>(FileMask1->currentIndex())));
}

void TfrmVarnolt::ApplyFileMask() {
    FileListBox1->SetMask(SelectedEntry().MaskList);
    // One flag decides whether Build is allowed and whether it is the default button, which
    // keyPressEvent checks for Enter.
    const bool allowed = BuildListAllowed(FileListBox1->Mask());
    btnBuildList->setEnabled(allowed);
    mnuBuildList->setEnabled(allowed);
    btnBuildList->setDefault(allowed);
}

void TfrmVarnolt::UpdateMatchCheckBox() {
    chkMatch->setVisible(ShowsMatchCheckBox(FileMask1->currentText()));
}

void TfrmVarnolt::FileMask1Change() {
    ApplyFileMask();
    UpdateMatchCheckBox();
}

void TfrmVarnolt::DirectoryListBox1Change() {
    // Reads the label the directory list fills, so this relies on the label being written before
    // Changed is emitted.
    grpSearchFrom->setTitle(QStringLiteral("Search from: ") + lblDirInfo->text());
}

void TfrmVarnolt::UpdateListState(bool AddPlaceholder) {
    // With entries, the placeholder goes and the first entry is selected if none was; with none,
    // the list is disabled and the placeholder added only when AddPlaceholder is set. The remove,
    // print and delete buttons and menu items are shown only while there are entries.
    bool enabled;
    if (ListBox1->Count() > 0) {
        ListBox1->Model().SetPlaceholder(false);
        ListBox1->setEnabled(true);
        if (ListBox1->ItemIndex() < 0)
            ListBox1->SetItemIndex(0);
        ListBox1->setBackgroundRole(QPalette::Base);
        enabled = true;
    } else {
        if (AddPlaceholder)
            ListBox1->Model().SetPlaceholder(true);
        ListBox1->setEnabled(false);
        enabled = false;
    }
    for (QWidget* w : {static_cast<QWidget*>(BtnRemove), static_cast<QWidget*>(BtnPrint),
                       static_cast<QWidget*>(btnDeleteFile)})
        w->setVisible(enabled);
    for (QAction* a : {RemoveSeparator, FileRemove, FileDelete, PrintSeparator, FilePrint1})
        a->setVisible(enabled);
}

void TfrmVarnolt::SetShowHints(bool On) {
    FShowHints = On;
    mnuHints->setChecked(On);
}

void TfrmVarnolt::mnuHintsClick() {
    // By the time this runs Qt has already toggled the check mark; SetShowHints flips FShowHints
    // and sets the mark again, so the two always agree.
    SetShowHints(!FShowHints);
}

bool TfrmVarnolt::eventFilter(QObject* Watched, QEvent* Event) {
    // The mnemonic of Cancel stops the search at once. The button's own
    // handling would click a tenth of a second later, when the search may
    // be over and the click would start a new one.
    if (Watched == btnBuildList && Event->type() == QEvent::Shortcut && FSearching) {
        CancelSearch();
        return true;
    }
    // With hints off, tooltip events of every widget in this window are swallowed; other windows,
    // such as dialogs, still show theirs.
    if (Event->type() == QEvent::ToolTip && !FShowHints) {
        auto* w = qobject_cast<QWidget*>(Watched);
        if (w && w->window() == this)
            return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TfrmVarnolt::keyPressEvent(QKeyEvent* Event) {
    // Escape and Enter stop a running search, as the Cancel button does.
    if (FSearching && (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Return ||
                       Event->key() == Qt::Key_Enter)) {
        CancelSearch();
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Event->accept();
        QWidget* focus = focusWidget();
        // A push button with the focus is pressed, as everywhere on this
        // desktop: Enter on Delete All must never rebuild the list instead.
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
            // A disabled or hidden button with the focus swallows Enter instead of passing it to
            // the default button.
            if (button->isEnabled() && button->isVisible())
                button->click();
            return;
        }
        // The list the user has reviewed is never thrown away by a key.
        if (focus && (focus == ListBox1 || ListBox1->isAncestorOf(focus)))
            return;
        // Elsewhere Enter presses the default button, as in a dialog.
        if (btnBuildList->isDefault() && btnBuildList->isEnabled() && btnBuildList->isVisible())
            btnBuildList->animateClick();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

void TfrmVarnolt::closeEvent(QCloseEvent* Event) {
    // During a search the walker is asked to stop, and during a deletion the stop flag is set;
    // either way the close is accepted at once.
    if (FSearching)
        FileIterator1.SetCancelSearch(true);
    if (FDeleting)
        FStopRun = true;
    Event->accept();
}

void TfrmVarnolt::FileExitClick() {
    close();
}

void TfrmVarnolt::HelpAboutClick() {
    // Shown modally with no parent; the global frmAboutReg points to the dialog.
    frmAboutReg = new TfrmAboutReg(nullptr);
    frmAboutReg->exec();
}

void TfrmVarnolt::Activate() {
    // Only the minimized bit is cleared, so a maximized or full-screen state stays; the window is
    // then shown, raised and asked for focus.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QString TfrmVarnolt::GetTotalDirs() const {
    return QString::number(FTotalDirs);
}
QString TfrmVarnolt::GetFilesFound() const {
    return QString::number(FFilesFound);
}
// Counts the entries now in the list, not the found-files counter that GetFilesFound reports.
QString TfrmVarnolt::GetFilesListed() const {
    return QString::number(ListBox1->Count());
}
QString TfrmVarnolt::GetAppName() {
    return QStringLiteral("Varnolt");
}
QString TfrmVarnolt::GetVersion() {
    return QStringLiteral("2.0");
}
QString TfrmVarnolt::GetVersionText() {
    return QStringLiteral("Version ") + GetVersion();
}
QString TfrmVarnolt::GetCopyright() {
    return QStringLiteral("Copyright \u00a9 2026 Varnolt authors");
}

} // namespace app
