// SPDX-License-Identifier: GPL-3.0-or-later
// Walks a generated tree of about 200,000 files in 20,000 directories with
// "*.bak" and compares the walker with find -iname on the same warm tree.

#include "benchsupport.h"
#include "core/fileiterator.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : "bench-data";
    const std::string tree = dataDir + "/tree";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    bench::MkDirs(dataDir);
    const long files = bench::EnsureTree(tree, bench::TreeShape());
    std::printf("walker: tree %s, %ld files\n", tree.c_str(), files);

    Varnolt::FileIterator it;
    long found = 0, dirs = 0;
    it.setOnFoundFile([&](const std::string&, const Varnolt::SearchRecord&) { ++found; });
    it.setOnProcessDir([&](const std::string&) { ++dirs; });

    const std::string findCmd = "find " + bench::ShellQuote(tree) + " -iname '*.bak'";
    bench::TimeCommand(findCmd); // warm the caches
    const long rssBefore = bench::PeakRssKb();

    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        found = dirs = 0;
        const double t0 = bench::NowSeconds();
        it.run("*.bak", tree);
        ours.push_back(bench::NowSeconds() - t0);
        theirs.push_back(bench::TimeCommand(findCmd));
    }
    const long rssAfter = bench::PeakRssKb();
    const double o = bench::Median(ours), t = bench::Median(theirs);
    std::printf("walker: %ld directories, %ld matches per walk\n", dirs, found);
    std::printf("walker: median %.3f s, find -iname median %.3f s over %d rounds\n", o, t, rounds);
    std::printf("walker: peak memory %ld KiB (%ld KiB before the walks)\n", rssAfter, rssBefore);
    bench::PrintRatio("walker/find", o, t);
    return 0;
}
