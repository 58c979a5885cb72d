// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the selectors, the file type catalogue, the options, the
// result list with its counters, and the commands on them. It shows the
// cleanup session's state and forwards the commands to it. Searches and
// deletions run on a thread of their own; while one runs, Cancel is the one
// command the window takes.

#include "list/cleanupsession.h"
#include "list/projectgroupmodel.h"
#include "mainwindowform.h"
#include "search/catalogue.h"
#include "settings/settings.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>

class QAbstractItemView;
class QShortcut;

namespace Varnolt {

class MessageBoxQuestions;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // settingsFile overrides where the settings live (tests); empty means
    // the place worked out from the executable. startDirectory, when given,
    // is searched from in place of the stored directory.
    explicit MainWindow(const QString& settingsFile = QString(),
                        const QByteArray& startDirectory = QByteArray(), QWidget* parent = nullptr);
    ~MainWindow() override;

    CleanupSession& session() { return m_session; }
    const QString& settingsFileName() const { return m_settings.fileName(); }
    bool showsHints() const { return m_showHints; }

public slots:
    // Starts a search, or stops the running search or deletion.
    void buildList();
    void deleteAll();
    // Delete All of the selected rows alone; nothing without a selection.
    void deleteSelected();
    // Puts back what the last clean-up moved to the trash, once the user
    // agrees.
    void undoLastCleanUp();
    void removeSelected();
    void printList();
    void showAbout();
    // The editor of the user's own file types; once they are saved, the
    // file type box shows them.
    void editFileTypes();
    void toggleHints();
    // Shows the result list grouped by project, or flat.
    void setGroupedByProject(bool on);
    // Applies the chosen catalogue entry: the file list's masks, Build List
    // and the Match check box.
    void applyFileType();
    // Brings the window to the front (a second copy of the program asked).
    void activate();
    // Makes dir the directory to search from; a directory that cannot be
    // entered gets the "Couldn't change to directory" box. While a run goes
    // on or a dialog is open, dir is kept and applied once the window is
    // free again. True when dir is now shown.
    bool openDirectory(const QByteArray& dir);
    void showCounts(std::int32_t totalDirs, std::int32_t filesFound);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A folder dropped from a file manager becomes the directory to search.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Why the last search could not read everything: each Git repository
    // and each folder, with why; empty when it read everything.
    QString searchProblemsText() const;
    // What the last run did, under the list; with details, as a link that
    // shows them (a click or Enter away), the details its tooltip.
    void showOutcome(const QString& text, const QString& details = QString());
    void connectControls();
    MainSettings readSettings(const QByteArray& startDirectory);
    void writeSettings();
    void updateListState(bool addPlaceholder);
    // While a run goes on, only Cancel can be used.
    void setRunning(bool on);
    // Delete All, or Delete Selected of the selected rows.
    void startDeletion(DeleteScope scope);
    // Delete Selected can be used while rows are selected and nothing runs.
    void updateDeleteSelected(bool rowsSelected);
    void showListMenu(QAbstractItemView* view, const QPoint& at);
    // The list's rows chosen in the view shown: in the tree, a project's
    // row stands for all of its entries.
    std::vector<int> chosenRows() const;
    bool groupedByProject() const;
    void cancelRun();
    void showProgress();
    void runFinished();
    // Undo as the recorded clean-up allows it.
    void updateUndo();
    void updateCaption();
    void updateTotals();
    // Restores the stored size and place, unless it is off every screen;
    // else a size that shows the list well, centred.
    void restoreGeometryOrCentre(const QByteArray& stored);
    // The splitters where the user left them, or else the folders in the
    // room their names need and the list in the rest.
    void restoreSplitters(const QByteArray& splitter, const QByteArray& folderSplitter);
    void applyPendingDirectory();
    // "Search from:" and the folder field follow the folder chosen.
    void showDirectory();
    // A search for the types chosen in the box (from the folder shown).
    SearchRequest chosenTypes() const;
    // The filters the window shows now: what Build List would search with.
    ListFilters shownFilters() const;
    void showSparedEntries();

    CleanupSession m_session;
    ProjectGroupModel m_groups; // the list grouped, while the tree shows it
    Settings m_settings;
    QStringList m_skippedTypes; // the user's file types that could not be used
    std::vector<FileType> m_fileTypes;
    bool m_showHints = true;
    // The stored OlderThan could not be used: it stays in the file until the
    // user sets an age.
    bool m_keepStoredOlderThan = false;
    std::unique_ptr<MessageBoxQuestions> m_questions;
    // What a run changes back when it ends.
    QPointer<QWidget> m_focusBefore;
    QString m_buildCaption;
    bool m_closeWhenIdle = false;
    // The run going on (or the last) is an Undo.
    bool m_undoing = false;
    // The button under the list offers Undo: after a clean-up that moved
    // entries to the trash, until something else runs.
    bool m_offerUndo = false;
    // The folder of the record of the last clean-up, watched: an Undo or a
    // clean-up run elsewhere (varnolt --undo in a terminal, another
    // window) changes what Undo offers here.
    QFileSystemWatcher m_undoWatcher;
    QTimer m_undoChanged;
    QByteArray m_pendingDirectory;
    QTimer m_pendingTimer;
    QShortcut* m_removeKey = nullptr;
    QShortcut* m_deleteSelectedKey = nullptr;

    MainWindowForm m_ui;
};

} // namespace Varnolt
