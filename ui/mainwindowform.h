// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controls of the main window with their object names, captions, hints
// and tab order, in layouts: the search-from group on the left, the results
// on the right, the options and the two big buttons below. Every extra pixel
// of the window goes to the result list (and the directory tree's height).
// The window gives the controls their behaviour.

#include "search/catalogue.h"

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;

namespace Varnolt {

class DirectoryTree;
class DriveComboBox;
class ElidingLabel;
class FileListBox;
class FileTypeBox;
class ProjectTreeView;
class ResultViews;
class ResultListView;

struct MainWindowForm {
    // Builds the controls in window, the catalogue's entries in the file
    // type box.
    void setupUi(QMainWindow* window, const std::vector<FileType>& types);

    QLabel* icon;
    QLabel* appName;
    QLabel* version;
    QLabel* copyright;
    // The folders on the left, the results on the right: the user moves
    // the line between them, and the one between the folders and the files.
    QSplitter* splitter;
    QSplitter* folderSplitter;
    QGroupBox* searchFrom;
    QLineEdit* path; // a directory typed or pasted, with completion
    QLabel* dirInfo; // receives the directory list's shortened directory
    DriveComboBox* drives;
    DirectoryTree* directories;
    FileListBox* files;
    QLabel* fileTypeLabel;
    FileTypeBox* fileTypes; // one type, or several ticked
    QGroupBox* build;
    QCheckBox* includeSubdirs;
    QCheckBox* confirm;
    QCheckBox* match;
    QLabel* excludeLabel;
    QLineEdit* exclude; // folder names never entered
    QLabel* olderThanLabel;
    QSpinBox* olderThan;    // days; 0: any age
    QCheckBox* moveToTrash; // the same choice as trashAction
    QPushButton* deleteButton;
    QPushButton* buildButton;
    QGroupBox* results;
    QPushButton* removeButton;
    QPushButton* printButton;
    ResultListView* list;
    ProjectTreeView* projectTree; // the same list grouped by project, shown in its place
    ResultViews* resultViews;     // shows one of the two; the list's keys work in either
    QLabel* totalDirsHeading;
    QLabel* totalDirs;
    QLabel* filesFoundHeading;
    QLabel* filesFound;
    ElidingLabel* spared;    // the matches Git keeps, when there are any
    QPushButton* showSpared; // lists them, with what kept each
    ElidingLabel* progress;  // in the counters' place while Delete All runs
    ElidingLabel* listTotal; // the list's files and their size
    ElidingLabel* selected;  // the selection's files and their size
    ElidingLabel* outcome;   // what the last run did, under the counters
    QPushButton* undoButton; // beside it after a clean-up that can be undone

    QMenu* fileMenu;
    QAction* buildAction;
    QAction* deleteAction;
    QAction* deleteSelectedAction; // also in the list's own menu, and Shift+Delete there
    QAction* removeSeparator;
    QAction* removeAction;
    QAction* printSeparator;
    QAction* printAction;
    QAction* trashAction;
    QAction* spareAction;
    QAction* fileTypesAction; // the editor of the user's own file types
    QAction* exitAction;
    QMenu* editMenu;
    QAction* undoAction; // puts back what the last clean-up moved to the trash
    QMenu* viewMenu;
    QAction* groupAction; // the list flat or grouped by project
    QMenu* helpMenu;
    QAction* hintsAction;
    QAction* aboutAction;
    // The result list's context menu: Remove From List and Delete Selected.
    QMenu* listMenu;
};

} // namespace Varnolt
