// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window headless: Build List over the generated trees
// against find -iname, and Delete All over 100,000 listed files against
// find -delete on an identical copy.

#include "benchsupport.h"
#include "directorywidgets.h"
#include "filetypebox.h"
#include "framegaps.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "resultlistview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A control of the main window by its object name.
template <typename T> T* control(QWidget& window, const char* name) {
    T* c = window.findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(2); // NOLINT(concurrency-mt-unsafe): the bench cannot go on
    }
    return c;
}

// Answers every question with Yes; counts what it was asked.
class YesBoxes : public Varnolt::MessageBoxes {
public:
    QMessageBox::StandardButton ask(const QString&, QMessageBox::Icon, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton,
                                    QMessageBox::StandardButton) override {
        if (asked++ == 0)
            firstAskedAt = Bench::nowSeconds();
        return QMessageBox::Yes;
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
        ++errors;
    }
    int asked = 0, errors = 0;
    double firstAskedAt = 0;
};

// Bytes of heap in use: exact, unlike resident memory, which keeps what the
// allocator got back from an earlier list.
long heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
}

std::string absolute(const std::string& p) {
    char buf[4096];
    if (p.empty() || p[0] == '/' || !getcwd(buf, sizeof buf))
        return p;
    return std::string(buf) + "/" + p;
}

struct BuildResult {
    double seconds;
    int entries;
    long heapBytes;
    long peakHeapBytes;
};

