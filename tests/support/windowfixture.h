#pragma once

// A main window on a private settings file, started in a fixture directory.

#include "support/fakeboxes.h"
#include "support/temptree.h"
#include "ui/mainwindow.h"

#include <QCoreApplication>
#include <QEvent>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testsupport {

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

} // namespace testsupport
