// SPDX-License-Identifier: GPL-3.0-or-later
// The first run over a cold disk cache: the kernel's page, dentry and inode
// caches are dropped before each run of each side, so that both read the
// disk. Rows, against find and fd (with 8 threads, and with its own
// default) where installed:
//  - the walk of the 200,000-file tree for "*.bak", in this process,
//  - the same from the command line ("--list"), the program's start
//    included,
//  - Build List with sizes and times ("--list --json"), against
//    "find -printf '%s %T@'",
//  - one node_modules of 60,000 files in 9,000 folders summed whole
//    ("--list --json --type 11"), against "du -s",
//  - Delete All of the 100,000 backups of a copy ("--delete --yes"),
//    against "find -delete",
//  - Delete All of that one node_modules, against "rm -rf".
// Dropping the caches needs root; without it the rows say so and are
// skipped, never measured warm in their place.

#include "benchsupport.h"
#include "search/treewalker.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Side {
    std::string name, command;
    std::vector<double> times;
    // Measured in this process instead of a command.
    std::function<double()> inProcess = nullptr;
};

class Counter : public Varnolt::WalkSink {
public:
    void entered(int, std::string_view) override {}
    void found(int, std::string_view, std::string_view, const Varnolt::FileFacts&) override {
        ++hits;
    }
    void unreadable(int, std::string_view, std::error_code) override {}
    std::atomic<long> hits{0};
};

// The walk of tree for masks on the threads the program would use.
double walkSeconds(const std::string& tree, const Varnolt::MaskSet& masks) {
    std::error_code error;
    const Varnolt::RootDir root = Varnolt::RootDir::open(tree, Varnolt::RootDir::ForReading, error);
    if (error)
        throw std::runtime_error("cannot open " + tree);
    Varnolt::TreeWalker walker(root, masks, {});
    Counter counter;
    const std::atomic<bool> never{false};
    const double t0 = Bench::nowSeconds();
    walker.run(counter, never);
    const double seconds = Bench::nowSeconds() - t0;
    std::printf("cold: the walk found %ld on at most %d threads at once\n", counter.hits.load(),
                walker.peakThreads());
    return seconds;
}

double coldSeconds(const Side& side, const std::string& before) {
    if (!before.empty() && std::system(before.c_str()) != 0) // NOLINT(concurrency-mt-unsafe)
        throw std::runtime_error("cannot prepare: " + before);
    if (!Bench::dropCaches())
        throw std::runtime_error("the caches could not be dropped");
    return side.inProcess ? side.inProcess() : Bench::timeCommand(side.command);
}

// Runs the sides in turn, rounds times, each from a cold cache, and prints
// the medians and each ratio against the first side.
void compare(const char* row, std::vector<Side> sides, int rounds,
             const std::string& before = std::string()) {
    for (int r = 0; r < rounds; ++r)
        for (Side& side : sides)
            side.times.push_back(coldSeconds(side, before));
    std::printf("%s (cold):", row);
    for (const Side& side : sides)
        std::printf(" %s median %.3f s;", side.name.c_str(), Bench::median(side.times));
    std::printf(" %d rounds\n", rounds);
    for (size_t i = 1; i < sides.size(); ++i)
        Bench::printRatio(std::string(row) + "/" + sides[i].name, Bench::median(sides[0].times),
                          Bench::median(sides[i].times));
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (!Bench::dropCaches()) {
        std::printf("cold: the kernel's caches cannot be dropped here (root is needed for "
                    "/proc/sys/vm/drop_caches); the cold rows are skipped\n");
        return 0;
    }
    Bench::mkDirs(data);
    const std::string tree = data + "/tree";
    Bench::ensureTree(tree, Bench::TreeShape());
    const std::string home = data + "/cold";
    const std::string exe = Bench::shellQuote(Bench::portableCopy(VARNOLT_EXE, home));
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the benchmark runs commands from one thread.
    const bool haveFd = std::system("command -v fdfind >/dev/null 2>&1") == 0;
    if (!haveFd)
        std::printf("cold: fdfind is not installed; no comparison with fd\n");
    const std::string quoted = Bench::shellQuote(tree);

    const std::string fdFind = "fdfind -u -i -g '*.bak' ";
    std::vector<Side> walk = {
        {"ours", std::string(), {}, [&] { return walkSeconds(tree, Varnolt::MaskSet({"*.bak"})); }},
        {"find", "find " + quoted + " -iname '*.bak'", {}}};
    std::vector<Side> list = {{"ours", exe + " --list --mask '*.bak' " + quoted, {}},
                              {"find", "find " + quoted + " -iname '*.bak'", {}}};
    if (haveFd) {
        for (std::vector<Side>* row : {&walk, &list}) {
            row->push_back({"fd-j8", "fdfind -j8 -u -i -g '*.bak' " + quoted, {}});
            row->push_back({"fd", fdFind + quoted, {}});
        }
    }
    compare("cold-walk", walk, rounds);
    compare("cold-list", list, rounds);

    std::vector<Side> facts = {
        {"ours", exe + " --list --json --mask '*.bak' " + quoted, {}},
        {"find-printf", "find " + quoted + " -iname '*.bak' -printf '%p %s %T@\\n'", {}}};
    if (haveFd)
        facts.push_back({"fd-j8", "fdfind -j8 -u -i -g '*.bak' -l " + quoted, {}});
    compare("cold-build", facts, rounds);

    // One large folder listed whole.
    const std::string modules = data + "/modules";
    Bench::ensureModules(modules);
    const std::string project = Bench::shellQuote(modules + "/app");
    std::vector<Side> sum = {{"ours", exe + " --list --json --type 11 " + project, {}},
                             {"du", "du -s " + project + "/node_modules", {}}};
    if (haveFd)
        sum.push_back({"fd-j8", "fdfind -j8 -u . " + project + "/node_modules", {}});
    compare("cold-sum", sum, rounds);

    // Deleting: each side on a fresh copy, made before the caches are
    // dropped.
    Bench::TreeShape many;
    many.bakEvery = 2;
    const std::string tree100k = data + "/tree100k";
    Bench::ensureTree(tree100k, many);
    const std::string copy = Bench::shellQuote(data + "/cold-delete");
    const std::string fresh =
        "rm -rf " + copy + " && cp -a " + Bench::shellQuote(tree100k) + " " + copy;
    compare("cold-delete",
            {{"ours", exe + " --delete --yes --mask '*.bak' " + copy + " 2>/dev/null", {}},
             {"find-delete", "find " + copy + " -iname '*.bak' -delete", {}}},
            std::max(1, rounds / 2), fresh);
    const std::string freshModules =
        "rm -rf " + copy + " && cp -a " + Bench::shellQuote(modules) + " " + copy;
    compare("cold-delete-folder",
            {{"ours", exe + " --delete --yes --type 11 " + copy + "/app 2>/dev/null", {}},
             {"rm", "rm -rf " + copy + "/app/node_modules", {}}},
            std::max(1, rounds / 2), freshModules);
    Bench::removeTree(data + "/cold-delete");
    Bench::removeTree(home);
    return 0;
}
