// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window on a private settings file, started in a fixture directory.

#include "directorywidgets.h"
#include "filetypebox.h"
#include "mainwindow.h"
#include "resultlistview.h"
#include "support/fakeboxes.h"
#include "support/fakechooser.h"
#include "support/temptree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QtTest/QTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace TestSupport {

// The main window's controls, found by their object names as a user of the
// window would find them; the window keeps its own members private.
struct MainWindowControls {
    explicit MainWindowControls(const QWidget& window);

    QLabel* lblAppName;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QGroupBox* grpSearchFrom;
    QLabel* lblDirInfo;
    Varnolt::DriveComboBox* driveComboBox1;
    Varnolt::DirectoryTree* directoryListBox1;
    Varnolt::FileListBox* fileListBox1;
    Varnolt::FileTypeBox* fileMask1;
    QCheckBox* chkIncludeSubdirs;
    QCheckBox* chkConfirm;
    QCheckBox* chkMatch;
    QSpinBox* spnOlderThan;
    QPushButton* btnDeleteFile;
    QPushButton* btnBuildList;
    QGroupBox* grpResults;
    QPushButton* btnRemove;
    QPushButton* btnPrint;
    Varnolt::ResultListView* listBox1;
    QLabel* lblTotDirsHdg;
    QLabel* labelTotDirs;
    QLabel* lblFilesFoundHdg;
    QLabel* labelFilesFound;
    QLabel* lblProgress;
    QLabel* lblOutcome;
    QLabel* lblListTotal;
    QLabel* lblSelected;
    QLineEdit* edtPath;
    QMenu* f1;
    QMenu* e1;
    QMenu* h1;
    QAction* mnuBuildList;
    QAction* fileDelete;
    QAction* filePrint1;
    QAction* fileRemove;
    QAction* mnuMoveToTrash;
    QAction* mnuUndoMoveToTrash;
    QPushButton* btnUndo;
    QAction* mnuHints;
    QAction* helpAbout;
};

inline MainWindowControls ui(const QWidget& window) {
    return MainWindowControls(window);
}

// Handles events until the session's run has ended; false after ms.
inline bool waitIdle(const Varnolt::CleanupSession& session, int ms = 30000) {
    return QTest::qWaitFor([&] { return !session.isBusy(); }, ms);
}
inline bool waitIdle(Varnolt::MainWindow& window, int ms = 30000) {
    return waitIdle(window.session(), ms);
}

// Holds a run on its own thread at the first step where pauseWhen (asked
// on that thread) is true, so that a test can act on the window at an
// exact point of the run; release() lets it go on, never to stop again.
// The steps are those of searches and deletions, or of Undo.
class RunGate {
public:
    enum class Steps { OfRuns, OfUndo };

