// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a list of 100,000 entries from the print dialog on the program's
// printer (a PDF file where the system has no printer), headless: the
// longest the window went without handling input, and the whole job against
// groff typesetting the same lines as PostScript. A second list has one
// entry in a thousand with a path of 30,000 bytes (a file deep in a tree),
// wrapped over many lines.

#include "benchsupport.h"
#include "filechooser.h"
#include "messageboxes.h"
#include "print/printlayout.h"
#include "printdialog.h"
#include "qtprinter.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 100000;

class Lines final : public Varnolt::LineSource {
public:
    explicit Lines(int longPath = 0) : m_longPath(longPath) {}
    int count() const override { return kEntries; }
    QString text(int index) const override {
        if (m_longPath > 0 && index % 1000 == 0)
            return QStringLiteral("/home/ann/deep") + QString(m_longPath, QLatin1Char('d'));
        return QStringLiteral("/home/ann/work/project/src/module%1/__pycache__/file%2.pyc")
            .arg(index / 100)
            .arg(index);
    }

private:
    int m_longPath;
};

class NoBoxes : public Varnolt::MessageBoxes {
public:
    QMessageBox::StandardButton ask(const QString& text, QMessageBox::Icon,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                    QMessageBox::StandardButton defaultButton) override {
        std::fprintf(stderr, "box: %s\n", text.toLocal8Bit().constData());
        return defaultButton;
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
        ++errors;
    }
    int errors = 0;
};

// Saves where the file dialog first offers: the bench never waits on it.
class OfferedFile : public Varnolt::FileChooser {
public:
    QString saveFile(const QString&, const QString& suggested, const QString&) override {
        return suggested;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    // The PDF goes to the documents folder of a home of the benchmark's own.
    QTemporaryDir home;
    setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    unsetenv("XDG_CONFIG_HOME");
    QApplication app(argc, argv);
    NoBoxes boxes;
    Varnolt::setMessageBoxes(&boxes);
    OfferedFile chooser;
    Varnolt::setFileChooser(&chooser);
    const QString ini = home.path() + QStringLiteral("/varnolt.INI");
    const QString target = Varnolt::printer().description();

    // Prints list rounds times; the seconds each run took and the longest
    // wait for input in each.
    const auto printRuns = [&](const Lines& list, std::vector<double>& times,
                               std::vector<double>& gaps) {
        for (int r = 0; r < rounds; ++r) {
            QPointer<Varnolt::PrintDialog> dialog = new Varnolt::PrintDialog(
                ini, {"/home/ann/work", true, "1000", "100000", "100000"}, list);
            dialog->show();
            QApplication::processEvents();
            // A timer that asks for the event loop all the time: the gaps
            // between its runs are the waits any input would have had.
            double last = 0, worst = 0;
            QTimer probe;
            QObject::connect(&probe, &QTimer::timeout, [&] {
                const double now = Bench::nowSeconds();
                worst = std::max(worst, now - last);
                last = now;
            });
            probe.start(0);
            const double t0 = Bench::nowSeconds();
            last = t0;
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            const double t1 = Bench::nowSeconds();
            worst = std::max(worst, t1 - last);
            probe.stop();
            delete dialog.data();
            times.push_back(t1 - t0);
            gaps.push_back(worst);
        }
    };
    const Lines lines, deepLines(30000);
    std::vector<double> times, gaps, deepTimes, deepGaps;
    printRuns(lines, times, gaps);
    printRuns(deepLines, deepTimes, deepGaps);

    // groff of the same lines, one a line, as PostScript.
    const std::string roff = home.path().toStdString() + "/lines.roff";
    {
        std::ofstream f(roff);
        f << ".nf\n";
        for (int i = 0; i < kEntries; ++i)
            f << lines.text(i).toStdString() << "\n";
    }
    std::vector<double> groff;
    for (int r = 0; r < rounds; ++r)
        groff.push_back(Bench::timeCommand("groff -T ps " + Bench::shellQuote(roff)));

    const double ours = Bench::median(times), theirs = Bench::median(groff);
    const double worst = *std::max_element(gaps.begin(), gaps.end());
    const double deepWorst = *std::max_element(deepGaps.begin(), deepGaps.end());
    std::printf("print100k: %d entries to %s: median %.2f s, groff -T ps %.2f s; longest wait for "
                "input %.0f ms\n",
                kEntries, target.toLocal8Bit().constData(), ours, theirs, worst * 1000);
    std::printf("print100k-deep: one entry in 1,000 a path of 30,000 bytes: median %.2f s; longest "
                "wait for input %.0f ms (%d rounds each, %d error boxes)\n",
                Bench::median(deepTimes), deepWorst * 1000, rounds, boxes.errors);
    std::printf("PRINT-INPUT-GAP-MS %.0f\n", std::max(worst, deepWorst) * 1000);
    Bench::printRatio("print100k/groff-ps", ours, theirs);
    return 0;
}
