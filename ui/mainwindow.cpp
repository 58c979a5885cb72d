#include "ui/mainwindow.h"

#include "core/checked.h"
#include "core/filesystem.h"
#include "core/messagepump.h"
#include "core/profile.h"
#include "core/volumes.h"
#include "platform/guard.h"
#include "platform/messageboxes.h"
#include "platform/widgets.h"
#include "ui/aboutdialog.h"
#include "ui/directorywidgets.h"
#include "ui/look.h"
#include "ui/printdialog.h"
#include "ui/resultlistview.h"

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

namespace Varnolt {

QPointer<MainWindow> frmVarnolt;

namespace {

// A command as a button or menu item runs it: errors end at the guard.
auto Guarded(MainWindow* Window, void (MainWindow::*Handler)()) {
    return [Window, Handler] { Varnolt::runGuarded([&] { (Window->*Handler)(); }); };
}

const QByteArray kFileMask = "FileMask";
const QByteArray kOptions = "Options";
const QByteArray kStartLocation = "StartLocation";

// A settings value as a message shows it: control characters, which would
// be invisible or cut the text short, appear as \xHH escapes.
QString VisibleValue(const QByteArray& Value) {
    QString out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        if (Varnolt::isValidProfileValue(QByteArray(1, c)))
            continue;
        out += displayName(Value.mid(from, i - from));
        out += QString::asprintf("\\x%02X", static_cast<unsigned char>(c));
        from = i + 1;
    }
    return out + displayName(Value.mid(from));
}

} // namespace

QString IniFileNameFor(const QString& ExePath) {
    const QFileInfo exe(ExePath);
    QString name = exe.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString beside = exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".INI");
    // A file that is there is the settings file even when it cannot be
    // written: it may have been made read-only on purpose, and its values
    // must not give way to a fresh file elsewhere.
    if (QFileInfo::exists(beside) || QFileInfo(exe.absolutePath()).isWritable())
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + QStringLiteral("/varnolt.INI");
}

MainWindow::MainWindow(const QString& IniFileName, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    frmVarnolt = this;
    setObjectName(QStringLiteral("frmVarnolt"));
    m_iniFileName = IniFileName;
    CreateControls();
    CreateMenu();
    FormCreate();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    FormDestroy();
}