    RunGate(Varnolt::CleanupSession& session, std::function<bool()> pauseWhen,
            Steps steps = Steps::OfRuns)
        : m_session(session), m_pauseWhen(std::move(pauseWhen)), m_steps(steps) {
        setHook([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_released || !m_pauseWhen())
                return;
            m_paused = true;
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    ~RunGate() {
        release();
        waitIdle(m_session);
        setHook(nullptr);
    }
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;

    // Handles events until the run is held; false when it never was.
    bool waitPaused(int ms = 30000) {
        return QTest::qWaitFor([this] { return m_paused.load(); }, ms);
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void setHook(std::function<void()> hook) {
        if (m_steps == Steps::OfUndo)
            m_session.setUndoStepHook(std::move(hook));
        else
            m_session.setStepHook(std::move(hook));
    }

    Varnolt::CleanupSession& m_session;
    std::function<bool()> m_pauseWhen;
    Steps m_steps;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_paused{false};
    bool m_released = false;
};

class WindowFixture {
public:
    WindowFixture() { home.dir("start"); }
    ~WindowFixture() { destroy(); }

    std::string iniPath() const { return home.path("varnolt.INI"); }
    void writeIni(const std::string& text) {
        std::ofstream f(iniPath(), std::ios::binary);
        f << text;
    }
    std::string readIni() const {
        std::ifstream f(iniPath(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Without a settings file the window starts as a new user's, with Move
    // to Trash ticked. Most tests delete for good and look at the disk, so
    // the fixture's window starts with it unticked ([Options] UseTrash=0 in
    // a file of its own) unless newUser is set or the test wrote a file.
    bool newUser = false;

    // Creates the window with the process in startDir (the fixture's
    // "start" directory unless given).
    Varnolt::MainWindow& create(const std::string& startDir = std::string()) {
        if (!newUser && access(iniPath().c_str(), F_OK) != 0 && errno == ENOENT)
            writeIni("[Options]\nUseTrash=0\n");
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            cwd[0] = 0;
        const std::string dir = startDir.empty() ? home.path("start") : startDir;
        if (chdir(dir.c_str()) != 0)
            throw std::runtime_error("chdir " + dir);
        window = std::make_unique<Varnolt::MainWindow>(QString::fromStdString(iniPath()));
        if (cwd[0] && chdir(cwd) != 0)
            throw std::runtime_error("chdir back");
        // Qt's own tester watches the result list for every window a test
        // makes: a change that breaks the model's contract ends the test.
        tester = std::make_unique<QAbstractItemModelTester>(
            &window->session().results(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *window;
    }

    // Destroys the window (which writes the settings) and lets deferred
    // deletions run.
    void destroy() {
        tester.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempTree home;
    RecordingBoxes boxes;
    // A print without a printer asks for its file here, never in a real
    // dialog that would wait for a user.
    RecordingChooser chooser;
    std::unique_ptr<Varnolt::MainWindow> window;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

inline MainWindowControls::MainWindowControls(const QWidget& window) {
    const auto find = [&window](auto*& control, const char* name) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
        control = window.findChild<T*>(QString::fromLatin1(name));
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
    };
    // Where the member is named as its object is.
#define VARNOLT_FIND(Name) find(Name, #Name)
    VARNOLT_FIND(lblAppName);
    VARNOLT_FIND(lblVersion);
    VARNOLT_FIND(lblCopyright);
    VARNOLT_FIND(grpSearchFrom);
    VARNOLT_FIND(lblDirInfo);
    find(driveComboBox1, "DriveComboBox1");
    find(directoryListBox1, "DirectoryListBox1");
    find(fileListBox1, "FileListBox1");
    find(fileMask1, "FileMask1");
    VARNOLT_FIND(chkIncludeSubdirs);
    VARNOLT_FIND(chkConfirm);
    VARNOLT_FIND(chkMatch);
    VARNOLT_FIND(spnOlderThan);
    VARNOLT_FIND(btnDeleteFile);
    VARNOLT_FIND(btnBuildList);
    VARNOLT_FIND(grpResults);
    find(btnRemove, "BtnRemove");
    find(btnPrint, "BtnPrint");
    find(listBox1, "ListBox1");
    VARNOLT_FIND(lblTotDirsHdg);
    find(labelTotDirs, "LabelTotDirs");
    VARNOLT_FIND(lblFilesFoundHdg);
    find(labelFilesFound, "LabelFilesFound");
    VARNOLT_FIND(lblProgress);
    VARNOLT_FIND(lblOutcome);
    VARNOLT_FIND(lblListTotal);
    VARNOLT_FIND(lblSelected);
    VARNOLT_FIND(edtPath);
    find(f1, "F1");
    find(e1, "E1");
    find(h1, "H1");
    VARNOLT_FIND(mnuBuildList);
    find(fileDelete, "FileDelete");
    find(filePrint1, "FilePrint1");
    find(fileRemove, "FileRemove");
    VARNOLT_FIND(mnuMoveToTrash);
    VARNOLT_FIND(mnuUndoMoveToTrash);
    VARNOLT_FIND(btnUndo);
    VARNOLT_FIND(mnuHints);
    find(helpAbout, "HelpAbout");
#undef VARNOLT_FIND
}

} // namespace TestSupport
