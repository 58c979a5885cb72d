// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A developer's ~/src in a temporary tree: projects of every kind the
// built-in artefact types know (npm, Cargo, CMake, Python, Gradle, Maven),
// each with its sources and its build output and package caches, each
// project a number of days older than the one before.

#include "support/temptree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// An artefact folder the "Project artefacts" type lists.
struct SourceTreeEntry {
    std::string rel;     // below the tree's root, without a trailing "/"
    std::string type;    // the short name of the type that lists it
    std::string project; // the project folder, below the tree's root
    std::int64_t newest; // its newest file's time
    int files;
    std::int64_t bytes;
};

// Makes projects projects below rel ("src/p00", "src/p01", ...; or the
// names given, in turn); project i's files are all dated newestTime - i
// days. Returns the artefact folders, sorted by path.
std::vector<SourceTreeEntry> makeSourceTree(TempTree& tree, const std::string& rel,
                                            int projects = 20, std::int64_t newestTime = 1760000000,
                                            const std::vector<std::string>& names = {});

// Makes build a folder CMake configured from sources (both relative to the
// tree's root), as CMake leaves one: CMakeFiles/ first, then a
// CMakeCache.txt holding the two lines that name the folders. What the
// test puts in it afterwards is made after CMake configured it.
void cmakeBuildFolder(TempTree& tree, const std::string& build, const std::string& sources);

// A CMakeCache.txt's text naming cacheFileDir as the folder configured and
// home as its sources, among lines of the kind CMake writes.
std::string cmakeCacheText(const std::string& cacheFileDir, const std::string& home);

} // namespace TestSupport
