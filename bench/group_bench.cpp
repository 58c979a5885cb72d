// SPDX-License-Identifier: GPL-3.0-or-later
// The result list of a million entries grouped by project in the real
// window and back to the flat list, with the longest the window went
// without handling input, against sorting the same list by its Project
// column (how a project's total was found before: sorted, then selected).

#include "benchsupport.h"
#include "framegaps.h"
#include "mainwindow.h"
#include "projecttreeview.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 1000000;
constexpr int kProjects = 2000; // and the entries outside any project

// Fills the window's list as a search would: in batches through its
// collector, a tenth of a million at a time.
void fill(Varnolt::ResultListModel& list) {
    list.clear("/bench/");
    char dir[32], name[32];
    for (int i = 0; i < kEntries; ++i) {
        const int project = i % (kProjects + 1); // 0: none
        std::snprintf(dir, sizeof dir, "p%04d/d%02d", project, i % 37);
        std::snprintf(name, sizeof name, "f%07d.bak", i);
        Varnolt::FileFacts facts;
        facts.size = (std::int64_t(i) * 7919) % 1000003;
        facts.modified = 1700000000 + i;
        const std::uint32_t number =
            project == 0 ? 0 : list.collector().projectNumber("/bench/p" + std::to_string(project));
        list.collector().add(0, dir, name, facts, 0, number);
        if (i % 100000 == 99999)
            list.flush();
    }
    list.finishAdding();
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // NOLINT(concurrency-mt-unsafe): no thread yet
    QApplication qapp(argc, argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir home;
    Varnolt::MainWindow w(home.path() + "/varnolt.INI");
    w.resize(1280, 800);
    w.show();
    auto* group = w.findChild<QAction*>(QStringLiteral("mnuGroupByProject"));
    auto* tree = w.findChild<Varnolt::ProjectTreeView*>(QStringLiteral("ProjectTree"));
    if (!group || !tree) {
        std::fprintf(stderr, "no Group by Project in the window\n");
        return 2;
    }
    Varnolt::ResultListModel& list = w.session().results();
    fill(list);

    std::vector<double> grouping, back, sorts;
    double worstGap = 0;
    int projects = 0;
    for (int r = 0; r < rounds; ++r) {
        // One step a tick, as a user's commands come: group, open the
        // largest project, scroll to its end, back to the flat list.
        Bench::FrameGaps gaps;
        QEventLoop loop;
        int step = 0;
        gaps.onTick = [&] {
            ++step;
            if (step == 2) {
                const double t0 = Bench::nowSeconds();
                group->trigger();
                grouping.push_back(Bench::nowSeconds() - t0);
                projects = tree->model()->rowCount();
            } else if (step == 4) {
                const QModelIndex largest = tree->model()->index(0, 0);
                tree->expand(largest);
                tree->scrollTo(
                    tree->model()->index(tree->model()->rowCount(largest) - 1, 0, largest));
            } else if (step == 6) {
                const double t0 = Bench::nowSeconds();
                group->trigger();
                back.push_back(Bench::nowSeconds() - t0);
            } else if (step == 8) {
                loop.quit();
            }
        };
        loop.exec();
        worstGap = std::max(worstGap, gaps.worstMs());
        // The way before: the flat list sorted by project, then back.
        const double t0 = Bench::nowSeconds();
        list.sort(Varnolt::ResultListModel::ProjectColumn, Qt::AscendingOrder);
        sorts.push_back(Bench::nowSeconds() - t0);
        list.sort(Varnolt::ResultListModel::kPathOrder);
    }
    // The grouping alone, without a view: what of the time the model takes.
    std::vector<double> alone;
    for (int r = 0; r < rounds; ++r) {
        Varnolt::ProjectGroupModel groups;
        const double t0 = Bench::nowSeconds();
        groups.setSourceModel(&list);
        alone.push_back(Bench::nowSeconds() - t0);
    }
    const double g = Bench::median(grouping), b = Bench::median(back), s = Bench::median(sorts);
    std::printf("group1m: the model alone, without a view, median %.0f ms\n",
                Bench::median(alone) * 1000);
    std::printf("group1m: %d entries in %d groups; grouping median %.0f ms, back to the flat list "
                "%.0f ms, together %.2f s (target: under 1 s); longest frame gap %.0f ms (target: "
                "under 100 ms)\n",
                list.count(), projects, g * 1000, b * 1000, g + b, worstGap);
    std::printf("group1m: the list sorted by its Project column median %.0f ms\n", s * 1000);
    std::printf("GROUP-FRAME-GAP-MS %.0f\n", worstGap);
    Bench::printRatio("group1m/sort-by-project", g + b, s);
    return 0;
}
