// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a folder that holds a CMakeCache.txt is a build folder CMake made
// apart from its sources, told by what CMake wrote, so that it may go whole:
//
//  - its CMakeCache.txt (a regular file, opened from the folder without
//    following a link and without waiting on a FIFO, read only when it is
//    no larger than kCacheLimit) names this very folder as the one CMake
//    configured (CMAKE_CACHEFILE_DIR) and another folder, neither this one
//    nor one inside it, as the sources (CMAKE_HOME_DIRECTORY);
//  - nothing directly in it is older than its CMakeFiles/, which CMake
//    makes when it first configures a folder. Sources that a configure run
//    was started among ("cd src && cmake ..") were there before it, and
//    keep the folder. Birth times tell; a file system that keeps none
//    cannot tell, and the folder is kept.
//
// Whatever cannot be told keeps the folder, with why. The walk asks this
// of every folder a mask would list for the CMakeCache.txt it holds, and a
// deletion asks it again just before such a folder goes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace Varnolt {

class CMakeBuildFolder {
public:
    enum class Finding {
        BuildFolder,       // it may go whole
        CacheUnreadable,   // the cache cannot be read (error says why)
        NoRecord,          // the cache does not name both folders
        WrittenElsewhere,  // the cache names another folder as configured
                           // (folder): it was moved or copied here
        SourcesHere,       // CMake was configured in this folder's sources
        SourcesInside,     // the sources (folder) lie inside it
        NoCMakeFiles,      // no CMakeFiles/ tells when CMake configured it
        EntriesUnreadable, // what it holds cannot be read (error says why)
        NoBirthTimes,      // its file system keeps no birth times
        MadeBefore,        // entry was there before CMake configured it from
                           // folder
    };
    struct Verdict {
        Finding finding = Finding::CacheUnreadable;
        // The other folder the cache names, as CMake wrote it (raw bytes).
        std::string folder;
        // MadeBefore: the name of the oldest entry made before.
        std::string entry;
        std::error_code error;
        bool isBuildFolder() const { return finding == Finding::BuildFolder; }
    };

    // The name that makes a mask ask (a mask that names a folder by a file
    // of this name inside it, in any letter case: "*/%CMakeCache.txt").
    static constexpr std::string_view kCacheName = "CMakeCache.txt";
    // Real caches stay well below this; a larger file is not read.
    static constexpr std::size_t kCacheLimit = std::size_t(2) << 20;
    // How much earlier than CMakeFiles/ an entry may be made and still count
    // as made with it: a tick of the clock file times are stamped with.
    static constexpr std::int64_t kSlackNanos = 10'000'000;

    // The folder open on folderFd (opened for reading, or for paths alone).
    static Verdict check(int folderFd);

    // The two lines of a cache that count: what CMAKE_CACHEFILE_DIR and
    // CMAKE_HOME_DIRECTORY (type INTERNAL) are set to; false when either is
    // missing or set twice to different values.
    static bool readRecord(std::string_view cache, std::string& cacheFileDir,
                           std::string& homeDirectory);
};

} // namespace Varnolt
