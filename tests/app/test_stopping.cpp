// SPDX-License-Identifier: GPL-3.0-or-later
// Termination signals while the list prints: the job is cancelled as the
// print dialog's Cancel button cancels it, and the windows then close the
// usual way, with no box asking the user to press Cancel.

#include "printdialog.h"
#include "stopping.h"
#include "stopsignals.h"
#include "support/fakeprinter.h"
#include "support/qtprint.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using namespace Varnolt;
using TestSupport::RecordingPrinter;
using TestSupport::ui;
using TestSupport::WindowFixture;

namespace {

PrintDialog* openPrintDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PrintDialog*>(top); d && d->isVisible())
            return d;
    return nullptr;
}

TEST(StopSignals, ASignalDuringPrintingCancelsTheJobAndTheWindowsClose) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        WindowFixture f;
        RecordingPrinter printer;
        printer.width = 2000;
        printer.height = 430; // seven lines a page
        for (int i = 0; i < 30; ++i)
            f.home.file("start/f" + std::to_string(10 + i) + ".bak");
        MainWindow& w = f.create();
        ui(w).fileMask1->setChosen({3}, 3);
        w.applyFileType();
        w.buildList();
        ASSERT_TRUE(TestSupport::waitIdle(w));
        ASSERT_EQ(ui(w).listBox1->count(), 30);
        w.show();

        // As in the program: the signal closes the windows.
        StopSignals stop;
        QObject::connect(&stop, &StopSignals::received, &stop, [] { closeWindowsForStop(); });
        QTimer::singleShot(0, [] {
            if (PrintDialog* d = openPrintDialog())
                d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        // The program's printer lets input in at each page; the signal
        // comes while the first page goes out.
        int pages = 0;
        printer.onPageOutput = [&] {
            if (++pages == 1)
                ::raise(signal);
            QCoreApplication::processEvents();
        };
        w.printList();
        QElapsedTimer waited;
        waited.start();
        while (w.isVisible() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

        EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.texts().join("|").toStdString();
        EXPECT_EQ(printer.events, (QStringList{"begin", "newpage", "end"}))
            << "the job ends, as Cancel ends it, with the pages so far";
        EXPECT_FALSE(printer.body().contains(f.home.path("start/f39.bak").c_str()))
            << "the rest of the list is not printed";
        EXPECT_EQ(openPrintDialog(), nullptr);
        EXPECT_FALSE(w.isVisible()) << "the main window closed, which ends the program";
        f.destroy();
        EXPECT_NE(f.readIni().find("[Print]\nLeftMargin=100\n"), std::string::npos)
            << "the settings are written";
    }
}

} // namespace
