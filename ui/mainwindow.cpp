// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow.h"

#include "core/displayname.h"
#include "core/errors.h"
#include "core/programinfo.h"
#include "core/volumes.h"
#include "platform/guard.h"
#include "platform/messageboxes.h"
#include "platform/widgets.h"
#include "ui/aboutdialog.h"
#include "ui/directorywidgets.h"
#include "ui/look.h"
#include "ui/messageboxquestions.h"
#include "ui/printdialog.h"
#include "ui/resultlistview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace Varnolt {

namespace {

// A command as a button, menu item or key runs it: errors end at the guard.
auto guarded(MainWindow* Window, void (MainWindow::*Handler)()) {
    return [Window, Handler] { runGuarded([&] { (Window->*Handler)(); }); };
}

} // namespace

MainWindow::MainWindow(const QString& SettingsFile, const QByteArray& StartDirectory,
                       QWidget* Parent)
    : QMainWindow(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_settings(SettingsFile.isEmpty()
                     ? Settings::fileNameFor(QCoreApplication::applicationFilePath())
                     : SettingsFile),
      m_fileTypes(m_settings.fileTypes(m_skippedTypes)) {
    m_ui.setupUi(this, m_fileTypes);
    m_ui.list->setResults(&m_session.results());
    updateListState(true);
    // The directory the program started in, unless the settings say otherwise.
    if (m_ui.directories->setDirectory(QFile::encodeName(QDir::currentPath())))
        m_ui.directories->setDirectory(QFile::encodeName(QDir::homePath()));
    connectControls();
    readSettings(StartDirectory);
    m_ui.list->setScrollWidth(2 * m_ui.list->width());
    // One warning, once the window is up, names every file type of the
    // user's that could not be used; the rest of the program starts as usual.
    if (!m_skippedTypes.isEmpty())
        QTimer::singleShot(0, this, [this] {
            messageBoxes().ask(m_settings.skippedTypesText(m_skippedTypes), DialogType::Warning,
                               mbOK, mbOK, ModalResult::OK);
        });
    centerOnScreen(*this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    runGuarded([&] { writeSettings(); });
}

void MainWindow::connectControls() {
    const auto on = [this](auto* Sender, auto Signal, void (MainWindow::*Handler)()) {
        connect(Sender, Signal, this, guarded(this, Handler));
    };
    on(m_ui.buildButton, &QPushButton::clicked, &MainWindow::buildList);
    on(m_ui.deleteButton, &QPushButton::clicked, &MainWindow::deleteAll);
    on(m_ui.removeButton, &QPushButton::clicked, &MainWindow::removeSelected);
    on(m_ui.printButton, &QPushButton::clicked, &MainWindow::printList);
    on(m_ui.fileTypes, qOverload<int>(&QComboBox::activated), &MainWindow::applyFileType);
    on(m_ui.buildAction, &QAction::triggered, &MainWindow::buildList);
    on(m_ui.deleteAction, &QAction::triggered, &MainWindow::deleteAll);
    on(m_ui.removeAction, &QAction::triggered, &MainWindow::removeSelected);
    on(m_ui.printAction, &QAction::triggered, &MainWindow::printList);
    on(m_ui.hintsAction, &QAction::triggered, &MainWindow::toggleHints);
    on(m_ui.aboutAction, &QAction::triggered, &MainWindow::showAbout);
    connect(m_ui.exitAction, &QAction::triggered, this, &QWidget::close);
    // Cancel stops a search as soon as it is pressed (mouse or Space).
    connect(m_ui.buildButton, &QPushButton::pressed, this, [this] { cancelSearch(); });
    // Delete in the result list takes the selected entries out of it.
    auto* removeKey = new QShortcut(QKeySequence::Delete, m_ui.list, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    on(removeKey, &QShortcut::activated, &MainWindow::removeSelected);
    connect(m_ui.directories, &DirectoryListBox::directoryChanged, this, [this] {
        m_ui.searchFrom->setTitle(QStringLiteral("Search from: ") + m_ui.dirInfo->text());
    });
    // While a run lets input in, the counters and the list follow it.
    connect(&m_session, &CleanupSession::progress, this, [this] {
        showCounts(m_session.totalDirs(), m_session.filesFound());
        if (m_session.isSearching())
            m_ui.list->scrollToTop();
    });
    qApp->installEventFilter(this);
}

void MainWindow::readSettings(const QByteArray& StartDirectory) {
    QStringList problems;
    const MainSettings values = m_settings.readMain(problems);
    for (const QString& problem : problems)
        messageBoxes().showError(problem);
    const int index = values.fileTypeAmong(m_ui.fileTypes->count());
    m_ui.fileTypes->setCurrentIndex(index);
    applyFileType();
    m_ui.includeSubdirs->setChecked(values.includeSubdirs);
    m_ui.confirm->setChecked(values.confirmOnDelete);
    m_ui.match->setChecked(values.matchUnits);
    m_showHints = values.showHints;
    m_ui.hintsAction->setChecked(m_showHints);
    m_ui.trashAction->setChecked(values.useTrash);
    // A directory asked for that cannot be entered leaves the stored one.
    if ((StartDirectory.isEmpty() || !openDirectory(StartDirectory)) &&
        !values.startDirectory.isEmpty())
        openDirectory(values.startDirectory);
}

bool MainWindow::openDirectory(const QByteArray& Dir) {
    // A question on screen is about the directory shown behind it.
    if (m_session.isSearching() || m_session.isDeleting() || QApplication::activeModalWidget())
        return false;
    // A value with a control character names no directory the user could
    // have meant (a NUL would even make the system read a shorter path), so
    // it is not tried at all.
    bool changed = false;
    if (isValidProfileValue(Dir)) {
        const QByteArray volume = volumeOf(Dir, m_ui.drives->volumes());
        changed = (volume == m_ui.drives->drive() || !m_ui.drives->setDrive(volume)) &&
                  !m_ui.directories->setDirectory(Dir);
    }
    if (!changed)
        messageBoxes().ask(QStringLiteral("Couldn't change to directory: ") + displayName(Dir),
                           DialogType::Error, mbOK, mbOK, ModalResult::OK);
    return changed;
}

void MainWindow::writeSettings() {
    MainSettings values;
    values.fileType = m_ui.fileTypes->currentIndex();
    values.includeSubdirs = m_ui.includeSubdirs->isChecked();
    values.confirmOnDelete = m_ui.confirm->isChecked();
    values.matchUnits = m_ui.match->isChecked();
    values.showHints = m_showHints;
    values.useTrash = m_ui.trashAction->isChecked();
    values.startDirectory = m_ui.directories->directory();
    const QString refused = m_settings.writeMain(values);
    if (!refused.isEmpty())
        messageBoxes().showError(refused);
}

const FileType& MainWindow::selectedFileType() const {
    return m_fileTypes.at(static_cast<size_t>(std::max(0, m_ui.fileTypes->currentIndex())));
}

void MainWindow::applyFileType() {
    const FileType& type = selectedFileType();
    m_ui.files->setMask(type.masks);
    const bool allowed = buildListAllowed(m_ui.files->mask());
    m_ui.buildButton->setEnabled(allowed);
    m_ui.buildAction->setEnabled(allowed);
    m_ui.buildButton->setDefault(allowed);
    m_ui.match->setVisible(showsMatchOption(type.description));
}

void MainWindow::updateListState(bool AddPlaceholder) {
    const bool entries = m_ui.list->count() > 0;
    m_ui.list->setEnabled(entries);
    if (entries) {
        m_session.results().setPlaceholder(false);
        if (m_ui.list->currentRow() < 0)
            m_ui.list->setCurrentRow(0);
    } else if (AddPlaceholder) {
        m_session.results().setPlaceholder(true);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui.removeButton, m_ui.printButton, m_ui.deleteButton})
        w->setVisible(entries);
    for (QAction* a : {m_ui.removeSeparator, m_ui.removeAction, m_ui.deleteAction,
                       m_ui.printSeparator, m_ui.printAction})
        a->setVisible(entries);
}

void MainWindow::setInputsEnabled(bool On) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.drives, m_ui.directories, m_ui.files,
                                                      m_ui.includeSubdirs, m_ui.confirm, m_ui.match,
                                                      m_ui.fileTypes})
        w->setEnabled(On);
    m_ui.helpMenu->menuAction()->setEnabled(On);
}

