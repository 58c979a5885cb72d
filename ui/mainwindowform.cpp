// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindowform.h"

#include "core/programinfo.h"
#include "platform/widgets.h"
#include "ui/directorywidgets.h"
#include "ui/look.h"
#include "ui/resultlistview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

namespace Varnolt {

void MainWindowForm::setupUi(QMainWindow* Window, const std::vector<FileType>& Types) {
    Window->setObjectName(QStringLiteral("frmVarnolt"));
    Window->setWindowTitle(Varnolt::appName());
    Window->setWindowIcon(programIcon());
    Window->setFont(arialFont(13));
    auto* client = new QWidget(Window);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(578, 344);
    Window->setCentralWidget(client);

    icon = makeIconLabel(client, "Image1", 12, 7);
    appName = makeAppNameLabel(client, 52, 7);
    version = makeLabel(client, "lblVersion", 208, 7, 66, 16, Varnolt::versionText());
    copyright = makeLabel(client, "lblCopyright", 53, 22, 204, 15, Varnolt::copyright());
    copyright->setFont(arialFont(12));

    searchFrom = place<QGroupBox>(client, "grpSearchFrom", 5, 53, 271, 222);
    searchFrom->setTitle(QStringLiteral("Search from:"));
    dirInfo = makeLabel(searchFrom, "lblDirInfo", 84, -1, 109, 16);
    dirInfo->setVisible(false);
    drives = place<DriveComboBox>(searchFrom, "DriveComboBox1", 7, 20, 124, 22);
    directories = place<DirectoryListBox>(searchFrom, "DirectoryListBox1", 7, 51, 124, 130);
    files = place<FileListBox>(searchFrom, "FileListBox1", 137, 19, 126, 162);
    fileTypes = place<QComboBox>(searchFrom, "FileMask1", 7, 187, 258, 24);
    fileTypes->setMaxVisibleItems(8);
    for (const FileType& type : Types)
        fileTypes->addItem(type.description);
    drives->setDirList(directories);
    directories->setDriveCombo(drives);
    directories->setFileList(files);
    directories->setDirLabel(dirInfo);

    build = place<QGroupBox>(client, "grpBuild", 5, 275, 568, 63);
    includeSubdirs = makeCheckBox(build, "chkIncludeSubdirs", 10, 16, 107, "Include &Subdirs",
                                  "Include any subdirs in the search");
    confirm = makeCheckBox(build, "chkConfirm", 180, 16, 125, "Confirm on Delete",
                           "Get confirmation before deleting each file");
    match = makeCheckBox(build, "chkMatch", 180, 37, 152, "Match .DCU with .PAS",
                         "Don't delete any DCU file that doesn't have a corresponding PAS file");
    match->setVisible(false);
    deleteButton = makeButton(build, "btnDeleteFile", {375, 21, 90, 28}, "&Delete All",
                              "Delete files in list from disk", 13);
    buildButton = makeButton(build, "btnBuildList", {470, 21, 89, 28}, "&Build List",
                             "Find files matching file mask", 13, true);

    results = place<QGroupBox>(client, "grpResults", 282, 5, 290, 270);
    results->setTitle(QStringLiteral("Results"));
    removeButton = makeButton(results, "BtnRemove", {6, 15, 108, 21}, "&Remove From List",
                              "Take selected file out of list", 11);
    printButton = makeButton(results, "BtnPrint", {206, 15, 75, 21}, "&Print List...",
                             "Print list or selected file", 11);
    list = place<ResultListView>(results, "ListBox1", 7, 37, 276, 195);
    list->setToolTip(QStringLiteral("Files found; select entries to take them out of the list"));
    totalDirsHeading = makeLabel(results, "lblTotDirsHdg", 6, 233, 56, 15, "Total Dirs:");
    totalDirs = makeLabel(results, "LabelTotDirs", 75, 232, 31, 16, "0");
    filesFoundHeading = makeLabel(results, "lblFilesFoundHdg", 148, 233, 68, 15, "Files Found:");
    filesFound = makeLabel(results, "LabelFilesFound", 231, 232, 31, 16, "0");
    progress = makeLabel(results, "lblProgress", 6, 232, 276, 16);
    progress->setVisible(false);
    outcome = makeLabel(results, "lblOutcome", 6, 249, 276, 16);
    outcome->setTextFormat(Qt::PlainText);
    outcome->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    for (QLabel* l : {totalDirsHeading, totalDirs})
        l->setToolTip(QStringLiteral("Number of directories searched"));
    for (QLabel* l : {filesFoundHeading, filesFound})
        l->setToolTip(QStringLiteral("Number of files that match file mask"));
    for (QLabel* l : {totalDirsHeading, filesFoundHeading})
        l->setFont(arialFont(12));

    // Tab order: the three groups in turn, each control in its group's order.
    QWidget* order[] = {drives, directories,  files,       fileTypes,    includeSubdirs, confirm,
                        match,  deleteButton, buildButton, removeButton, printButton,    list};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    QMenuBar* bar = Window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto named = [](QAction* Action, const char* Name) {
        Action->setObjectName(QString::fromLatin1(Name));
        return Action;
    };
    fileMenu = bar->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("F1"));
    buildAction = named(fileMenu->addAction(QStringLiteral("&Build List")), "mnuBuildList");
    deleteAction = named(fileMenu->addAction(QStringLiteral("&Delete All")), "FileDelete");
    removeSeparator = named(fileMenu->addSeparator(), "RemoveSeparator");
    removeAction = named(fileMenu->addAction(QStringLiteral("&Remove From List")), "FileRemove");
    printSeparator = named(fileMenu->addSeparator(), "PrintSeparator");
    printAction = named(fileMenu->addAction(QStringLiteral("&Print List...")), "FilePrint1");
    trashAction = named(fileMenu->addAction(QStringLiteral("Move to &Trash")), "mnuMoveToTrash");
    trashAction->setCheckable(true);
    trashAction->setStatusTip(
        QStringLiteral("Move deleted files to the desktop's trash, where they can be restored"));
    trashAction->setToolTip(trashAction->statusTip());
    named(fileMenu->addSeparator(), "N2");
    exitAction = named(fileMenu->addAction(QStringLiteral("E&xit")), "FileExit");
    exitAction->setStatusTip(QStringLiteral("Quit Quimbrel"));
    helpMenu = bar->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("H1"));
    hintsAction = named(helpMenu->addAction(QStringLiteral("Show &Hints")), "mnuHints");
    hintsAction->setCheckable(true);
    named(helpMenu->addSeparator(), "N1");
    aboutAction = named(helpMenu->addAction(QStringLiteral("&About")), "HelpAbout");
    aboutAction->setStatusTip(QStringLiteral("Show info about this utility"));
    Window->setFixedSize(578, 344 + bar->sizeHint().height());
}

} // namespace Varnolt
