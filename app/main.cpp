// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "mainwindow.h"
#include "programinfo.h"
#include "singleinstance.h"
#include "stopping.h"
#include "stopsignals.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    // --help, --version, --list and --delete run without a window, a
    // display or the single-instance rule. Qt's own options (-style, ...)
    // are left in place for QApplication, which takes them out.
    QByteArray startDirectory;
    if (const std::optional<int> code = Varnolt::runCommandLine(argc, argv, startDirectory))
        return *code;

    QApplication app(argc, argv);
    // The name the system and screen readers know the program by. Dialogs'
    // captions end in it ("About \u2014 Varnolt"); the main window's caption is
    // the name itself, so nothing is added there.
    QApplication::setApplicationName(Varnolt::appName());
    QApplication::setApplicationDisplayName(Varnolt::appName());
    QApplication::setApplicationVersion(Varnolt::version());
    // Ties the window to the installed desktop entry: its icon and name in
    // a Wayland session's task list.
    QApplication::setDesktopFileName(QStringLiteral("org.varnolt.Varnolt"));
    const Varnolt::Translations translations(app);

    Varnolt::SingleInstance instance(Varnolt::SingleInstance::defaultKey());
    // A copy that holds the lock but cannot be reached, or does not answer,
    // must not keep the user from working: this copy then runs on its own
    // and leaves the lock and the socket to their holder.
    if (!instance.tryBecomeFirst() && instance.activateFirst(startDirectory))
        return 0;

    // Installed before the window exists: a signal while a box of its
    // start-up is open ends the program the usual way too.
    Varnolt::StopSignals stop;
    bool stopping = false;
    QObject::connect(&stop, &Varnolt::StopSignals::received, &app, [&stopping] {
        stopping = true;
        Varnolt::closeWindowsForStop();
    });
    int code = 0;
    {
        Varnolt::MainWindow window(QString(), startDirectory);
        instance.onActivate = [&window](const QByteArray& directory) {
            window.activate();
            if (!directory.isEmpty())
                window.openDirectory(directory);
        };
        if (!stopping) {
            window.show();
            code = QApplication::exec();
        }
        instance.onActivate = nullptr;
    } // destroying the window writes the settings
    return code;
}
