// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "aboutdialog.h"
#include "accessibility.h"
#include "controlgroup.h"
#include "directorywidgets.h"
#include "displayname.h"
#include "elidinglabel.h"
#include "errors.h"
#include "filetypebox.h"
#include "filetypesdialog.h"
#include "guard.h"
#include "look.h"
#include "messageboxes.h"
#include "messageboxquestions.h"
#include "printdialog.h"
#include "programinfo.h"
#include "projecttreeview.h"
#include "resultlistview.h"
#include "search/volumes.h"
#include "spareddialog.h"
#include "widgets.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace Varnolt {

namespace {

// A command as a button, menu item or key runs it: errors end at the guard.
auto guarded(MainWindow* window, void (MainWindow::*handler)()) {
    return [window, handler] { runGuarded([&] { (window->*handler)(); }); };
}

// The folder as the field shows it: as it can be typed back (a name that is
// not UTF-8 shows escaped).
QString fieldText(const QByteArray& dir) {
    return QFile::encodeName(QFile::decodeName(dir)) == dir ? QFile::decodeName(dir)
                                                            : displayName(dir);
}

} // namespace

MainWindow::MainWindow(const QString& settingsFile, const QByteArray& startDirectory,
                       QWidget* parent)
    : QMainWindow(parent),
      m_settings(settingsFile.isEmpty()
                     ? Settings::fileNameFor(QCoreApplication::applicationFilePath())
                     : settingsFile),
      m_fileTypes(m_settings.fileTypes(m_skippedTypes)) {
    m_ui.setupUi(this, m_fileTypes);
    m_session.setUndoRecordPath(
        UndoRecord::pathBeside(QFile::encodeName(m_settings.fileName()).toStdString()));
    updateUndo(); // a clean-up recorded before a restart can be undone
    // The record is replaced whole, or removed: its folder says so. Changes
    // that come together are looked at once.
    m_undoChanged.setSingleShot(true);
    m_undoChanged.setInterval(50);
    connect(&m_undoChanged, &QTimer::timeout, this, &MainWindow::updateUndo);
    const QString recordFolder =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_session.undoRecordPath())))
            .absolutePath();
    if (QFileInfo(recordFolder).isDir())
        m_undoWatcher.addPath(recordFolder);
    connect(&m_undoWatcher, &QFileSystemWatcher::directoryChanged, &m_undoChanged,
            qOverload<>(&QTimer::start));
    m_ui.list->setResults(&m_session.results());
    m_ui.projectTree->setGroups(&m_groups);
    m_buildCaption = m_ui.buildButton->text();
    showCounts(0, 0);
    setAcceptDrops(true);
    updateListState(true);
    // The directory the program started in, unless the settings say otherwise.
    if (m_ui.directories->setDirectory(QFile::encodeName(QDir::currentPath())))
        m_ui.directories->setDirectory(QFile::encodeName(QDir::homePath()));
    connectControls();
    const MainSettings stored = readSettings(startDirectory);
    // One warning, once the window is up, names every file type of the
    // user's that could not be used; the rest of the program starts as usual.
    if (!m_skippedTypes.isEmpty())
        QTimer::singleShot(0, this, [this] {
            messageBoxes().ask(m_settings.skippedTypesText(m_skippedTypes), QMessageBox::Warning,
                               QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
        });
    restoreGeometryOrCentre(stored.windowGeometry);
    restoreSplitters(stored.splitter, stored.folderSplitter);
}

void MainWindow::restoreGeometryOrCentre(const QByteArray& stored) {
    if (!stored.isEmpty() && restoreGeometry(stored)) {
        // A place on a screen that is no longer there is ignored.
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(frameGeometry()))
                return;
        setWindowState(Qt::WindowNoState);
    }
    // At least as large as the window always was, larger where the screen
    // has room: four fifths of a laptop's screen, so that the list shows
    // its every column whole, and never more than a list needs.
    QSize size = sizeHint().expandedTo(QSize(900, 600)).expandedTo(minimumSizeHint());
    if (QScreen* s = screen()) {
        const QSize room = s->availableGeometry().size();
        size = size.expandedTo((room * 4 / 5).boundedTo(QSize(1280, 800)))
                   .boundedTo(room * 9 / 10)
                   .expandedTo(minimumSizeHint());
    }
    resize(size);
    centerOnScreen(*this);
}

void MainWindow::restoreSplitters(const QByteArray& splitter, const QByteArray& folderSplitter) {
    // The splitters share out the room the window's size gives them.
    if (QLayout* layout = centralWidget()->layout())
        layout->activate();
    const QFontMetrics fm = fontMetrics();
    if (splitter.isEmpty() || !m_ui.splitter->restoreState(splitter)) {
        const int room = m_ui.splitter->width();
        const int folders =
            std::max(m_ui.searchFrom->minimumSizeHint().width(), fm.averageCharWidth() * 30);
        m_ui.splitter->setSizes({folders, std::max(1, room - folders)});
    }
    if (folderSplitter.isEmpty() || !m_ui.folderSplitter->restoreState(folderSplitter)) {
        // A few of the highlighted folder's files; the tree takes the rest.
        const int room = m_ui.folderSplitter->height();
        const int files = std::max(m_ui.files->minimumSizeHint().height(), fm.height() * 6);
        m_ui.folderSplitter->setSizes({std::max(1, room - files), files});
    }
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    runGuarded([&] { writeSettings(); });
}

