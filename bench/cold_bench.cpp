// SPDX-License-Identifier: GPL-3.0-or-later
// The first run over a cold disk cache: the kernel's page, dentry and inode
// caches are dropped before each run of each side, so that both read the
// disk. Rows, each against find and fd (with 8 threads, and with its own
// default) where installed:
//  - the walk of the 200,000-file tree ("--list" of "*.bak"),
//  - Build List with sizes and times ("--list --json"), against
//    "find -printf '%s %T@'",
//  - Delete All of the 100,000 backups of a copy ("--delete --yes"),
//    against "find -delete".
// Dropping the caches needs root; without it the rows say so and are
// skipped, never measured warm in their place.

#include "benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drops the kernel's caches after writing back what is dirty; false when
// this process may not.
bool dropCaches() {
    if (std::system("sync") != 0)
        return false;
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (!drop)
        return false;
    drop << "3\n";
    drop.flush();
    return bool(drop);
}

double coldSeconds(const std::string& command, const std::string& before = std::string()) {
    if (!before.empty() && std::system(before.c_str()) != 0)
        throw std::runtime_error("cannot prepare: " + before);
    if (!dropCaches())
        throw std::runtime_error("the caches could not be dropped");
    return Bench::timeCommand(command);
}

struct Side {
    std::string name, command;
    std::vector<double> times;
};

// Runs the sides in turn, rounds times, each from a cold cache, and prints
// the medians and each ratio against the first side.
void compare(const char* row, std::vector<Side> sides, int rounds,
             const std::string& before = std::string()) {
    for (int r = 0; r < rounds; ++r)
        for (Side& side : sides)
            side.times.push_back(coldSeconds(side.command, before));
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
    if (!dropCaches()) {
        std::printf("cold: the kernel's caches cannot be dropped here (root is needed for "
                    "/proc/sys/vm/drop_caches); the cold rows are skipped\n");
        return 0;
    }
    Bench::mkDirs(data);
    const std::string tree = data + "/tree";
    Bench::ensureTree(tree, Bench::TreeShape());
    const std::string home = data + "/cold";
    const std::string exe = Bench::shellQuote(Bench::portableCopy(VARNOLT_EXE, home));
    const bool haveFd = std::system("command -v fdfind >/dev/null 2>&1") == 0;
    if (!haveFd)
        std::printf("cold: fdfind is not installed; no comparison with fd\n");
    const std::string quoted = Bench::shellQuote(tree);

    std::vector<Side> walk = {{"ours", exe + " --list --mask '*.bak' " + quoted, {}},
                              {"find", "find " + quoted + " -iname '*.bak'", {}}};
    if (haveFd) {
        walk.push_back({"fd-j8", "fdfind -j8 -u -i -g '*.bak' " + quoted, {}});
        walk.push_back({"fd", "fdfind -u -i -g '*.bak' " + quoted, {}});
    }
    compare("cold-walk", walk, rounds);

    std::vector<Side> facts = {
        {"ours", exe + " --list --json --mask '*.bak' " + quoted, {}},
        {"find-printf", "find " + quoted + " -iname '*.bak' -printf '%p %s %T@\\n'", {}}};
    if (haveFd)
        facts.push_back({"fd-j8", "fdfind -j8 -u -i -g '*.bak' -l " + quoted, {}});
    compare("cold-build", facts, rounds);

    // Deleting: each side on a fresh copy of the 100,000-backup tree,
    // made before the caches are dropped.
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
    Bench::removeTree(data + "/cold-delete");
    Bench::removeTree(home);
    return 0;
}
