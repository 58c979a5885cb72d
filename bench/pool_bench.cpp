// SPDX-License-Identifier: GPL-3.0-or-later
// The work that runs on several threads, timed in this process and nothing
// else: the walk of the 200,000-file tree for "*.bak", one node_modules of
// 60,000 files in 9,000 folders summed whole by the walk, and the same
// folder removed whole, as one lane of Delete All removes it. Warm, or with
// "cold" the kernel's caches dropped before each round (root only). Each
// row reads "pool-<work> (<warm|cold>): median <s> s over <n> rounds";
// bench/compare-builds.sh runs two builds' copies in turn and sets their
// rows side by side.
//   bench_pool DATA_DIR [ROUNDS] [warm|cold] [ROWS]
// ROWS: some of walk,sum,removal (all by default).

#include "benchsupport.h"
#include "deletion/filedeleter.h"
#include "search/treewalker.h"
#include "threadbudget.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Counter : public Varnolt::WalkSink {
public:
    void entered(int, std::string_view) override {}
    void found(int, std::string_view, std::string_view, const Varnolt::FileFacts& facts) override {
        ++hits;
        files += facts.files;
    }
    void unreadable(int, std::string_view, std::error_code) override {}
    std::atomic<long> hits{0}, files{0};
};

Varnolt::RootDir openRoot(const std::string& dir, Varnolt::RootDir::Access access) {
    std::error_code error;
    Varnolt::RootDir root = Varnolt::RootDir::open(dir, access, error);
    if (error)
        throw std::runtime_error("cannot open " + dir);
    return root;
}

double walkSeconds(const std::string& dir, const Varnolt::MaskSet& masks, long& found) {
    const Varnolt::RootDir root = openRoot(dir, Varnolt::RootDir::ForReading);
    Varnolt::TreeWalker walker(root, masks, {});
    Counter counter;
    const std::atomic<bool> never{false};
    const double t0 = Bench::nowSeconds();
    walker.run(counter, never);
    const double seconds = Bench::nowSeconds() - t0;
    found = counter.hits + counter.files;
    return seconds;
}

// Removes folder (a node_modules) below project whole, on this thread and
// the helpers its removal adds, within the budget Delete All's lanes have.
double removalSeconds(const std::string& project, long& freedBytes) {
    const Varnolt::RootDir root = openRoot(project, Varnolt::RootDir::ForChanging);
    const std::string folder = root.path() + "node_modules";
    const Varnolt::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Varnolt::DirIdentity identity = Varnolt::DirIdentity::of(fd.get());
    Varnolt::ThreadBudget budget(Varnolt::ThreadBudget::fitting(
        Varnolt::ThreadBudget::kMostThreads, long(Varnolt::DirCursor::kMaxOpen) + 2));
    budget.take(); // this lane
    Varnolt::FileDeleter deleter(root);
    deleter.setThreadBudget(&budget);
    std::int64_t freed = 0;
    std::string failedAt;
    const double t0 = Bench::nowSeconds();
    const std::error_code error = deleter.remove(folder + "/", &freed, &identity, &failedAt);
    const double seconds = Bench::nowSeconds() - t0;
    if (error)
        throw std::runtime_error("the removal failed at " + failedAt + ": " + error.message());
    freedBytes = long(freed);
    return seconds;
}

int measure(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "bench-data";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool cold = argc > 3 && std::string(argv[3]) == "cold";
    const char* const mode = cold ? "cold" : "warm";
    const std::string rows = argc > 4 ? argv[4] : "walk,sum,removal";
    if (cold && !Bench::dropCaches()) {
        std::printf("pool: the kernel's caches cannot be dropped here (root is needed for "
                    "/proc/sys/vm/drop_caches); the cold rows are skipped\n");
        return 0;
    }
    Bench::mkDirs(data);
    const std::string tree = data + "/tree";
    Bench::ensureTree(tree, Bench::TreeShape());
    const std::string modules = data + "/modules";
    Bench::ensureModules(modules);
    const std::string copy = data + "/pool-removal";

    const auto row = [&](const char* name, const std::function<double(long&)>& once,
                         const std::function<void()>& before) {
        if (rows.find(name) == std::string::npos)
            return;
        std::vector<double> times;
        long count = 0;
        for (int r = 0; r < rounds; ++r) {
            if (before)
                before();
            if (cold)
                Bench::dropCaches();
            times.push_back(once(count));
        }
        std::printf("pool-%s (%s): median %.3f s over %d rounds (%ld)\n", name, mode,
                    Bench::median(times), rounds, count);
        std::fflush(stdout);
    };
    const Varnolt::MaskSet backups({"*.bak"});
    const Varnolt::MaskSet nodeModules({"node_modules/"});
    row(
        "walk", [&](long& n) { return walkSeconds(tree, backups, n); }, nullptr);
    row(
        "sum", [&](long& n) { return walkSeconds(modules + "/app", nodeModules, n); }, nullptr);
    row(
        "removal", [&](long& n) { return removalSeconds(copy + "/app", n); },
        [&] { Bench::copyTree(modules, copy); });
    Bench::removeTree(copy);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return measure(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pool: %s\n", e.what());
        return 2;
    }
}