void MainWindow::connectControls() {
    const auto on = [this](auto* sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this, guarded(this, handler));
    };
    on(m_ui.buildButton, &QPushButton::clicked, &MainWindow::buildList);
    on(m_ui.deleteButton, &QPushButton::clicked, &MainWindow::deleteAll);
    on(m_ui.removeButton, &QPushButton::clicked, &MainWindow::removeSelected);
    on(m_ui.printButton, &QPushButton::clicked, &MainWindow::printList);
    on(m_ui.fileTypes, qOverload<int>(&QComboBox::activated), &MainWindow::applyFileType);
    on(m_ui.fileTypes, &FileTypeBox::choiceChanged, &MainWindow::applyFileType);
    on(m_ui.showSpared, &QPushButton::clicked, &MainWindow::showSparedEntries);
    on(m_ui.buildAction, &QAction::triggered, &MainWindow::buildList);
    on(m_ui.deleteAction, &QAction::triggered, &MainWindow::deleteAll);
    on(m_ui.deleteSelectedAction, &QAction::triggered, &MainWindow::deleteSelected);
    on(m_ui.removeAction, &QAction::triggered, &MainWindow::removeSelected);
    on(m_ui.printAction, &QAction::triggered, &MainWindow::printList);
    on(m_ui.hintsAction, &QAction::triggered, &MainWindow::toggleHints);
    on(m_ui.aboutAction, &QAction::triggered, &MainWindow::showAbout);
    on(m_ui.undoAction, &QAction::triggered, &MainWindow::undoLastCleanUp);
    on(m_ui.undoButton, &QPushButton::clicked, &MainWindow::undoLastCleanUp);
    on(m_ui.fileTypesAction, &QAction::triggered, &MainWindow::editFileTypes);
    connect(m_ui.exitAction, &QAction::triggered, this, &QWidget::close);
    // Move to Trash is one choice, in the File menu and beside Delete All.
    connect(m_ui.trashAction, &QAction::toggled, m_ui.moveToTrash, &QCheckBox::setChecked);
    connect(m_ui.moveToTrash, &QCheckBox::toggled, m_ui.trashAction, &QAction::setChecked);
    connect(m_ui.olderThan, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { m_keepStoredOlderThan = false; });
    // Cancel stops a run as soon as it is pressed (mouse or Space).
    connect(m_ui.buildButton, &QPushButton::pressed, this, [this] { cancelRun(); });
    // Delete in the result list takes the selected entries out of it.
    m_removeKey = new QShortcut(QKeySequence::Delete, m_ui.resultViews, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
    on(m_removeKey, &QShortcut::activated, &MainWindow::removeSelected);
    // Shift+Delete there deletes them from the disk, as Delete Selected.
    m_deleteSelectedKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), m_ui.resultViews,
                                        nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    on(m_deleteSelectedKey, &QShortcut::activated, &MainWindow::deleteSelected);
    connect(m_ui.list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showListMenu(m_ui.list, at); });
    connect(m_ui.projectTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showListMenu(m_ui.projectTree, at); });
    connect(m_ui.groupAction, &QAction::toggled, this,
            [this](bool grouped) { runGuarded([&] { setGroupedByProject(grouped); }); });
    updateDeleteSelected(false);
    connect(m_ui.directories, &DirectoryTree::directoryChanged, this, [this] { showDirectory(); });
    // The group keeps its bare caption until the folder first changes (a
    // saved folder that is the one started in is no change); the field
    // shows the folder from the start.
    m_ui.path->setText(fieldText(m_ui.directories->directory()));
    // folders are completed as they are typed; the model that knows them
    // watches the disk, so it is made when the user first types.
    connect(m_ui.path, &QLineEdit::textEdited, this, [this] {
        if (m_ui.path->completer())
            return;
        auto* folders = new QFileSystemModel(this);
        folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        folders->setRootPath(QStringLiteral("/"));
        auto* completer = new QCompleter(folders, this);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        m_ui.path->setCompleter(completer);
    });
    connect(m_ui.path, &QLineEdit::returnPressed, this,
            [this] { runGuarded([&] { openDirectory(QFile::encodeName(m_ui.path->text())); }); });
    connect(m_ui.list, &ResultListView::selectedRowsChanged, this, [this] { updateTotals(); });
    connect(m_ui.projectTree, &ProjectTreeView::selectedRowsChanged, this,
            [this] { updateTotals(); });
    connect(&m_session, &CleanupSession::progress, this, [this] { showProgress(); });
    connect(&m_session, &CleanupSession::finished, this,
            [this] { runGuarded([&] { runFinished(); }); });
    m_pendingTimer.setInterval(100);
    connect(&m_pendingTimer, &QTimer::timeout, this, [this] { applyPendingDirectory(); });
    connect(m_ui.outcome, &QLabel::linkActivated, this, [this] {
        runGuarded([&] {
            messageBoxes().ask(searchProblemsText(), QMessageBox::Information, QMessageBox::Ok,
                               QMessageBox::Ok, QMessageBox::Ok);
        });
    });
    qApp->installEventFilter(this);
}

