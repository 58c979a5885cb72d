// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindowform.h"

#include "controlgroup.h"
#include "directorywidgets.h"
#include "elidinglabel.h"
#include "filetypebox.h"
#include "list/runwording.h"
#include "look.h"
#include "mainwindow.h"
#include "panesplitter.h"
#include "programinfo.h"
#include "projecttreeview.h"
#include "resultlistview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Varnolt {

namespace {
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

void MainWindowForm::setupUi(QMainWindow* window, const std::vector<FileType>& types) {
    window->setObjectName(QStringLiteral("frmVarnolt"));
    window->setWindowTitle(Varnolt::appName());
    window->setWindowIcon(programIcon());
    auto* client = named(new QWidget(window), "client");
    window->setCentralWidget(client);
    auto* outer = new QVBoxLayout(client);

    // The program's name, version and copyright.
    auto* header = new QHBoxLayout;
    icon = makeIconLabel(client, "Image1");
    icon->setAccessibleName(MainWindow::tr("Program icon"));
    appName = makeAppNameLabel(client);
    version = makeLabel(client, "lblVersion", Varnolt::versionText());
    copyright = makeLabel(client, "lblCopyright", Varnolt::copyright());
    makeSmall(copyright);
    auto* titles = new QGridLayout;
    titles->setVerticalSpacing(0);
    titles->addWidget(appName, 0, 0);
    titles->addWidget(version, 0, 1);
    titles->addWidget(copyright, 1, 0, 1, 2);
    titles->setColumnStretch(2, 1);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    outer->addLayout(header);

    // Left: where to search and for what.
    auto* searchGroup =
        named(new ControlGroup(MainWindow::tr("S&earch from:"), client), "grpSearchFrom");
    searchFrom = searchGroup;
    auto* left = new QVBoxLayout(searchFrom);
    path = named(new QLineEdit(searchFrom), "edtPath");
    path->setToolTip(MainWindow::tr("Type or paste a folder and press Enter; a folder dropped on "
                                    "the window goes here too"));
    path->setClearButtonEnabled(true);
    path->setAccessibleName(MainWindow::tr("Search from"));
    for (QToolButton* clear : path->findChildren<QToolButton*>()) {
        clear->setAccessibleName(MainWindow::tr("Clear"));
        clear->setToolTip(MainWindow::tr("Clear"));
    }
    dirInfo = makeLabel(searchFrom, "lblDirInfo");
    dirInfo->setVisible(false);
    drives = named(new DriveComboBox(searchFrom), "DriveComboBox1");
    directories = named(new DirectoryTree(searchFrom), "DirectoryListBox1");
    files = named(new FileListBox(searchFrom), "FileListBox1");
    drives->setAccessibleName(MainWindow::tr("File system"));
    drives->setAccessibleDescription(
        MainWindow::tr("The mounted file systems; choosing one shows its folders"));
    directories->setAccessibleName(MainWindow::tr("Folders"));
    directories->setAccessibleDescription(MainWindow::tr(
        "The highlighted folder is the one searched; Right opens a folder, Left closes it"));
    files->setAccessibleName(MainWindow::tr("Files in the folder"));
    files->setAccessibleDescription(
        MainWindow::tr("The files of the highlighted folder that match the file type"));
    searchGroup->setMnemonicTarget(directories);
    fileTypes = named(new FileTypeBox(searchFrom), "FileMask1");
    fileTypeLabel = makeLabel(searchFrom, "lblFileType", MainWindow::tr("File t&ype:"));
    fileTypeLabel->setBuddy(fileTypes);
    fileTypes->setMaxVisibleItems(12);
    fileTypes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fileTypes->setMinimumContentsLength(16);
    fileTypes->setTypes(types);
    fileTypes->setAccessibleDescription(
        MainWindow::tr("Tick several types (Space, or a click on an item's box) to list them "
                       "together"));
    drives->setDirList(directories);
    directories->setDriveCombo(drives);
    directories->setFileList(files);
    directories->setDirLabel(dirInfo);
    // The folder tree above the files of its highlighted folder: both as
    // wide as the group, so that names show whole. Height the window gains
    // goes to the tree.
    auto* treeBox = named(new QWidget(searchFrom), "treeBox");
    auto* tree = new QVBoxLayout(treeBox);
    tree->setContentsMargins(0, 0, 0, 0);
    tree->addWidget(drives);
    tree->addWidget(directories, 1);
    folderSplitter = named(new PaneSplitter(Qt::Vertical, searchFrom), "folderSplitter");
    folderSplitter->addWidget(treeBox);
    folderSplitter->addWidget(files);
    folderSplitter->setStretchFactor(0, 1);
    folderSplitter->setStretchFactor(1, 0);
    left->addWidget(path);
    left->addWidget(folderSplitter, 1);
    auto* type = new QHBoxLayout;
    type->addWidget(fileTypeLabel);
    type->addWidget(fileTypes, 1);
    left->addLayout(type);

    // Right: the result list with its commands and counters.
    auto* resultsGroup = named(new ControlGroup(client), "grpResults");
    results = resultsGroup;
    auto* right = new QVBoxLayout(results);
    removeButton = makeButton(results, "BtnRemove", MainWindow::tr("&Remove From List"),
                              MainWindow::tr("Take selected file out of list"));
    printButton = makeButton(results, "BtnPrint", MainWindow::tr("&Print List..."),
                             MainWindow::tr("Print list or selected file"));
    // The commands on the list keep their place while they are hidden: the
    // list does not move when they come and go.
    for (QWidget* command :
         {static_cast<QWidget*>(removeButton), static_cast<QWidget*>(printButton)}) {
        QSizePolicy policy = command->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        command->setSizePolicy(policy);
    }
    auto* commands = new QHBoxLayout;
    commands->addWidget(removeButton);
    commands->addStretch(1);
    commands->addWidget(printButton);
    list = named(new ResultListView(results), "ListBox1");
    list->setToolTip(MainWindow::tr("Files with desired text in them"));
    list->setAccessibleName(MainWindow::tr("Results"));
    resultsGroup->setMnemonicTarget(list);
    projectTree = named(new ProjectTreeView(results), "ProjectTree");
    projectTree->setToolTip(
        MainWindow::tr("Each project with its total; a project's row stands for all "
                       "of its entries"));
    projectTree->setAccessibleName(MainWindow::tr("Results by project"));
    projectTree->setAccessibleDescription(projectTree->toolTip());
    // One of the two shows, in the same place; a screen reader is told of
    // that one alone.
    resultViews = named(new ResultViews(results), "resultViews");
    resultViews->addWidget(list);
    resultViews->addWidget(projectTree);
    totalDirsHeading = makeLabel(results, "lblTotDirsHdg", countersCaption(Counter::TotalDirs));
    totalDirs = named(new CountLabel(results), "LabelTotDirs");
    totalDirs->setText(QStringLiteral("0"));
    // Entries, as the printout counts them: a folder listed whole is one,
    // the files in it are in the line under the list.
    filesFoundHeading =
        makeLabel(results, "lblFilesFoundHdg", countersCaption(Counter::EntriesFound));
    filesFound = named(new CountLabel(results), "LabelFilesFound");
    filesFound->setText(QStringLiteral("0"));
    for (QLabel* l : {totalDirsHeading, totalDirs})
        l->setToolTip(MainWindow::tr("Number of directories searched"));
    for (QLabel* l : {filesFoundHeading, filesFound})
        l->setToolTip(MainWindow::tr("Number of files that match file mask"));
    for (QLabel* l : {totalDirsHeading, filesFoundHeading})
        makeSmall(l);
    // What a run reports takes the room the window has and never widens it:
    // a line longer than the room is cut with "..." (its whole text in its
    // tooltip and for screen readers).
    const auto reportLabel = [this](const char* name) {
        return named(new ElidingLabel(results), name);
    };
    spared = reportLabel("lblSpared");
    spared->setToolTip(MainWindow::tr("Matches left out to keep what they hold: files version "
                                      "control tracks, folders that may hold sources"));
    spared->setVisible(false);
    showSpared = named(new QPushButton(MainWindow::tr("Sho&w Spared..."), results), "btnSpared");
    showSpared->setToolTip(MainWindow::tr("What was kept out of the list, and why"));
    showSpared->setVisible(false);
    QSizePolicy keepHeight = showSpared->sizePolicy();
    keepHeight.setRetainSizeWhenHidden(true);
    showSpared->setSizePolicy(keepHeight);
    progress = reportLabel("lblProgress");
    progress->setVisible(false);
    listTotal = reportLabel("lblListTotal");
    listTotal->setToolTip(MainWindow::tr("The files in the list and their size"));
    selected = reportLabel("lblSelected");
    selected->setToolTip(MainWindow::tr("The selected files and their size"));
    // The counters and their captions always show whole.
    for (QLabel* l : {totalDirsHeading, filesFoundHeading})
        l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // Under the list: the counters and the list's total; what was spared,
    // or a run's progress; the last clean-up's outcome with its Undo, and
    // the selection's total. Each line keeps its height while its texts
    // come and go, so the list never moves.
    auto* counters = new QHBoxLayout;
    counters->addWidget(totalDirsHeading);
    counters->addWidget(totalDirs);
    counters->addSpacing(12);
    counters->addWidget(filesFoundHeading);
    counters->addWidget(filesFound);
    counters->addStretch(1);
    counters->addWidget(listTotal);
    outcome = reportLabel("lblOutcome");
    outcome->setTextFormat(Qt::PlainText);
    outcome->setTextInteractionFlags(Qt::NoTextInteraction);
    undoButton = named(new QPushButton(MainWindow::tr("U&ndo"), results), "btnUndo");
    undoButton->setVisible(false);
    undoButton->setSizePolicy(keepHeight);
    auto* reports = new QHBoxLayout;
    reports->addWidget(spared);
    reports->addWidget(showSpared);
    reports->addWidget(progress);
    reports->addStretch(1);
    // The outcome gives way to the selection's total where both show.
    auto* below = new QHBoxLayout;
    below->addWidget(outcome, 1);
    below->addWidget(undoButton);
    below->addWidget(selected);
    right->addLayout(commands);
    right->addWidget(resultViews, 1);
    right->addLayout(counters);
    right->addLayout(reports);
    right->addLayout(below);

    // Width the window gains goes to the list, whose columns share it; the
    // folders keep the width that shows their names, or the one the user
    // gave them.
    splitter = named(new PaneSplitter(Qt::Horizontal, client), "splitter");
    splitter->addWidget(searchFrom);
    splitter->addWidget(results);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    outer->addWidget(splitter, 1);

    // Below: the options and the two big buttons.
    build = named(new ControlGroup(client), "grpBuild");
    build->setAccessibleName(MainWindow::tr("Options"));
    includeSubdirs = makeCheckBox(build, "chkIncludeSubdirs", MainWindow::tr("Include &Subdirs"),
                                  MainWindow::tr("Include any subdirs in the search"));
    confirm = makeCheckBox(build, "chkConfirm", MainWindow::tr("C&onfirm on Delete"),
                           MainWindow::tr("Get confirmation before deleting each file"));
    match = makeCheckBox(
        build, "chkMatch", MainWindow::tr("&Match .DCU with .PAS"),
        MainWindow::tr("Don't delete any DCU file that doesn't have a corresponding PAS file"));
    match->setVisible(false);
    // The File menu's Move to Trash, beside Delete All where it acts.
    moveToTrash = makeCheckBox(build, "chkMoveToTrash", MainWindow::tr("Move to &Trash"),
                               MainWindow::tr("Move deleted files to the desktop's trash, where "
                                              "they can be restored"));
    moveToTrash->setChecked(false); // as the menu's, until the settings are read
    exclude = named(new QLineEdit(build), "edtExclude");
    exclude->setPlaceholderText(MainWindow::tr("vendor;third_party"));
    exclude->setToolTip(MainWindow::tr("Folders never searched: shell patterns of their names, "
                                       "separated by \";\" (hidden folders are never searched)"));
    excludeLabel = makeLabel(build, "lblExclude", MainWindow::tr("S&kip folders:"));
    excludeLabel->setBuddy(exclude);
    excludeLabel->setToolTip(exclude->toolTip());
    olderThan = named(new QSpinBox(build), "spnOlderThan");
    olderThan->setRange(0, kMaxOlderThanDays);
    olderThan->setSuffix(MainWindow::tr(" days"));
    olderThan->setSpecialValueText(MainWindow::tr("any age"));
    olderThan->setToolTip(MainWindow::tr("List only what is older: a file by its time, a folder "
                                         "by its newest file's (0: any age)"));
    olderThanLabel = makeLabel(build, "lblOlderThan", MainWindow::tr("O&lder than:"));
    olderThanLabel->setBuddy(olderThan);
    olderThanLabel->setToolTip(olderThan->toolTip());

    deleteButton = makeButton(build, "btnDeleteFile", MainWindow::tr("&Delete All"),
                              MainWindow::tr("Delete files in list from disk"));
    buildButton = makeButton(build, "btnBuildList", MainWindow::tr("&Build List"),
                             MainWindow::tr("Find files matching file mask"), true);
    for (QPushButton* b : {deleteButton, buildButton})
        b->setMinimumWidth(b->sizeHint().width() + 16);
    // Delete All keeps its place while it is hidden, as the list's commands do.
    QSizePolicy keepPlace = deleteButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    deleteButton->setSizePolicy(keepPlace);
    // The check boxes on one line, the fields below them: in every language
    // the row stays narrower than the window's smallest width.
    auto* options = new QVBoxLayout;
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(includeSubdirs);
    ticks->addSpacing(12);
    ticks->addWidget(confirm);
    ticks->addSpacing(12);
    ticks->addWidget(match);
    ticks->addStretch(1);
    auto* fields = new QHBoxLayout;
    fields->addWidget(excludeLabel);
    fields->addWidget(exclude, 1);
    fields->addSpacing(12);
    fields->addWidget(olderThanLabel);
    fields->addWidget(olderThan);
    options->addLayout(ticks);
    options->addLayout(fields);
    auto* bottom = new QHBoxLayout(build);
    bottom->addLayout(options, 1);
    // Move to Trash sits on Delete All, where it acts, in the room of the
    // wider of the two: the row keeps the window's smallest width.
    auto* deleting = new QVBoxLayout;
    deleting->addWidget(moveToTrash);
    deleting->addWidget(deleteButton);
    bottom->addLayout(deleting);
    bottom->addWidget(buildButton, 0, Qt::AlignVCenter);
    outer->addWidget(build);

    // Tab order: reading order, the groups on the left and right, then the
    // row below; each control in its group's order. Hidden and disabled
    // controls are passed over, and the line under the list is a stop only
    // while it holds a link.
    QWidget* order[] = {path,         drives,      directories,    files,        fileTypes,
                        removeButton, printButton, list,           projectTree,  showSpared,
                        outcome,      undoButton,  includeSubdirs, confirm,      match,
                        exclude,      olderThan,   moveToTrash,    deleteButton, buildButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto action = [](QAction* made, const char* name) {
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    fileMenu = bar->addMenu(MainWindow::tr("&File"));
    fileMenu->setObjectName(QStringLiteral("F1"));
    buildAction = action(fileMenu->addAction(MainWindow::tr("&Build List")), "mnuBuildList");
    deleteAction = action(fileMenu->addAction(MainWindow::tr("&Delete All")), "FileDelete");
    deleteSelectedAction =
        action(fileMenu->addAction(MainWindow::tr("Delete &Selected")), "deleteSelectedAction");
    deleteSelectedAction->setStatusTip(
        MainWindow::tr("Delete the selected files from disk (Shift+Delete in the list)"));
    deleteSelectedAction->setToolTip(deleteSelectedAction->statusTip());
    removeSeparator = action(fileMenu->addSeparator(), "RemoveSeparator");
    removeAction = action(fileMenu->addAction(MainWindow::tr("&Remove From List")), "FileRemove");
    printSeparator = action(fileMenu->addSeparator(), "PrintSeparator");
    printAction = action(fileMenu->addAction(MainWindow::tr("&Print List...")), "FilePrint1");
    trashAction = action(fileMenu->addAction(MainWindow::tr("Move to &Trash")), "mnuMoveToTrash");
    trashAction->setCheckable(true);
    trashAction->setStatusTip(
        MainWindow::tr("Move deleted files to the desktop's trash, where they can be restored"));
    trashAction->setToolTip(trashAction->statusTip());
    spareAction = action(fileMenu->addAction(MainWindow::tr("Spare Files Under &Version Control")),
                         "mnuSpareTracked");
    spareAction->setCheckable(true);
    spareAction->setStatusTip(
        MainWindow::tr("Never list files that version control (Git, Mercurial, "
                       "Subversion, Fossil) tracks, nor folders that hold any"));
    spareAction->setToolTip(spareAction->statusTip());
    fileTypesAction =
        action(fileMenu->addAction(MainWindow::tr("&Own File Types...")), "mnuFileTypes");
    fileTypesAction->setStatusTip(MainWindow::tr("Add, change or delete your own file types"));
    action(fileMenu->addSeparator(), "N2");
    exitAction = action(fileMenu->addAction(MainWindow::tr("E&xit")), "FileExit");
    exitAction->setStatusTip(MainWindow::tr("Quit Varnolt"));
    editMenu = bar->addMenu(MainWindow::tr("Ed&it"));
    editMenu->setObjectName(QStringLiteral("E1"));
    undoAction =
        action(editMenu->addAction(MainWindow::tr("&Undo Move to Trash")), "mnuUndoMoveToTrash");
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setShortcutContext(Qt::WindowShortcut);
    viewMenu = bar->addMenu(MainWindow::tr("&View"));
    viewMenu->setObjectName(QStringLiteral("V1"));
    groupAction =
        action(viewMenu->addAction(MainWindow::tr("&Group by Project")), "mnuGroupByProject");
    groupAction->setCheckable(true);
    groupAction->setStatusTip(MainWindow::tr(
        "Show the list grouped by project: each project's total, the largest first"));
    groupAction->setToolTip(groupAction->statusTip());
    helpMenu = bar->addMenu(MainWindow::tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("H1"));
    hintsAction = action(helpMenu->addAction(MainWindow::tr("Show &Hints")), "mnuHints");
    hintsAction->setCheckable(true);
    action(helpMenu->addSeparator(), "N1");
    aboutAction = action(helpMenu->addAction(MainWindow::tr("&About")), "HelpAbout");
    aboutAction->setStatusTip(MainWindow::tr("Show info about this utility"));

    // The list's commands on the selected rows, where the user points.
    listMenu = named(new QMenu(list), "listContextMenu");
    listMenu->addAction(removeAction);
    listMenu->addAction(deleteSelectedAction);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    projectTree->setContextMenuPolicy(Qt::CustomContextMenu);
}

} // namespace Varnolt