void MainWindow::showCounts(std::int32_t TotalDirs, std::int32_t FilesFound) {
    m_ui.totalDirs->setText(QString::number(TotalDirs));
    m_ui.filesFound->setText(QString::number(FilesFound));
    fitCounter(m_ui.totalDirs, m_ui.totalDirsHeading, 75, m_ui.filesFoundHeading->x() - 3);
    fitCounter(m_ui.filesFound, m_ui.filesFoundHeading, 231,
               m_ui.results->contentsRect().right() - 1);
}

void MainWindow::toggleHints() {
    m_showHints = !m_showHints;
    m_ui.hintsAction->setChecked(m_showHints);
}

bool MainWindow::eventFilter(QObject* Watched, QEvent* Event) {
    // The mnemonic of Cancel stops the search at once. The button's own
    // handling would click a tenth of a second later, when the search may
    // be over and the click would start a new one.
    if (Watched == m_ui.buildButton && Event->type() == QEvent::Shortcut &&
        m_session.isSearching()) {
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
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Escape and Enter stop a running search, as the Cancel button does.
    if (m_session.isSearching() && (enter || Event->key() == Qt::Key_Escape)) {
        cancelSearch();
        Event->accept();
        return;
    }
    if (!enter)
        return QMainWindow::keyPressEvent(Event);
    Event->accept();
    QWidget* focus = focusWidget();
    // A push button with the focus is pressed, as everywhere on this
    // desktop: Enter on Delete All must never rebuild the list instead.
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        if (button->isEnabled() && button->isVisible())
            button->click();
        return;
    }
    // The list the user has reviewed is never thrown away by a key: not
    // from inside it, nor while no control has the focus.
    if (!focus || focus == m_ui.list || m_ui.list->isAncestorOf(focus))
        return;
    // Elsewhere Enter presses the default button, as in a dialog.
    if (m_ui.buildButton->isDefault() && m_ui.buildButton->isEnabled() &&
        m_ui.buildButton->isVisible())
        m_ui.buildButton->animateClick();
}