MainSettings MainWindow::readSettings(const QByteArray& startDirectory) {
    QStringList problems;
    MainSettings values = m_settings.readMain(problems);
    for (const QString& problem : problems)
        messageBoxes().showError(problem);
    m_ui.fileTypes->setChosen(values.fileTypes,
                              values.fileTypeAmong(static_cast<int>(m_fileTypes.size())));
    applyFileType();
    m_ui.olderThan->setValue(values.olderThanDays);
    m_keepStoredOlderThan = values.keepStoredOlderThan;
    m_ui.includeSubdirs->setChecked(values.includeSubdirs);
    m_ui.confirm->setChecked(values.confirmOnDelete);
    m_ui.match->setChecked(values.matchUnits);
    m_showHints = values.showHints;
    m_ui.hintsAction->setChecked(m_showHints);
    m_ui.trashAction->setChecked(values.useTrash);
    m_ui.spareAction->setChecked(values.spareTracked);
    m_ui.exclude->setText(values.exclude);
    m_ui.groupAction->setChecked(values.groupByProject);
    // A directory asked for that cannot be entered leaves the stored one.
    if ((startDirectory.isEmpty() || !openDirectory(startDirectory)) &&
        !values.startDirectory.isEmpty())
        openDirectory(values.startDirectory);
    return values;
}

bool MainWindow::openDirectory(const QByteArray& dir) {
    // A question on screen is about the directory shown behind it, and a
    // run is about the one it started in: the directory waits.
    if (m_session.isBusy() || QApplication::activeModalWidget()) {
        m_pendingDirectory = dir;
        m_pendingTimer.start();
        return false;
    }
    // A value with a control character names no directory the user could
    // have meant (a NUL would even make the system read a shorter path), so
    // it is not tried at all.
    bool changed = false;
    if (isValidProfileValue(dir)) {
        const QByteArray volume = volumeOf(dir, m_ui.drives->volumes());
        changed = (volume == m_ui.drives->drive() || !m_ui.drives->setDrive(volume)) &&
                  !m_ui.directories->setDirectory(dir);
    }
    if (!changed)
        messageBoxes().ask(tr("Couldn't change to directory: %1").arg(displayName(dir)),
                           QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
                           QMessageBox::Ok);
    return changed;
}

void MainWindow::showDirectory() {
    m_ui.searchFrom->setTitle(tr("S&earch from: %1").arg(escapeMnemonics(m_ui.dirInfo->text())));
    m_ui.path->setText(fieldText(m_ui.directories->directory()));
}

void MainWindow::applyPendingDirectory() {
    if (m_session.isBusy() || QApplication::activeModalWidget() || m_closeWhenIdle)
        return;
    m_pendingTimer.stop();
    const QByteArray dir = std::exchange(m_pendingDirectory, QByteArray());
    if (!dir.isEmpty())
        runGuarded([&] { openDirectory(dir); });
}

void MainWindow::writeSettings() {
    MainSettings values;
    values.fileType = m_ui.fileTypes->currentType();
    if (const std::vector<int> chosen = m_ui.fileTypes->chosen(); chosen.size() >= 2)
        values.fileTypes = chosen;
    values.olderThanDays = m_ui.olderThan->value();
    values.keepStoredOlderThan = m_keepStoredOlderThan;
    values.includeSubdirs = m_ui.includeSubdirs->isChecked();
    values.confirmOnDelete = m_ui.confirm->isChecked();
    values.matchUnits = m_ui.match->isChecked();
    values.showHints = m_showHints;
    values.useTrash = m_ui.trashAction->isChecked();
    values.spareTracked = m_ui.spareAction->isChecked();
    values.exclude = m_ui.exclude->text();
    values.startDirectory = m_ui.directories->directory();
    values.windowGeometry = saveGeometry();
    values.splitter = m_ui.splitter->saveState();
    values.folderSplitter = m_ui.folderSplitter->saveState();
    values.groupByProject = m_ui.groupAction->isChecked();
    const QString refused = m_settings.writeMain(values);
    if (!refused.isEmpty())
        messageBoxes().showError(refused);
}

SearchRequest MainWindow::chosenTypes() const {
    return SearchRequest::forTypes(m_fileTypes, m_ui.fileTypes->chosen(),
                                   m_ui.directories->directory());
}

