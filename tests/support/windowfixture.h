#pragma once

// A main window on a private settings file, started in a fixture directory.

#include "app/mainwindow.h"
#include "support/fakeboxes.h"
#include "support/temptree.h"

#include <QCoreApplication>
#include <QEvent>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testsupport {

class TWindowFixture {
public:
    TWindowFixture() { Home.Dir("start"); }
    ~TWindowFixture() { Destroy(); }

    std::string IniPath() const { return Home.Path("varnolt.INI"); }
    void WriteIni(const std::string& Text) {
        std::ofstream f(IniPath(), std::ios::binary);
        f << Text;
    }
    std::string ReadIni() const {
        std::ifstream f(IniPath(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Creates the window with the process in StartDir (the fixture's
    // "start" directory unless given).
    app::TfrmVarnolt& Create(const std::string& StartDir = std::string()) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            cwd[0] = 0;
        const std::string dir = StartDir.empty() ? Home.Path("start") : StartDir;
        if (chdir(dir.c_str()) != 0)
            throw std::runtime_error("chdir " + dir);
        Window = std::make_unique<app::TfrmVarnolt>(QString::fromStdString(IniPath()));
        if (cwd[0] && chdir(cwd) != 0)
            throw std::runtime_error("chdir back");
        return *Window;
    }

    // Destroys the window (which writes the settings) and lets deferred
    // deletions run.
    void Destroy() {
        Window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TTempTree Home;
    TRecordingBoxes Boxes;
    std::unique_ptr<app::TfrmVarnolt> Window;
};

} // namespace testsupport
