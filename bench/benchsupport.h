// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared pieces of the benchmarks: the generated tree, timing, the standard
// tool run for comparison, and the result lines.

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct TreeShape {
    int top = 20, mid = 20, leaf = 50; // directories per level: 20 * 20 * 50 leaves
    int filesPerLeaf = 10;
    int bakEvery = 10; // one file in this many is a backup, in mixed case
};

// Creates the tree under Dir unless a complete one is already there, and
// returns the number of files it holds.
long EnsureTree(const std::string& Dir, const TreeShape& Shape);

// Creates a directory and its parents.
void MkDirs(const std::string& Dir);
// Copies the program Exe into the directory Home, with an empty settings
// file beside it, so that no stored option (such as Move to Trash) changes
// what is measured; the copy's path.
std::string PortableCopy(const std::string& Exe, const std::string& Home);

// Copies a tree (for benchmarks that delete); uses "cp -a".
void CopyTree(const std::string& From, const std::string& To);
void RemoveTree(const std::string& Dir);

double NowSeconds();
double Median(std::vector<double> v);

// Runs a shell command with its output discarded; returns wall seconds.
double TimeCommand(const std::string& Command);

// Peak resident memory of this process so far, in kilobytes.
long PeakRssKb();

// Prints "RATIO <name> <value>" with two decimals.
void PrintRatio(const std::string& Name, double Ours, double Theirs);

std::string ShellQuote(const std::string& s);

} // namespace bench