void MainWindow::applyFileType() {
    const SearchRequest chosen = chosenTypes();
    m_ui.files->setMask(chosen.masks.join(QLatin1Char(';')));
    const bool allowed = buildListAllowed(m_ui.files->mask()) && !m_session.isBusy();
    m_ui.buildButton->setEnabled(allowed || m_session.isBusy());
    m_ui.buildAction->setEnabled(allowed);
    m_ui.buildButton->setDefault(allowed);
    const std::vector<int> types = expandTypes(m_fileTypes, m_ui.fileTypes->chosen());
    m_ui.match->setVisible(std::any_of(types.begin(), types.end(), [&](int type) {
        return showsMatchOption(m_fileTypes[static_cast<size_t>(type)]);
    }));
}

void MainWindow::showSparedEntries() {
    SparedDialog dialog(m_session.sparedEntries(), this);
    dialog.exec();
    applyPendingDirectory();
}

void MainWindow::updateListState(bool addPlaceholder) {
    const bool entries = m_ui.list->count() > 0;
    m_ui.list->setEnabled(entries);
    m_ui.projectTree->setEnabled(entries);
    if (entries) {
        m_session.results().setPlaceholder(false);
        if (m_ui.list->currentRow() < 0)
            m_ui.list->setCurrentRow(0);
    } else if (addPlaceholder) {
        m_session.results().setPlaceholder(true);
    }
    // While a search fills the list, the commands on it stay away.
    const bool commands = entries && !m_session.isSearching();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui.removeButton, m_ui.printButton, m_ui.deleteButton})
        w->setVisible(commands);
    for (QAction* a : {m_ui.removeSeparator, m_ui.removeAction, m_ui.deleteAction,
                       m_ui.deleteSelectedAction, m_ui.printSeparator, m_ui.printAction})
        a->setVisible(commands);
    updateCaption();
    updateTotals();
}

void MainWindow::updateTotals() {
    const ResultListModel& list = m_session.results();
    m_ui.listTotal->setText(list.count() > 0 ? tallyText(list.tally()) : QString());
    const std::vector<int> rows = chosenRows();
    // Rows of one project say whose they are: a project's total is its
    // rows selected.
    const bool oneProject = !rows.empty() && list.projectNumber(rows.front()) != 0 &&
                            std::all_of(rows.begin(), rows.end(), [&](int row) {
                                return list.projectNumber(row) == list.projectNumber(rows.front());
                            });
    m_ui.selected->setText(rows.empty() ? QString()
                           : oneProject
                               ? tr("Selected in %1: %2")
                                     .arg(list.projectText(list.projectNumber(rows.front())),
                                          tallyText(list.tally(rows)))
                               : tr("Selected: %1").arg(tallyText(list.tally(rows))));
    updateDeleteSelected(!rows.empty());
}

void MainWindow::updateDeleteSelected(bool rowsSelected) {
    const bool usable = rowsSelected && !m_session.isBusy();
    m_ui.deleteSelectedAction->setEnabled(usable);
    // Unusable, the key does nothing at all. (It is made once the controls
    // are connected; the list shows its state before.)
    if (m_deleteSelectedKey)
        m_deleteSelectedKey->setEnabled(usable);
}

void MainWindow::showListMenu(QAbstractItemView* view, const QPoint& at) {
    // While a run goes on, Cancel is the only command; an empty list has
    // none to offer.
    if (m_session.isBusy() || m_session.filesListed() == 0)
        return;
    m_ui.listMenu->popup(view->viewport()->mapToGlobal(at));
}

bool MainWindow::groupedByProject() const {
    return m_ui.groupAction->isChecked();
}

std::vector<int> MainWindow::chosenRows() const {
    return groupedByProject() ? m_ui.projectTree->selectedRows() : m_ui.list->selectedRows();
}

void MainWindow::setGroupedByProject(bool on) {
    if (m_ui.groupAction->isChecked() != on)
        return m_ui.groupAction->setChecked(on); // comes back here through toggled
    QWidget* shown = on ? static_cast<QWidget*>(m_ui.projectTree) : m_ui.list;
    QWidget* hidden = on ? static_cast<QWidget*>(m_ui.list) : m_ui.projectTree;
    const bool hadFocus = hidden->hasFocus();
    // Grouped only while the tree shows: the flat list alone costs nothing
    // more while a search fills it.
    m_groups.setSourceModel(on ? &m_session.results() : nullptr);
    m_ui.resultViews->setCurrentWidget(shown);
    static_cast<ControlGroup*>(m_ui.results)->setMnemonicTarget(shown);
    if (on)
        m_ui.projectTree->showSortIndicator();
    else
        m_ui.list->showSortIndicator();
    if (hadFocus)
        shown->setFocus();
    updateTotals();
}