void MainWindow::closeEvent(QCloseEvent* Event) {
    // A search or a deletion that runs stops after the current file.
    m_session.cancel();
    Event->accept();
}

void MainWindow::cancelSearch() {
    if (!m_session.isSearching() || !m_ui.buildButton->isEnabled())
        return;
    m_session.cancel();
    // Disabled until the search has ended: the request cannot be repeated.
    m_ui.buildButton->setEnabled(false);
}

void MainWindow::buildList() {
    if (m_session.isSearching())
        return cancelSearch();
    // The focus goes back where it was: disabling the inputs takes it away.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    m_ui.buildButton->setEnabled(false);
    m_ui.buildAction->setEnabled(false);
    setInputsEnabled(false);
    showCounts(0, 0);
    const QCursor savedCursor = cursor();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    m_ui.list->setEnabled(false);
    m_ui.list->setFilling(true);
    const QString savedCaption = m_ui.buildButton->text();
    m_ui.buildButton->setText(QStringLiteral("&Cancel"));
    m_ui.buildButton->setEnabled(true);
    const std::error_code error =
        m_session.buildList(m_ui.directories->directory(), splitMasks(selectedFileType().masks),
                            m_ui.includeSubdirs->isChecked());
    updateListState(false);
    // A walk that fails is reported; the end steps still bring the window
    // back to idle with whatever was found.
    if (error)
        messageBoxes().showError(QString::fromStdString(walkErrorText(error)));
    m_ui.list->setFilling(false);
    showCounts(m_session.totalDirs(), m_session.filesFound());
    m_ui.buildButton->setEnabled(false);
    updateListState(true);
    setCursor(savedCursor);
    QCoreApplication::processEvents();
    setInputsEnabled(true);
    m_ui.buildButton->setText(savedCaption);
    m_ui.buildButton->setEnabled(true);
    m_ui.buildAction->setEnabled(true);
    if (focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
}

void MainWindow::deleteAll() {
    // While it runs, nothing that could act on the list is enabled, the busy
    // cursor shows, and entries leave the list as they go.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QCursor savedCursor = cursor();
    setInputsEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui.buildButton, m_ui.deleteButton, m_ui.removeButton, m_ui.printButton, m_ui.list})
        w->setEnabled(false);
    for (QAction* a : {m_ui.buildAction, m_ui.deleteAction, m_ui.removeAction, m_ui.printAction})
        a->setEnabled(false);
    setCursor(Qt::WaitCursor);
    const bool toTrash = m_ui.trashAction->isChecked();
    MessageBoxQuestions questions(toTrash);
    m_session.deleteAll({m_ui.confirm->isChecked(), m_ui.match->isChecked(), toTrash}, questions);
    setCursor(savedCursor);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.deleteButton, m_ui.removeButton,
                                                      m_ui.printButton, m_ui.list})
        w->setEnabled(true);
    for (QAction* a : {m_ui.deleteAction, m_ui.removeAction, m_ui.printAction})
        a->setEnabled(true);
    setInputsEnabled(true);
    applyFileType(); // Build List as the catalogue entry allows it
    m_ui.list->setCurrentRow(0);
    updateListState(true);
    m_ui.files->reread();
    if (focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
}

void MainWindow::removeSelected() {
    const int remembered = m_ui.list->currentRow();
    std::vector<bool> selected(static_cast<size_t>(m_ui.list->count()), false);
    for (const QModelIndex& index : m_ui.list->selectionModel()->selectedIndexes())
        if (index.row() < m_ui.list->count())
            selected[static_cast<size_t>(index.row())] = true;
    if (m_session.removeRows(selected) == 0) {
        messageBoxes().ask(QStringLiteral("Please highlight file(s) to remove first."),
                           DialogType::Information, mbOK, mbOK, ModalResult::OK);
        return;
    }
    if (const auto row = currentRowAfterRemoval(remembered, m_ui.list->count()))
        m_ui.list->setCurrentRow(*row);
    updateListState(true);
}

void MainWindow::printList() {
    PrintFacts facts;
    facts.startDir = displayName(m_session.startDir());
    facts.searchedSubdirs = m_session.searchedSubdirs();
    facts.totalDirs = QString::number(m_session.totalDirs());
    facts.filesFound = QString::number(m_session.filesFound());
    facts.filesListed = QString::number(m_session.filesListed());
    auto* dialog = new PrintDialog(m_settings.fileName(), facts, m_session.results(), nullptr);
    dialog->exec();
}

void MainWindow::showAbout() {
    auto* about = new AboutDialog(nullptr);
    about->exec();
}

void MainWindow::activate() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace Varnolt
