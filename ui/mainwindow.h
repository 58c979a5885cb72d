// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the selectors, the file type catalogue, the options, the
// result list with its counters, and the commands on them. It shows the
// cleanup session's state and forwards the commands to it.

#include "core/catalogue.h"
#include "core/cleanupsession.h"
#include "core/settings.h"
#include "ui/mainwindowform.h"

#include <QMainWindow>

#include <cstdint>

namespace Varnolt {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // SettingsFile overrides where the settings live (tests); empty means
    // the place worked out from the executable. StartDirectory, when given,
    // is searched from in place of the stored directory.
    explicit MainWindow(const QString& SettingsFile = QString(),
                        const QByteArray& StartDirectory = QByteArray(), QWidget* Parent = nullptr);
    ~MainWindow() override;

    CleanupSession& session() { return m_session; }
    const QString& settingsFileName() const { return m_settings.fileName(); }
    bool showsHints() const { return m_showHints; }

public slots:
    // Starts a search, or stops the running one.
    void buildList();
    void deleteAll();
    void removeSelected();
    void printList();
    void showAbout();
    void toggleHints();
    // Applies the chosen catalogue entry: the file list's masks, Build List
    // and the Match check box.
    void applyFileType();
    // Brings the window to the front (a second copy of the program asked).
    void activate();
    // Makes Dir the directory to search from; a directory that cannot be
    // entered gets the "Couldn't change to directory" box. Nothing changes
    // while a search or a deletion runs or a dialog is open. True when Dir
    // is now shown.
    bool openDirectory(const QByteArray& Dir);
    void showCounts(std::int32_t TotalDirs, std::int32_t FilesFound);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void connectControls();
    void readSettings(const QByteArray& StartDirectory);
    void writeSettings();
    void updateListState(bool AddPlaceholder);
    // Everything that could change a run's inputs or act on the list.
    void setInputsEnabled(bool On);
    void cancelSearch();
    const FileType& selectedFileType() const;

    CleanupSession m_session;
    Settings m_settings;
    QStringList m_skippedTypes; // the user's file types that could not be used
    std::vector<FileType> m_fileTypes;
    bool m_showHints = true;

    MainWindowForm m_ui;
};

} // namespace Varnolt