void MainWindow::updateCaption() {
    const ListFacts& facts = m_session.facts();
    const ListTally& tally = m_session.results().tally();
    const bool searching = m_session.isSearching();
    const QString dir = displayName(facts.startDir);
    const QFontMetrics metrics(m_ui.results->font());
    // The caption keeps its words; a long directory loses names from its
    // middle to fit, as "Search from:" does.
    // Until the window is shown, the group has no width of its own yet.
    const int room = m_ui.results->isVisible() ? m_ui.results->width() - 16 : INT_MAX;
    const QString caption =
        resultsCaption(tally,
                       minimizeDirName(dir,
                                       [&](const QString& shown) {
                                           return metrics.horizontalAdvance(resultsCaption(
                                                      tally, shown, facts, searching)) <= room;
                                       }),
                       facts, searching);
    // Too long even then: its start and its end (", incomplete") stay.
    QString shown = escapeMnemonics(
        room == INT_MAX ? caption : metrics.elidedText(caption, Qt::ElideMiddle, room));
    // The caption begins with the group's name, which carries the mnemonic
    // that takes the focus to the list.
    const QString name = tr("Res&ults");
    if (const QString plain = withoutMnemonic(name); shown.startsWith(plain))
        shown.replace(0, plain.size(), name);
    m_ui.results->setTitle(shown);
    m_ui.results->setToolTip(facts.startDir.isEmpty()
                                 ? QString()
                                 : resultsCaption(tally, dir, facts, searching) +
                                       QLatin1Char('\n') +
                                       tr("Filters: %1").arg(filtersText(facts.filters)));
}

void MainWindow::setRunning(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui.drives, m_ui.directories, m_ui.files, m_ui.includeSubdirs, m_ui.confirm,
             m_ui.match, m_ui.exclude, m_ui.olderThan, m_ui.moveToTrash, m_ui.fileTypes,
             m_ui.deleteButton, m_ui.removeButton, m_ui.printButton})
        w->setEnabled(!on);
    for (QAction* a : {m_ui.buildAction, m_ui.deleteAction, m_ui.removeAction, m_ui.printAction,
                       m_ui.trashAction, m_ui.spareAction, m_ui.hintsAction, m_ui.aboutAction,
                       m_ui.fileTypesAction})
        a->setEnabled(!on);
    m_ui.helpMenu->menuAction()->setEnabled(!on);
    m_ui.editMenu->menuAction()->setEnabled(!on);
    if (on)
        m_offerUndo = false;
    updateUndo();
    m_removeKey->setEnabled(!on);
    updateDeleteSelected(!on && !chosenRows().empty());
    m_ui.path->setEnabled(!on);
    m_ui.list->setSortable(!on);
    m_ui.projectTree->setSortable(!on);
    m_ui.list->setRunGoingOn(on);
    setAcceptDrops(!on);
    m_ui.buildButton->setText(on ? tr("&Cancel") : m_buildCaption);
    m_ui.buildButton->setEnabled(true);
    // The window stays usable (the list scrolls), so the cursor says
    // "working", not "wait".
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void MainWindow::showCounts(std::int32_t totalDirs, std::int32_t filesFound) {
    m_ui.totalDirs->setText(counterText(totalDirs));
    m_ui.filesFound->setText(counterText(filesFound));
    // A screen reader says each counter with its caption.
    for (QLabel* counter : {m_ui.totalDirs, m_ui.filesFound})
        counter->setAccessibleName(
            (counter == m_ui.totalDirs ? m_ui.totalDirsHeading : m_ui.filesFoundHeading)->text() +
            QLatin1Char(' ') + counter->text());
    const bool counted = m_session.isBusy() || totalDirs > 0;
    const std::int32_t spared = counted ? m_session.spared() : 0;
    const std::int32_t undecided = counted ? m_session.undecided() : 0;
    const std::int32_t notBuilt = counted ? m_session.notBuildFolders() : 0;
    m_ui.spared->setText(sparedText(spared, undecided, notBuilt));
    m_ui.spared->setVisible((spared > 0 || undecided > 0 || notBuilt > 0) &&
                            !m_ui.filesFound->isHidden());
    // What was spared can be looked at once the search has ended.
    m_ui.showSpared->setVisible(m_ui.spared->isVisibleTo(this) && !m_session.isBusy() &&
                                !m_session.sparedEntries().empty());
}

void MainWindow::showProgress() {
    if (m_session.isSearching()) {
        showCounts(m_session.totalDirs(), m_session.filesFound());
        if (m_ui.list->count() > 0 && !m_ui.list->isEnabled()) {
            m_session.results().setPlaceholder(false);
            m_ui.list->setEnabled(true);
            m_ui.projectTree->setEnabled(true);
        }
        updateTotals();
    } else if (m_session.isDeleting()) {
        m_ui.progress->setText(tr("Deleted %1 of %2")
                                   .arg(QLocale().toString(m_session.deletedSoFar()),
                                        QLocale().toString(m_session.deletionTotal())));
    }
    updateCaption();
}

