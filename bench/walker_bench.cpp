// SPDX-License-Identifier: GPL-3.0-or-later
// Walks a generated tree of about 200,000 files in 20,000 directories with
// "*.bak" and compares the walk with find -iname on the same warm tree.

#include "benchsupport.h"
#include "search/treewalker.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {
class Counter : public Varnolt::WalkSink {
public:
    void entered(int, std::string_view) override { ++dirs; }
    void found(int, std::string_view, std::string_view, const Varnolt::FileFacts&) override {
        ++found_;
    }
    void unreadable(int, std::string_view, std::error_code) override {}
    std::atomic<long> dirs{0}, found_{0};
};
} // namespace

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : "bench-data";
    const std::string tree = dataDir + "/tree";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    bench::MkDirs(dataDir);
    const long files = bench::EnsureTree(tree, bench::TreeShape());
    std::printf("walker: tree %s, %ld files\n", tree.c_str(), files);

    std::error_code error;
    const Varnolt::RootDir root = Varnolt::RootDir::open(tree, Varnolt::RootDir::ForReading, error);
    if (error) {
        std::fprintf(stderr, "walker: cannot open %s\n", tree.c_str());
        return 2;
    }
    const Varnolt::MaskSet masks({"*.bak"});
    Varnolt::TreeWalker walker(root, masks, {});
    const std::atomic<bool> never{false};

    const std::string findCmd = "find " + bench::ShellQuote(tree) + " -iname '*.bak'";
    bench::TimeCommand(findCmd); // warm the caches
    const long rssBefore = bench::PeakRssKb();

    std::vector<double> ours, theirs;
    Counter last;
    for (int r = 0; r < rounds; ++r) {
        Counter counter;
        const double t0 = bench::NowSeconds();
        walker.run(counter, never);
        ours.push_back(bench::NowSeconds() - t0);
        theirs.push_back(bench::TimeCommand(findCmd));
        last.dirs = counter.dirs.load();
        last.found_ = counter.found_.load();
    }
    const long rssAfter = bench::PeakRssKb();
    const double o = bench::Median(ours), t = bench::Median(theirs);
    std::printf("walker: %ld directories, %ld matches per walk on %d threads\n", last.dirs.load(),
                last.found_.load(), walker.threads());
    std::printf("walker: median %.3f s, find -iname median %.3f s over %d rounds\n", o, t, rounds);
    std::printf("walker: peak memory %ld KiB (%ld KiB before the walks)\n", rssAfter, rssBefore);
    bench::PrintRatio("walker/find", o, t);
    return 0;
}
