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
// Counts directories entered and matches found. The fields are atomic because walker.threads()
// reports how many threads the walk uses, and the sink is called from them.
class Counter : public Varnolt::WalkSink {
public:
    void entered(int, std::string_view) override { ++dirs; }
    void found(int, std::string_view, std::string_view, const Varnolt::FileFacts&) override {
        ++hits;
    }
    void unreadable(int, std::string_view, std::error_code) override {}
    std::atomic<long> dirs{0}, hits{0};
};
} // namespace

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : "bench-data";
    const std::string tree = dataDir + "/tree";
    // Seven rounds by default. An odd count gives the median as one measured round.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    Bench::mkDirs(dataDir);
    // The count this returns is only printed, so each run states the size of the tree it measured.
    const long files = Bench::ensureTree(tree, Bench::TreeShape());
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

    const std::string findCmd = "find " + Bench::shellQuote(tree) + " -iname '*.bak'";
    // This first find is timed but discarded, so every round of both tools runs on a tree the
    // kernel already holds in cache.
    Bench::timeCommand(findCmd); // warm the caches
    // A baseline taken before any walk, so the peak printed afterwards can be set against it.
    const long rssBefore = Bench::peakRssKb();

    std::vector<double> ours, theirs;
    Counter last;
    // Each round times one walk and then one find, in turn, so both see the same state of the
    // caches.
    for (int r = 0; r < rounds; ++r) {
        Counter counter;
        const double t0 = Bench::nowSeconds();
        walker.run(counter, never);
        ours.push_back(Bench::nowSeconds() - t0);
        theirs.push_back(Bench::timeCommand(findCmd));
        // A fresh Counter is made each round, and std::atomic cannot be copied, so the final
        // round's counts are moved across with load() into plain stores.
        last.dirs = counter.dirs.load();
        last.hits = counter.hits.load();
    }
    const long rssAfter = Bench::peakRssKb();
    // Medians, so that one slow round does not sway the comparison.
    const double o = Bench::median(ours), t = Bench::median(theirs);
    std::printf("walker: %ld directories, %ld matches per walk on %d threads\n", last.dirs.load(),
                last.hits.load(), walker.threads());
    std::printf("walker: median %.3f s, find -iname median %.3f s over %d rounds\n", o, t, rounds);
    std::printf("walker: peak memory %ld KiB (%ld KiB before the walks)\n", rssAfter, rssBefore);
    Bench::printRatio("walker/find", o, t);
    return 0;
}