void MainWindow::toggleHints() {
    m_showHints = !m_showHints;
    m_ui.hintsAction->setChecked(m_showHints);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A mnemonic presses its button or check box at once. The control's
    // own handling would click a tenth of a second later, when a run may
    // have started or ended meanwhile: Cancel would start a new search, and
    // a check box would change under a run that has disabled it.
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->window() == this) {
            if (button == m_ui.buildButton && m_session.isBusy())
                cancelRun();
            else if (button->isEnabled())
                button->click();
            return true;
        }
    }
    // An Alt key that no shown control took (the letter of a hidden command)
    // is no text: the folder field would take it as a letter typed, and
    // Build List would then try a folder nobody named.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* field = qobject_cast<QWidget*>(watched);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
            !key->text().isEmpty() && field && field->window() == this &&
            (qobject_cast<QLineEdit*>(field) || qobject_cast<QAbstractSpinBox*>(field) ||
             qobject_cast<QComboBox*>(field)))
            return true;
    }
    if (watched == m_ui.results && event->type() == QEvent::Resize)
        updateCaption();
    if (event->type() == QEvent::ToolTip && !m_showHints) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Escape and Enter stop a run, as the Cancel button does; nothing else
    // is pressed while one goes on.
    if (m_session.isBusy() && (enter || event->key() == Qt::Key_Escape)) {
        cancelRun();
        event->accept();
        return;
    }
    if (!enter)
        return QMainWindow::keyPressEvent(event);
    event->accept();
    QWidget* focus = focusWidget();
    // A push button with the focus is pressed, as everywhere on this
    // desktop: Enter on Delete All must never rebuild the list instead.
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        if (button->isEnabled() && button->isVisible())
            button->click();
        return;
    }
    // The list the user has reviewed is never thrown away by a key: not
    // from inside it, nor while no control has the focus. Enter in the
    // folder field goes to that folder, and nothing more.
    if (!focus || focus == m_ui.path || m_ui.resultViews->isAncestorOf(focus))
        return;
    // Elsewhere Enter presses the default button, as in a dialog, at once
    // (as a mnemonic does).
    if (m_ui.buildButton->isDefault() && m_ui.buildButton->isEnabled() &&
        m_ui.buildButton->isVisible())
        m_ui.buildButton->click();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    updateCaption();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_session.isBusy())
        return event->accept();
    // A run stops after the current file and the window closes when it has
    // ended; a question it waits on is answered as Escape answers it.
    m_closeWhenIdle = true;
    cancelRun();
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
    event->ignore();
}

void MainWindow::cancelRun() {
    if (!m_session.isBusy() || !m_ui.buildButton->isEnabled())
        return;
    m_session.cancel();
    // Disabled until the run has ended: the request cannot be repeated.
    m_ui.buildButton->setEnabled(false);
}

void MainWindow::buildList() {
    if (m_session.isBusy())
        return cancelRun();
    SearchRequest request = chosenTypes();
    if (const QString why = typeChoiceProblem(m_fileTypes, m_ui.fileTypes->chosen());
        !why.isEmpty()) {
        messageBoxes().showError(why);
        return;
    }
    if (!buildListAllowed(request.masks.join(QLatin1Char(';'))))
        return;
    // A folder typed into the field is the one searched, as if Enter had
    // been pressed first; one that cannot be entered says so and nothing is
    // searched.
    if (m_ui.path->text() != fieldText(m_ui.directories->directory()) &&
        !openDirectory(QFile::encodeName(m_ui.path->text())))
        return;
    const QStringList exclude = excludePatterns(m_ui.exclude->text());
    for (const QString& pattern : exclude) {
        const QString why = excludeProblem(pattern);
        if (why.isEmpty())
            continue;
        messageBoxes().showError(tr("Skip folders: %1.").arg(why));
        m_ui.exclude->setFocus(Qt::OtherFocusReason);
        m_ui.exclude->selectAll();
        return;
    }
    m_focusBefore = QApplication::focusWidget();
    request.startDir = m_ui.directories->directory();
    request.filters = shownFilters();
    m_session.startBuildList(request);
    if (!m_session.isSearching())
        return;
    showOutcome(QString());
    setRunning(true);
    showCounts(0, 0);
    // Empty and disabled until the first match: no "<none>" while searching.
    updateListState(false);
}

ListFilters MainWindow::shownFilters() const {
    ListFilters filters;
    filters.olderThanDays = m_ui.olderThan->value();
    filters.includeSubdirs = m_ui.includeSubdirs->isChecked();
    filters.exclude = excludePatterns(m_ui.exclude->text());
    filters.spareTracked = m_ui.spareAction->isChecked();
    return filters;
}

void MainWindow::deleteAll() {
    startDeletion(DeleteScope::All);
}

void MainWindow::deleteSelected() {
    startDeletion(DeleteScope::Selected);
}