// Handles events until the window's run has ended.
void waitIdle(Varnolt::MainWindow& w) {
    QEventLoop loop;
    QObject::connect(&w.session(), &Varnolt::CleanupSession::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    if (w.session().isBusy())
        loop.exec();
}

using Bench::FrameGaps;

// Empties the window's list once no run feeds it: a list is never emptied
// under a run.
void clearList(Varnolt::MainWindow& w) {
    waitIdle(w);
    if (!w.session().results().clear()) {
        std::fprintf(stderr, "the list could not be emptied: a run still feeds it\n");
        std::exit(2); // NOLINT(concurrency-mt-unsafe): the bench cannot go on
    }
}

// Build List with the file type numbered type (3: "DOS backup files (*.bak)").
BuildResult buildList(Varnolt::MainWindow& w, const std::string& dir, int type = 3) {
    control<Varnolt::DirectoryTree>(w, "DirectoryListBox1")
        ->setDirectory(QByteArray::fromStdString(dir));
    control<Varnolt::FileTypeBox>(w, "FileMask1")->setChosen({type}, type);
    w.applyFileType();
    control<QCheckBox>(w, "chkIncludeSubdirs")->setChecked(true);
    // Start from an empty list so that memory is measured for this list only.
    clearList(w);
    const long before = heapInUse();
    // Samples the heap whenever the window handles events.
    long peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, heapInUse()); });
    sampler.start(50); // mallinfo locks the heap and walks it: not too often
    const double t0 = Bench::nowSeconds();
    w.buildList();
    waitIdle(w);
    const double t = Bench::nowSeconds() - t0;
    sampler.stop();
    // What the list holds once the window has been idle a moment.
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    return {t, w.session().filesListed(), heapInUse() - before, peak - before};
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // NOLINT(concurrency-mt-unsafe): no thread yet
    QApplication qapp(argc, argv);
    const std::string data = absolute(argc > 1 ? argv[1] : "bench-data");
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // A third argument runs one part only (for profiling): "build" times
    // Build List, "cancel" the Cancel at a million files, "tree" the
    // folder tree, "delete" Delete All.
    const std::string only = argc > 3 ? argv[3] : "";
    Bench::mkDirs(data);

    Bench::TreeShape few; // 20,000 backups in 200,000 files
    Bench::TreeShape many;
    many.bakEvery = 2; // 100,000 backups in 200,000 files
    const std::string tree20k = data + "/tree";
    const std::string tree100k = data + "/tree100k";
    Bench::ensureTree(tree20k, few);
    Bench::ensureTree(tree100k, many);

    YesBoxes boxes;
    Varnolt::setMessageBoxes(&boxes);
    QTemporaryDir home;
    Varnolt::MainWindow w(home.path() + "/varnolt.INI");
    w.show();

    // "Editor backup files" has three masks: one walk for all of them,
    // against find with the same three tests. The window's list shows each
    // file's size and time, which find -iname never reads: the 100,000
    // backups are also timed against find printing the same facts.
    const struct {
        const char* name;
        std::string tree;
        int type;
        const char* tests;
        const char* withFacts; // the row against find -printf, if any
    } builds[] = {{"build20k/find", tree20k, 3, "-iname '*.bak'", nullptr},
                  {"build100k/find", tree100k, 3, "-iname '*.bak'", "build100k/find-printf"},
                  {"build3masks/find", tree100k, 5,
                   "\\( -iname '*~' -o -iname '*.orig' -o -iname '*.rej' \\)", nullptr}};
    for (const auto& b : builds) {
        if (only == "cancel" || only == "tree" || only == "delete" || only == "cold")
            break;
        const std::string findCmd = "find " + Bench::shellQuote(b.tree) + " " + b.tests;
        const std::string printfCmd = findCmd + " -printf '%s %T@ %p\\n'";
        Bench::timeCommand(findCmd);
        std::vector<double> ours, theirs, theirsWithFacts;
        BuildResult last{};
        for (int r = 0; r < rounds; ++r) {
            last = buildList(w, b.tree, b.type);
            ours.push_back(last.seconds);
            theirs.push_back(Bench::timeCommand(findCmd));
            if (b.withFacts)
                theirsWithFacts.push_back(Bench::timeCommand(printfCmd));
        }
        const double o = Bench::median(ours), t = Bench::median(theirs);
        std::printf("%s: %d entries; Build List median %.3f s, find median %.3f s\n", b.name,
                    last.entries, o, t);
        const double n = last.entries ? last.entries : 1;
        std::printf("%s: list memory %.0f bytes per entry when built, %.0f at the peak of the "
                    "search\n",
                    b.name, static_cast<double>(last.heapBytes) / n,
                    static_cast<double>(last.peakHeapBytes) / n);
        Bench::printRatio(b.name, o, t);
        if (b.withFacts) {
            std::printf("%s: find -printf (size, time, path) median %.3f s\n", b.name,
                        Bench::median(theirsWithFacts));
            Bench::printRatio(b.withFacts, o, Bench::median(theirsWithFacts));
        }
    }

    // Cancel at a million found files: the worst wait for input while the
    // search runs, and how long a press on Cancel takes to end it.
    if (only.empty() || only == "cancel") {
        Bench::TreeShape huge;
        huge.top = 25;
        huge.mid = 42;
        huge.leaf = 100;
        huge.bakEvery = 1; // 1,050,000 backups
        const std::string tree1m = data + "/tree1m";
        Bench::ensureTree(tree1m, huge);
        control<Varnolt::DirectoryTree>(w, "DirectoryListBox1")
            ->setDirectory(QByteArray::fromStdString(tree1m));
        control<Varnolt::FileTypeBox>(w, "FileMask1")->setChosen({3}, 3); // "DOS backup files"
        w.applyFileType();
        clearList(w);
        // The walk is held once a million files are found, until Cancel
        // has been pressed: the search cannot end between two ticks, so
        // the press always lands on it as Cancel and never starts another.
        // It walks on as many threads as ever.
        std::mutex gateMutex;
        std::condition_variable gateChanged;
        bool pressed = false;
        const auto pastMillion = [&w] { return w.session().filesFound() >= 1000000; };
        w.session().setStepHook(
            [&] {
                if (!pastMillion())
                    return;
                std::unique_lock<std::mutex> lock(gateMutex);
                gateChanged.wait(lock, [&] { return pressed; });
            },
            false);
        double pressedAt = 0, gapBeforePress = 0;
        int foundAtPress = 0;
        bool missed = false;
        FrameGaps gaps;
        gaps.onTick = [&] {
            if (pressedAt > 0 || missed || !pastMillion())
                return;
            if (!w.session().isSearching()) {
                missed = true;
                return;
            }
            gapBeforePress = gaps.worstMs();
            foundAtPress = w.session().filesFound();
            pressedAt = Bench::nowSeconds();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(control<QPushButton>(w, "btnBuildList"), &press);
            QApplication::sendEvent(control<QPushButton>(w, "btnBuildList"), &release);
            std::lock_guard<std::mutex> lock(gateMutex);
            pressed = true;
            gateChanged.notify_all();
        };
        const double t0 = Bench::nowSeconds();
        w.buildList();
        waitIdle(w);
        const double idleAt = Bench::nowSeconds();
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            pressed = true;
            gateChanged.notify_all();
        }
        waitIdle(w);
        w.session().setStepHook(nullptr);
        if (pressedAt == 0)
            std::printf("cancel1m: Cancel could not be pressed while the search ran (%s); no "
                        "figures\n",
                        missed ? "it had ended" : "it never found a million files");
        std::printf("cancel1m: %d files found when Cancel was pressed, %d listed; search %.2f s\n",
                    foundAtPress, w.session().filesListed(), idleAt - t0);
        const double stop = pressedAt > 0 ? idleAt - pressedAt : 0;
        std::printf("cancel1m: longest frame gap during the search %.0f ms; from the press to an "
                    "idle window %.0f ms\n",
                    gapBeforePress, stop * 1000);
        if (pressedAt > 0) {
            std::printf("FRAME-GAP-MS %.0f\n", gapBeforePress);
            std::printf("CANCEL-LATENCY-MS %.0f\n", stop * 1000);
        }
        clearList(w);

        // The whole million, from the press to an idle window.
        FrameGaps fullGaps;
        const BuildResult full = buildList(w, tree1m);
        // Sorting the million by a column's header, as a click does.
        for (const auto& [name, column] :
             {std::pair<const char*, int>{"size", 2}, std::pair<const char*, int>{"name", 0}}) {
            const double s0 = Bench::nowSeconds();
            w.session().results().sort(column, Qt::DescendingOrder);
            std::printf("sort1m: by %s %.2f s (target: under 1 s)\n", name,
                        Bench::nowSeconds() - s0);
        }
        std::printf("build1m: %d entries in %.2f s from the press to an idle window; longest "
                    "frame gap %.0f ms; list memory %.0f bytes per entry when built, %.0f at the "
                    "peak\n",
                    full.entries, full.seconds, fullGaps.worstMs(),
                    double(full.heapBytes) / std::max(1, full.entries),
                    double(full.peakHeapBytes) / std::max(1, full.entries));
        clearList(w);
    }

    // The folder tree: a folder of 10,000 subfolders opened with Right,
    // scrolled a page at a time to its end and back, and a name typed,
    // against find listing the same folders.
    if (only.empty() || only == "tree") {
        const std::string wide = data + "/wide10k";
        if (access((wide + "/d09999").c_str(), F_OK) != 0) {
            Bench::mkDirs(wide);
            char name[16];
            for (int i = 0; i < 10000; ++i) {
                std::snprintf(name, sizeof name, "/d%05d", i);
                Bench::mkDirs(wide + name);
            }
        }
        auto* tree = control<Varnolt::DirectoryTree>(w, "DirectoryListBox1");
        std::vector<double> opens, finds;
        double worstGap = 0;
        for (int r = 0; r < rounds; ++r) {
            // The folder highlighted and closed: the first round has never
            // read it, later ones read it again as they open it.
            tree->setDirectory(QByteArray::fromStdString(data));
            const QModelIndex folder =
                tree->model()
                    ->match(tree->model()->index(0, 0, tree->currentIndex()), Qt::DisplayRole,
                            QStringLiteral("wide10k"), 1, Qt::MatchExactly)
                    .value(0);
            tree->collapse(folder);
            tree->setCurrentIndex(folder);
            QCoreApplication::processEvents();
            tree->setFocus();
            const auto press = [&](Qt::Key key, const QString& text = QString()) {
                QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(tree, &down);
            };
            FrameGaps gaps;
            int step = 0;
            double opened = 0;
            QEventLoop loop;
            gaps.onTick = [&] {
                // One key per tick, as a held key repeats.
                ++step;
                if (step == 1) {
                    const double t0 = Bench::nowSeconds();
                    press(Qt::Key_Right);
                    // A folder opened again is read once the key is over.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                    opened = Bench::nowSeconds() - t0;
                } else if (step < 80) {
                    press(Qt::Key_PageDown);
                } else if (step == 80) {
                    press(Qt::Key_End);
                } else if (step < 160) {
                    press(Qt::Key_PageUp);
                } else if (step == 160) {
                    for (const char* c : {"d", "0", "5", "0", "0", "0"})
                        press(Qt::Key_unknown, QString::fromLatin1(c));
                } else {
                    loop.quit();
                }
            };
            loop.exec();
            worstGap = std::max(worstGap, gaps.worstMs());
            opens.push_back(opened);
            if (tree->currentIndex().data().toString() != QStringLiteral("d05000"))
                std::fprintf(stderr, "tree10k: typing found %s\n",
                             qPrintable(tree->currentIndex().data().toString()));
            finds.push_back(Bench::timeCommand("find " + Bench::shellQuote(wide) +
                                               " -mindepth 1 -maxdepth 1 -type d"));
        }
        const double o = Bench::median(opens), t = Bench::median(finds);
        std::printf("tree10k: opening 10,000 subfolders median %.0f ms, find median %.0f ms; "
                    "longest frame gap while opening and scrolling %.0f ms (target: under "
                    "100 ms)\n",
                    o * 1000, t * 1000, worstGap);
        std::printf("TREE-FRAME-GAP-MS %.0f\n", worstGap);
        Bench::printRatio("tree10k-open/find", o, t);
    }

    // The first Build List over a cold disk cache, when the walk adds
    // threads: the window must stay as responsive as warm.
    if (only.empty() || only == "cold") {
        if (!Bench::dropCaches()) {
            std::printf("coldbuild: the kernel's caches cannot be dropped here (root is needed); "
                        "skipped\n");
        } else {
            double worst = 0;
            for (int r = 0; r < rounds; ++r) {
                if (r > 0)
                    Bench::dropCaches();
                FrameGaps gaps;
                buildList(w, tree20k);
                worst = std::max(worst, gaps.worstMs());
                clearList(w);
            }
            std::printf("coldbuild: Build List of %s from a cold cache; longest frame gap %.0f ms "
                        "over %d rounds\n",
                        tree20k.c_str(), worst, rounds);
            std::printf("COLD-FRAME-GAP-MS %.0f\n", worst);
        }
    }
    if (!only.empty() && only != "delete") {
        Varnolt::setMessageBoxes(nullptr);
        return 0;
    }

    // Delete All: each round deletes from a fresh copy, and find -delete
    // works on another fresh copy of the same tree.
    const std::string ours = data + "/delete-ours";
    const std::string theirs = data + "/delete-find";
    const int deleteRounds = std::max(1, rounds / 2);
    std::vector<double> tOurs, tTheirs, tSizes;
    int listed = 0, left = 0;
    for (int r = 0; r < deleteRounds; ++r) {
        Bench::copyTree(tree100k, ours);
        Bench::copyTree(tree100k, theirs);
        listed = buildList(w, ours).entries;
        control<QCheckBox>(w, "chkConfirm")->setChecked(false);
        boxes.asked = 0;
        const double t0 = Bench::nowSeconds();
        w.deleteAll();
        waitIdle(w);
        tOurs.push_back(Bench::nowSeconds() - t0);
        // The sizes the question shows are read before it is asked.
        tSizes.push_back(boxes.firstAskedAt - t0);
        left = w.session().filesListed();
        tTheirs.push_back(
            Bench::timeCommand("find " + Bench::shellQuote(theirs) + " -iname '*.bak' -delete"));
    }
    control<Varnolt::DirectoryTree>(w, "DirectoryListBox1")
        ->setDirectory(QByteArray::fromStdString(data));
    Bench::removeTree(ours);
    Bench::removeTree(theirs);
    const double o = Bench::median(tOurs), t = Bench::median(tTheirs);
    std::printf("delete100k: %d listed, %d left; Delete All median %.3f s, find -delete median "
                "%.3f s over %d rounds\n",
                listed, left, o, t, deleteRounds);
    std::printf("delete100k: reading the sizes for the question took %.0f ms (median)\n",
                Bench::median(tSizes) * 1000);
    std::printf("app: peak memory %ld KiB; %d error boxes\n", Bench::peakRssKb(), boxes.errors);
    Bench::printRatio("delete100k/find-delete", o, t);

    Varnolt::setMessageBoxes(nullptr);
    return 0;
}