void MainWindow::CreateControls() {
    setWindowTitle(QStringLiteral("Varnolt"));
    setWindowIcon(programIcon());
    setFont(Varnolt::arialFont(13));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(578, 344);
    setCentralWidget(client);

    Image1 = makeIconLabel(client, "Image1", 12, 7);
    lblAppName = makeAppNameLabel(client, 52, 7);
    lblVersion = makeLabel(client, "lblVersion", 208, 7, 66, 16);
    lblCopyright = makeLabel(client, "lblCopyright", 53, 22, 204, 15);
    lblCopyright->setFont(Varnolt::arialFont(12));

    grpSearchFrom = Varnolt::place<QGroupBox>(client, "grpSearchFrom", 5, 53, 271, 222);
    grpSearchFrom->setTitle(QStringLiteral("Search from:"));
    lblDirInfo = makeLabel(grpSearchFrom, "lblDirInfo", 84, -1, 109, 16);
    lblDirInfo->setVisible(false);
    DriveComboBox1 = Varnolt::place<DriveComboBox>(grpSearchFrom, "DriveComboBox1", 7, 20, 124, 22);
    DirectoryListBox1 =
        Varnolt::place<DirectoryListBox>(grpSearchFrom, "DirectoryListBox1", 7, 51, 124, 130);
    FileListBox1 = Varnolt::place<FileListBox>(grpSearchFrom, "FileListBox1", 137, 19, 126, 162);
    FileMask1 = Varnolt::place<QComboBox>(grpSearchFrom, "FileMask1", 7, 187, 258, 24);
    FileMask1->setEditable(false);
    FileMask1->setMaxVisibleItems(8);
    DriveComboBox1->setDirList(DirectoryListBox1);
    DirectoryListBox1->setDriveCombo(DriveComboBox1);
    DirectoryListBox1->setFileList(FileListBox1);
    DirectoryListBox1->setDirLabel(lblDirInfo);

    grpBuild = Varnolt::place<QGroupBox>(client, "grpBuild", 5, 275, 568, 63);
    chkIncludeSubdirs = Varnolt::place<QCheckBox>(grpBuild, "chkIncludeSubdirs", 10, 16, 107, 17);
    chkIncludeSubdirs->setText(QStringLiteral("Include &Subdirs"));
    chkIncludeSubdirs->setToolTip(QStringLiteral("Include any subdirs in the search"));
    chkIncludeSubdirs->setChecked(true);
    chkConfirm = Varnolt::place<QCheckBox>(grpBuild, "chkConfirm", 180, 16, 125, 17);
    chkConfirm->setText(QStringLiteral("Confirm on Delete"));
    chkConfirm->setToolTip(QStringLiteral("Get confirmation before deleting each file"));
    chkConfirm->setChecked(true);
    chkMatch = Varnolt::place<QCheckBox>(grpBuild, "chkMatch", 180, 37, 152, 17);
    chkMatch->setText(QStringLiteral("Match .DCU with .PAS"));
    chkMatch->setToolTip(
        QStringLiteral("Don't delete any DCU file that doesn't have a corresponding PAS file"));
    chkMatch->setChecked(true);
    chkMatch->setVisible(false);
    // The captions must fit the classic sizes: a tight gap after the box.
    for (QCheckBox* c : {chkIncludeSubdirs, chkConfirm, chkMatch})
        c->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
    btnDeleteFile = Varnolt::place<QPushButton>(grpBuild, "btnDeleteFile", 375, 21, 90, 28);
    btnDeleteFile->setText(QStringLiteral("&Delete All"));
    btnDeleteFile->setToolTip(QStringLiteral("Delete files in list from disk"));
    btnBuildList = Varnolt::place<QPushButton>(grpBuild, "btnBuildList", 470, 21, 89, 28);
    btnBuildList->setText(QStringLiteral("&Build List"));
    btnBuildList->setToolTip(QStringLiteral("Find files matching file mask"));
    btnBuildList->setFont(Varnolt::arialFont(13, true));

    grpResults = Varnolt::place<QGroupBox>(client, "grpResults", 282, 5, 290, 270);
    grpResults->setTitle(QStringLiteral("Results"));
    BtnRemove = Varnolt::place<QPushButton>(grpResults, "BtnRemove", 6, 15, 108, 21);
    BtnRemove->setText(QStringLiteral("&Remove From List"));
    BtnRemove->setToolTip(QStringLiteral("Take selected file out of list"));
    BtnRemove->setFont(Varnolt::arialFont(11));
    BtnPrint = Varnolt::place<QPushButton>(grpResults, "BtnPrint", 206, 15, 75, 21);
    BtnPrint->setText(QStringLiteral("&Print List..."));
    BtnPrint->setToolTip(QStringLiteral("Print list or selected file"));
    BtnPrint->setFont(Varnolt::arialFont(11));
    ListBox1 = Varnolt::place<ResultListView>(grpResults, "ListBox1", 7, 37, 276, 211);
    ListBox1->setToolTip(
        QStringLiteral("Files found; select entries to take them out of the list"));
    ListBox1->setFont(Varnolt::arialFont(13));
    lblTotDirsHdg = makeLabel(grpResults, "lblTotDirsHdg", 6, 249, 56, 15, "Total Dirs:");
    lblTotDirsHdg->setFont(Varnolt::arialFont(12));
    lblTotDirsHdg->setToolTip(QStringLiteral("Number of directories searched"));
    LabelTotDirs = makeLabel(grpResults, "LabelTotDirs", 75, 248, 31, 16, "0");
    LabelTotDirs->setToolTip(QStringLiteral("Number of directories searched"));

    lblFilesFoundHdg = makeLabel(grpResults, "lblFilesFoundHdg", 148, 249, 68, 15, "Files Found:");
    lblFilesFoundHdg->setFont(Varnolt::arialFont(12));
    lblFilesFoundHdg->setToolTip(QStringLiteral("Number of files that match file mask"));
    LabelFilesFound = makeLabel(grpResults, "LabelFilesFound", 231, 248, 31, 16, "0");
    LabelFilesFound->setToolTip(QStringLiteral("Number of files that match file mask"));

    // Tab order: the three groups in turn, each control in its group's order.
    QWidget* order[] = {DriveComboBox1,    DirectoryListBox1, FileListBox1, FileMask1,
                        chkIncludeSubdirs, chkConfirm,        chkMatch,     btnDeleteFile,
                        btnBuildList,      BtnRemove,         BtnPrint,     ListBox1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    FileIterator1.setUseFileList(false);
    FileIterator1.setUseDirList(false);
    FileIterator1.setCancelSearch(false);
    FileIterator1.setIterateSubDirs(false);
    FileIterator1.setOnFoundFile([this](const std::string& f, const Varnolt::SearchRecord& sr) {
        FileIterator1FoundFile(f, sr);
    });
    FileIterator1.setOnProcessDir([this](const std::string& d) { FileIterator1ProcessDir(d); });
    // Entries appear while the search runs; the view stays at the top.
    m_pump = std::make_unique<Varnolt::ThrottledPump>([this] {
        ShowCounters();
        ListBox1->results().flush();
        ListBox1->scrollToTop();
    });
    FileIterator1.setMessagePump(*m_pump);

    connect(btnBuildList, &QPushButton::clicked, this,
            Guarded(this, &MainWindow::btnBuildListClick));
    // Cancel stops a search as soon as it is pressed (mouse or Space).
    connect(btnBuildList, &QPushButton::pressed, this, [this] { cancelSearch(); });
    connect(btnDeleteFile, &QPushButton::clicked, this,
            Guarded(this, &MainWindow::btnDeleteFileClick));
    connect(BtnRemove, &QPushButton::clicked, this, Guarded(this, &MainWindow::BtnRemoveClick));
    // Delete in the result list takes the selected entries out of it.
    auto* removeKey = new QShortcut(QKeySequence::Delete, ListBox1, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    connect(removeKey, &QShortcut::activated, this, Guarded(this, &MainWindow::BtnRemoveClick));
    connect(BtnPrint, &QPushButton::clicked, this, Guarded(this, &MainWindow::FilePrint1Click));
    connect(FileMask1, qOverload<int>(&QComboBox::activated), this,
            Guarded(this, &MainWindow::FileMask1Change));

    qApp->installEventFilter(this);
}

void MainWindow::CreateMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    F1 = bar->addMenu(QStringLiteral("&File"));
    F1->setObjectName(QStringLiteral("F1"));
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
    mnuHints->setCheckable(true);
    N1 = named(H1->addSeparator(), "N1");
    HelpAbout = named(H1->addAction(QStringLiteral("&About")), "HelpAbout");
    HelpAbout->setStatusTip(QStringLiteral("Show info about this utility"));

    connect(mnuBuildList, &QAction::triggered, this, Guarded(this, &MainWindow::btnBuildListClick));
    connect(FileDelete, &QAction::triggered, this, Guarded(this, &MainWindow::btnDeleteFileClick));
    connect(FileRemove, &QAction::triggered, this, Guarded(this, &MainWindow::BtnRemoveClick));
    connect(FilePrint1, &QAction::triggered, this, Guarded(this, &MainWindow::FilePrint1Click));
    connect(FileExit, &QAction::triggered, this, Guarded(this, &MainWindow::FileExitClick));
    connect(mnuHints, &QAction::triggered, this, Guarded(this, &MainWindow::mnuHintsClick));
    connect(HelpAbout, &QAction::triggered, this, Guarded(this, &MainWindow::HelpAboutClick));

    setFixedSize(578, 344 + bar->sizeHint().height());
}

void MainWindow::FormCreate() {
    m_searching = false;
    m_startDir.clear();
    m_searchSubdirs = false;
    // Message boxes use text-only buttons (Varnolt::MessageBoxes does so).
    lblAppName->setText(GetAppName());
    lblVersion->setText(GetVersionText());
    lblCopyright->setText(GetCopyright());
    ListBox1->results().clear();
    ListBox1->setEnabled(false);
    UpdateListState(true);

    // The directory the program started in, unless the settings say otherwise.
    Varnolt::runGuarded([&] {
        DirectoryListBox1->setDirectory(QByteArray::fromStdString(Varnolt::currentDirectory()));
    });
    if (DirectoryListBox1->directory().isEmpty())
        Varnolt::runGuarded(
            [&] { DirectoryListBox1->setDirectory(QFile::encodeName(QDir::homePath())); });
    connect(DirectoryListBox1, &DirectoryListBox::directoryChanged, this,
            [this] { Varnolt::runGuarded([&] { DirectoryListBox1Change(); }); });

    if (m_iniFileName.isEmpty())
        m_iniFileName = IniFileNameFor(QCoreApplication::applicationFilePath());
    ReadSettings();
    ListBox1->setScrollWidth(2 * ListBox1->width());

    Varnolt::centerOnScreen(*this);
}

void MainWindow::ReadSettings() {
    const Varnolt::IniFile ini(m_iniFileName);
    FillFileMasks();
    int index = 0;
    // A value outside 16 bits is reported and replaced by the default; the
    // keys after it are read as usual.
    Varnolt::runGuarded([&] { index = ini.readInteger16(kFileMask, "Index", 0); });
    if (index < 0 || index >= FileMask1->count())
        index = 0;
    FileMask1->setCurrentIndex(index);
    UpdateMatchCheckBox();
    ApplyFileMask();
    chkIncludeSubdirs->setChecked(ini.readBool(kOptions, "SearchSubdirs", true));
    chkConfirm->setChecked(ini.readBool(kOptions, "ConfirmOnDelete", true));
    chkMatch->setChecked(ini.readBool(kOptions, "MatchDCU", true));
    SetShowHints(ini.readBool(kOptions, "ShowHints", true));
    const QByteArray dir = ini.readString(kStartLocation, "Directory", QByteArray());
    if (!dir.isEmpty())
        RestoreStartDir(dir);
}

void MainWindow::RestoreStartDir(const QByteArray& Dir) {
    // A value with a control character names no directory the user could
    // have meant (a NUL would even make the system read a shorter path), so
    // it is not tried at all.
    if (Varnolt::isValidProfileValue(Dir)) {
        try {
            const QByteArray volume = Varnolt::volumeOf(Dir, DriveComboBox1->volumes());
            if (volume != DriveComboBox1->drive())
                DriveComboBox1->setDrive(volume);
            DirectoryListBox1->setDirectory(Dir);
            return;
        } catch (const std::exception&) {
        }
    }
    Varnolt::messageBoxes().ask(
        QStringLiteral("Couldn't change to directory: ") + VisibleValue(Dir),
        Varnolt::DialogType::Error, Varnolt::mbOK, Varnolt::mbOK, Varnolt::ModalResult::OK);
}

void MainWindow::FormDestroy() {
    Varnolt::runGuarded([&] { WriteSettings(); });
}

void MainWindow::WriteSettings() {
    Varnolt::IniFile ini(m_iniFileName);
    ini.writeInteger(kFileMask, "Index", FileMask1->currentIndex());
    ini.writeBool(kOptions, "SearchSubdirs", chkIncludeSubdirs->isChecked());
    ini.writeBool(kOptions, "ConfirmOnDelete", chkConfirm->isChecked());
    ini.writeBool(kOptions, "MatchDCU", chkMatch->isChecked());
    ini.writeBool(kOptions, "ShowHints", m_showHints);
    QByteArray dir = DirectoryListBox1->directory();
    // A directory whose name holds a control character cannot be stored;
    // it is not kept, and the next run starts where it is started.
    if (!Varnolt::isValidProfileValue(dir))
        dir.clear();
    ini.writeString(kStartLocation, "Directory", dir);
}

void MainWindow::FillFileMasks() {
    for (const FileType& e : fileTypeCatalogue()) {
        m_fileMasks.push_back(std::make_unique<FileType>(e));
        FileMask1->addItem(e.description);
    }
}

const FileType& MainWindow::SelectedEntry() const {
    return *m_fileMasks.at(
        static_cast<size_t>(Varnolt::checkedCast<unsigned>(FileMask1->currentIndex())));
}

void MainWindow::ApplyFileMask() {
    FileListBox1->setMask(SelectedEntry().masks);
    const bool allowed = buildListAllowed(FileListBox1->mask());
    btnBuildList->setEnabled(allowed);
    mnuBuildList->setEnabled(allowed);
    btnBuildList->setDefault(allowed);
}

void MainWindow::UpdateMatchCheckBox() {
    chkMatch->setVisible(showsMatchOption(FileMask1->currentText()));
}

void MainWindow::FileMask1Change() {
    ApplyFileMask();
    UpdateMatchCheckBox();
}

void MainWindow::DirectoryListBox1Change() {
    grpSearchFrom->setTitle(QStringLiteral("Search from: ") + lblDirInfo->text());
}

void MainWindow::UpdateListState(bool AddPlaceholder) {
    bool enabled;
    if (ListBox1->count() > 0) {
        ListBox1->results().setPlaceholder(false);
        ListBox1->setEnabled(true);
        if (ListBox1->currentRow() < 0)
            ListBox1->setCurrentRow(0);
        ListBox1->setBackgroundRole(QPalette::Base);
        enabled = true;
    } else {
        if (AddPlaceholder)
            ListBox1->results().setPlaceholder(true);
        ListBox1->setEnabled(false);
        enabled = false;
    }
    for (QWidget* w : {static_cast<QWidget*>(BtnRemove), static_cast<QWidget*>(BtnPrint),
                       static_cast<QWidget*>(btnDeleteFile)})
        w->setVisible(enabled);
    for (QAction* a : {RemoveSeparator, FileRemove, FileDelete, PrintSeparator, FilePrint1})
        a->setVisible(enabled);
}

void MainWindow::SetShowHints(bool On) {
    m_showHints = On;
    mnuHints->setChecked(On);
}

void MainWindow::mnuHintsClick() {
    SetShowHints(!m_showHints);
}

bool MainWindow::eventFilter(QObject* Watched, QEvent* Event) {
    // The mnemonic of Cancel stops the search at once. The button's own
    // handling would click a tenth of a second later, when the search may
    // be over and the click would start a new one.
    if (Watched == btnBuildList && Event->type() == QEvent::Shortcut && m_searching) {
        cancelSearch();
        return true;
    }
    if (Event->type() == QEvent::ToolTip && !m_showHints) {
        auto* w = qobject_cast<QWidget*>(Watched);
        if (w && w->window() == this)
            return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void MainWindow::keyPressEvent(QKeyEvent* Event) {
    // Escape and Enter stop a running search, as the Cancel button does.
    if (m_searching && (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Return ||
                        Event->key() == Qt::Key_Enter)) {
        cancelSearch();
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Event->accept();
        QWidget* focus = focusWidget();
        // A push button with the focus is pressed, as everywhere on this
        // desktop: Enter on Delete All must never rebuild the list instead.
        if (auto* button = qobject_cast<QPushButton*>(focus)) {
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

void MainWindow::closeEvent(QCloseEvent* Event) {
    if (m_searching)
        FileIterator1.setCancelSearch(true);
    if (m_deleting)
        m_stopRun = true;
    Event->accept();
}

void MainWindow::FileExitClick() {
    close();
}

void MainWindow::HelpAboutClick() {
    frmAboutReg = new AboutDialog(nullptr);
    frmAboutReg->exec();
}

void MainWindow::Activate() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QString MainWindow::GetTotalDirs() const {
    return QString::number(m_totalDirs);
}
QString MainWindow::GetFilesFound() const {
    return QString::number(m_filesFound);
}
QString MainWindow::GetFilesListed() const {
    return QString::number(ListBox1->count());
}
QString MainWindow::GetAppName() {
    return QStringLiteral("Varnolt");
}
QString MainWindow::GetVersion() {
    return QStringLiteral("2.0");
}
QString MainWindow::GetVersionText() {
    return QStringLiteral("Version ") + GetVersion();
}
QString MainWindow::GetCopyright() {
    return QStringLiteral("Copyright \u00a9 2026 Varnolt authors");
}

} // namespace Varnolt