void MainWindow::startDeletion(DeleteScope scope) {
    if (m_session.isBusy() || m_session.filesListed() == 0)
        return;
    const std::vector<int> rows =
        scope == DeleteScope::Selected ? chosenRows() : std::vector<int>();
    if (scope == DeleteScope::Selected && rows.empty())
        return;
    m_focusBefore = QApplication::focusWidget();
    const bool toTrash = m_ui.trashAction->isChecked();
    DeleteOptions options;
    options.confirmEach = m_ui.confirm->isChecked();
    options.matchUnits = m_ui.match->isChecked();
    options.toTrash = toTrash;
    options.spareTracked = m_ui.spareAction->isChecked();
    options.shown = {m_ui.directories->directory(), chosenTypes().fileType, shownFilters()};
    m_questions = std::make_unique<MessageBoxQuestions>();
    if (scope == DeleteScope::Selected)
        m_session.startDeleteSelected(rows, options, *m_questions);
    else
        m_session.startDeleteAll(options, *m_questions);
    if (!m_session.isDeleting())
        return;
    showOutcome(QString());
    setRunning(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.totalDirsHeading, m_ui.totalDirs,
                                                      m_ui.filesFoundHeading, m_ui.filesFound})
        w->setVisible(false);
    m_ui.progress->setVisible(true);
    showProgress();
}

void MainWindow::runFinished() {
    const bool deleted = m_questions != nullptr;
    const bool undone = m_undoing;
    m_undoing = false;
    setRunning(false);
    applyFileType(); // Build List as the catalogue entry allows it
    if (undone) {
        const RestoreOutcome& restore = m_session.lastRestore();
        QStringList details;
        for (const NotRestored& n : restore.notRestored)
            details << notRestoredText(n);
        QString summary = restoreSummaryText(restore);
        if (const int unlisted = m_session.putBackBelowList())
            summary += QLatin1Char(' ') + putBackNotListedText(unlisted);
        showOutcome(summary, details.join(QLatin1Char('\n')));
        // What could not come back yet, or was not tried, may be tried
        // again.
        m_offerUndo = !restore.left.empty() || restore.cancelled;
        updateUndo();
        m_ui.files->reread();
        m_ui.directories->reread(); // folders put back come back to the tree
    } else if (deleted) {
        m_questions.reset();
        m_ui.progress->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*>{m_ui.totalDirsHeading, m_ui.totalDirs,
                                                          m_ui.filesFoundHeading, m_ui.filesFound})
            w->setVisible(true);
        const bool toTrash = m_session.lastDeletionToTrash();
        QString summary = deleteSummaryText(toTrash, m_session.lastSummary());
        if (const std::error_code error = m_session.lastUndoRecordError())
            summary += QLatin1Char(' ') + undoUnavailableText(UndoRecord(), error);
        // What the list's rules kept just before it went, each with why,
        // a click (or Enter) away.
        QStringList kept;
        for (const KeptEntry& entry : m_session.keptEntries())
            kept << keptEntryText(entry, m_session.facts());
        showOutcome(summary, kept.join(QLatin1Char('\n')));
        m_offerUndo = toTrash && m_session.lastSummary().deleted > 0;
        updateUndo();
        m_ui.list->setCurrentRow(0);
        updateListState(true);
        m_ui.files->reread();
        m_ui.directories->reread(); // deleted folders leave the tree
        if (!m_session.skippedFailures().empty() && !m_closeWhenIdle)
            messageBoxes().ask(skippedFailuresText(toTrash, m_session.skippedFailures()),
                               QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
                               QMessageBox::Ok);
        if (m_session.lastSummary().stoppedBy && !m_closeWhenIdle)
            messageBoxes().showError(deletionStoppedText(toTrash, m_session.lastSummary()));
    } else {
        showCounts(m_session.totalDirs(), m_session.filesFound());
        updateListState(true);
        // Folders that could not be read, and work trees whose records could
        // not be (nothing in them is listed), are named under the list, a
        // click (or Enter) away.
        const QString unreadable = searchProblemsText();
        if (!unreadable.isEmpty()) {
            QStringList summary;
            if (const size_t n = m_session.unreadableFolders().size())
                summary << unreadableSummaryText(n);
            if (!m_session.recordsProblems().empty())
                summary << recordsProblemsSummaryText(m_session.recordsProblems());
            showOutcome(summary.join(QStringLiteral("; ")), unreadable);
        } else if (m_session.outsideGit()) {
            showOutcome(outsideGitText());
        }
        // A walk that fails is reported; the window is idle again with
        // whatever was found.
        if (m_session.lastError() && !m_closeWhenIdle)
            messageBoxes().showError(
                m_session.facts().root
                    ? searchFailedText(m_session.lastError(), m_session.lastErrorDetail())
                    : QString::fromStdString(walkErrorText(m_session.lastError())));
    }
    if (m_focusBefore && m_focusBefore->isEnabled() && m_focusBefore->isVisible())
        m_focusBefore->setFocus();
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        close();
        return;
    }
    applyPendingDirectory();
}

