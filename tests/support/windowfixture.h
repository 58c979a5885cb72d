// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window on a private settings file, started in a fixture directory.

#include "support/fakeboxes.h"
#include "support/temptree.h"
#include "ui/directorywidgets.h"
#include "ui/mainwindow.h"
#include "ui/resultlistview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <QCoreApplication>
#include <QEvent>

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
    QMenu* F1;
    QMenu* H1;
    QAction* mnuBuildList;
    QAction* FileDelete;
    QAction* FilePrint1;
    QAction* mnuHints;
};

inline MainWindowControls ui(const QWidget& Window) {
    return MainWindowControls(Window);
}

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
        return *window;
    }

    // Destroys the window (which writes the settings) and lets deferred
    // deletions run.
    void destroy() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempTree home;
    RecordingBoxes boxes;
    std::unique_ptr<Varnolt::MainWindow> window;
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
    VARNOLT_FIND(F1);
    VARNOLT_FIND(H1);
    VARNOLT_FIND(mnuBuildList);
    VARNOLT_FIND(FileDelete);
    VARNOLT_FIND(FilePrint1);
    VARNOLT_FIND(mnuHints);
#undef VARNOLT_FIND
}

} // namespace testsupport
