// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window on a private settings file, started in a fixture directory.

#include "directorywidgets.h"
#include "mainwindow.h"
#include "resultlistview.h"
#include "support/fakeboxes.h"
#include "support/temptree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QtTest/QTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace testsupport {

// The main window's controls, found by their object names as a user of the
// window would find them; the window keeps its own members private.
struct MainWindowControls {
    explicit MainWindowControls(const QWidget& Window);

    QLabel* lblAppName;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QGroupBox* grpSearchFrom;
    QLabel* lblDirInfo;
    Varnolt::DriveComboBox* DriveComboBox1;
    Varnolt::DirectoryListBox* DirectoryListBox1;
    Varnolt::FileListBox* FileListBox1;
    QComboBox* FileMask1;
    QCheckBox* chkIncludeSubdirs;
    QCheckBox* chkConfirm;
    QCheckBox* chkMatch;
    QPushButton* btnDeleteFile;
    QPushButton* btnBuildList;
    QGroupBox* grpResults;
    QPushButton* BtnRemove;
    QPushButton* BtnPrint;
    Varnolt::ResultListView* ListBox1;
    QLabel* lblTotDirsHdg;
    QLabel* LabelTotDirs;
    QLabel* lblFilesFoundHdg;
    QLabel* LabelFilesFound;
    QLabel* lblProgress;
    QLabel* lblOutcome;
    QLabel* lblListTotal;
    QLabel* lblSelected;
    QLineEdit* edtPath;
    QMenu* F1;
    QMenu* H1;
    QAction* mnuBuildList;
    QAction* FileDelete;
    QAction* FilePrint1;
    QAction* FileRemove;
    QAction* mnuMoveToTrash;
    QAction* mnuHints;
    QAction* HelpAbout;
};

inline MainWindowControls ui(const QWidget& Window) {
    return MainWindowControls(Window);
}

// Handles events until the session's run has ended; false after Ms.
inline bool waitIdle(const Varnolt::CleanupSession& Session, int Ms = 30000) {
    return QTest::qWaitFor([&] { return !Session.isBusy(); }, Ms);
}
inline bool waitIdle(Varnolt::MainWindow& Window, int Ms = 30000) {
    return waitIdle(Window.session(), Ms);
}

// Holds a run on its own thread at the first step where PauseWhen (asked
// on that thread) is true, so that a test can act on the window at an
// exact point of the run; release() lets it go on, never to stop again.
class RunGate {
public:
    RunGate(Varnolt::CleanupSession& Session, std::function<bool()> PauseWhen)
        : m_session(Session), m_pauseWhen(std::move(PauseWhen)) {
        m_session.setStepHook([this] {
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
        m_session.setStepHook(nullptr);
    }
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;

    // Handles events until the run is held; false when it never was.
    bool waitPaused(int Ms = 30000) {
        return QTest::qWaitFor([this] { return m_paused.load(); }, Ms);
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    Varnolt::CleanupSession& m_session;
    std::function<bool()> m_pauseWhen;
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
    void writeIni(const std::string& Text) {
        std::ofstream f(iniPath(), std::ios::binary);
        f << Text;
    }
    std::string readIni() const {
        std::ifstream f(iniPath(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Creates the window with the process in StartDir (the fixture's
    // "start" directory unless given).
    Varnolt::MainWindow& create(const std::string& StartDir = std::string()) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            cwd[0] = 0;
        const std::string dir = StartDir.empty() ? home.path("start") : StartDir;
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
    std::unique_ptr<Varnolt::MainWindow> window;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

inline MainWindowControls::MainWindowControls(const QWidget& Window) {
    const auto find = [&Window](auto*& Control, const char* Name) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(Control)>>;
        Control = Window.findChild<T*>(QString::fromLatin1(Name));
        if (!Control)
            throw std::runtime_error(std::string("no control ") + Name);
    };
#define VARNOLT_FIND(Name) find(Name, #Name)
    VARNOLT_FIND(lblAppName);
    VARNOLT_FIND(lblVersion);
    VARNOLT_FIND(lblCopyright);
    VARNOLT_FIND(grpSearchFrom);
    VARNOLT_FIND(lblDirInfo);
    VARNOLT_FIND(DriveComboBox1);
    VARNOLT_FIND(DirectoryListBox1);
    VARNOLT_FIND(FileListBox1);
    VARNOLT_FIND(FileMask1);
    VARNOLT_FIND(chkIncludeSubdirs);
    VARNOLT_FIND(chkConfirm);
    VARNOLT_FIND(chkMatch);
    VARNOLT_FIND(btnDeleteFile);
    VARNOLT_FIND(btnBuildList);
    VARNOLT_FIND(grpResults);
    VARNOLT_FIND(BtnRemove);
    VARNOLT_FIND(BtnPrint);
    VARNOLT_FIND(ListBox1);
    VARNOLT_FIND(lblTotDirsHdg);
    VARNOLT_FIND(LabelTotDirs);
    VARNOLT_FIND(lblFilesFoundHdg);
    VARNOLT_FIND(LabelFilesFound);
    VARNOLT_FIND(lblProgress);
    VARNOLT_FIND(lblOutcome);
    VARNOLT_FIND(lblListTotal);
    VARNOLT_FIND(lblSelected);
    VARNOLT_FIND(edtPath);
    VARNOLT_FIND(F1);
    VARNOLT_FIND(H1);
    VARNOLT_FIND(mnuBuildList);
    VARNOLT_FIND(FileDelete);
    VARNOLT_FIND(FilePrint1);
    VARNOLT_FIND(FileRemove);
    VARNOLT_FIND(mnuMoveToTrash);
    VARNOLT_FIND(mnuHints);
    VARNOLT_FIND(HelpAbout);
#undef VARNOLT_FIND
}

} // namespace testsupport