void MainWindow::undoLastCleanUp() {
    if (m_session.isBusy())
        return;
    std::error_code error;
    const UndoRecord record = m_session.lastCleanUp(error);
    if (error || !record.canUndo()) {
        updateUndo();
        return;
    }
    if (messageBoxes().ask(undoQuestionText(record), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                           QMessageBox::No) != QMessageBox::Yes)
        return;
    m_focusBefore = QApplication::focusWidget();
    // What the question named, and nothing recorded since.
    m_session.startUndo(record);
    if (!m_session.isBusy())
        return;
    m_undoing = true;
    showOutcome(QString());
    setRunning(true);
}

void MainWindow::updateUndo() {
    std::error_code error;
    const UndoRecord record = m_session.lastCleanUp(error);
    const bool can = !error && record.canUndo() && !m_session.isBusy();
    m_ui.undoAction->setEnabled(can);
    const QString hint = can ? undoQuestionText(record) : undoUnavailableText(record, error);
    m_ui.undoAction->setStatusTip(hint);
    m_ui.undoAction->setToolTip(hint);
    m_ui.undoButton->setToolTip(hint);
    m_ui.undoButton->setVisible(can && m_offerUndo);
}

void MainWindow::showOutcome(const QString& text, const QString& details) {
    m_ui.outcome->setToolTip(details);
    if (details.isEmpty()) {
        m_ui.outcome->setTextFormat(Qt::PlainText);
        m_ui.outcome->setText(text);
        // Nothing to press: not a stop for Tab.
        m_ui.outcome->setTextInteractionFlags(Qt::NoTextInteraction);
        return;
    }
    m_ui.outcome->setTextFormat(Qt::RichText);
    m_ui.outcome->setText(QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() +
                          QStringLiteral("</a>"));
    m_ui.outcome->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
}

QString MainWindow::searchProblemsText() const {
    QStringList parts;
    for (const auto& [path, problem] : m_session.recordsProblems())
        parts << recordsProblemText(path, problem);
    if (!m_session.unreadableFolders().empty())
        parts << unreadableFoldersText(m_session.unreadableFolders());
    return parts.join(QStringLiteral("\n\n"));
}

void MainWindow::removeSelected() {
    if (m_session.isBusy())
        return;
    const int remembered = m_ui.list->currentRow();
    std::vector<bool> selected(static_cast<size_t>(m_ui.list->count()), false);
    for (const int row : chosenRows())
        selected[static_cast<size_t>(row)] = true;
    if (m_session.removeRows(selected) == 0) {
        messageBoxes().ask(tr("Please highlight file(s) to remove first."),
                           QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
                           QMessageBox::Ok);
        return;
    }
    // The new current entry is selected too, so that Delete again takes it
    // out as well. (Grouped, the tree keeps its place among the projects.)
    const bool grouped = groupedByProject();
    if (const auto row = currentRowAfterRemoval(remembered, selected); row && !grouped)
        m_ui.list->setCurrentRow(*row, true);
    updateListState(true);
    if (!grouped && m_ui.list->count() > 0 && m_ui.list->selectedRows().empty())
        m_ui.list->setCurrentRow(std::max(0, m_ui.list->currentRow()), true);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() &&
        QFileInfo(urls.front().toLocalFile()).isDir())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    const QByteArray dir = QFile::encodeName(urls.front().toLocalFile());
    // Answered once the drop is over: a box must not open inside it.
    QTimer::singleShot(0, this, [this, dir] { runGuarded([&] { openDirectory(dir); }); });
}

void MainWindow::printList() {
    if (m_session.isBusy())
        return;
    // The counters as the window shows them, and the list's columns and
    // total as the lines under it show them.
    const ResultListModel& results = m_session.results();
    PrintFacts facts;
    facts.startDir = displayName(m_session.startDir());
    facts.searchedSubdirs = m_session.searchedSubdirs();
    facts.totalDirs = m_ui.totalDirs->text();
    facts.entriesFound = m_ui.filesFound->text();
    facts.listed = tallyText(results.tally());
    const PrintedList lines(results, results.shownColumns());
    auto* dialog = new PrintDialog(m_settings.fileName(), facts, lines, nullptr);
    dialog->exec();
    applyPendingDirectory();
}

void MainWindow::showAbout() {
    if (m_session.isBusy())
        return;
    auto* about = new AboutDialog(nullptr);
    about->exec();
    applyPendingDirectory();
}

void MainWindow::editFileTypes() {
    if (m_session.isBusy())
        return;
    auto* dialog = new FileTypesDialog(
        m_settings.fileName(), m_ui.fileTypes->currentType(),
        m_fileTypes.at(static_cast<size_t>(std::max(0, m_ui.fileTypes->currentType()))), nullptr);
    connect(dialog, &FileTypesDialog::saved, this, [this](int select) {
        // Read back as every later start reads them: the built-in entries,
        // then the user's own.
        QStringList skipped;
        m_fileTypes = m_settings.fileTypes(skipped);
        m_ui.fileTypes->setTypes(m_fileTypes);
        m_ui.fileTypes->setChosen({select}, kDefaultFileType);
        applyFileType();
    });
    dialog->exec();
    applyPendingDirectory();
}

void MainWindow::activate() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace Varnolt
