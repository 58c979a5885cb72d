// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared pieces of the benchmarks: the generated tree, timing, the standard
// tool run for comparison, and the result lines.

#include <functional>
#include <string>
#include <vector>

namespace Bench {

struct TreeShape {
    int top = 20, mid = 20, leaf = 50; // directories per level: 20 * 20 * 50 leaves
    int filesPerLeaf = 10;
    int bakEvery = 10; // one file in this many is a backup, in mixed case
};

// Creates the tree under dir unless a complete one is already there, and
// returns the number of files it holds.
long ensureTree(const std::string& dir, const TreeShape& shape);

// One project's node_modules as a package manager leaves it, under
// dir/app: 1,500 packages, each a few folders deep with a few files each
// (about 60,000 files in 9,000 folders); kept once complete.
void ensureModules(const std::string& dir);

// Creates a directory and its parents.
void mkDirs(const std::string& dir);
// Copies the program exe into the directory home, with an empty settings
// file beside it, so that no stored option (such as Move to Trash) changes
// what is measured; the copy's path.
std::string portableCopy(const std::string& exe, const std::string& home);

// Copies a tree (for benchmarks that delete); uses "cp -a".
void copyTree(const std::string& from, const std::string& to);
void removeTree(const std::string& dir);

// Drops the kernel's caches after writing back what is dirty, for a cold
// run; false when this process may not (root is needed).
bool dropCaches();

double nowSeconds();
double median(std::vector<double> v);

// Runs a shell command with its output discarded; returns wall seconds.
double timeCommand(const std::string& command);

// Peak resident memory of this process so far, in kilobytes.
long peakRssKb();

// Prints "RATIO <name> <value>" with two decimals.
void printRatio(const std::string& name, double ours, double theirs);

std::string shellQuote(const std::string& s);

} // namespace Bench
