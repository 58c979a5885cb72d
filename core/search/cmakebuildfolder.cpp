// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/cmakebuildfolder.h"

#include "errors.h"
#include "filesystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace Varnolt {

namespace {

using Finding = CMakeBuildFolder::Finding;
using Verdict = CMakeBuildFolder::Verdict;

// Folder and error default to empty, so a finding that carries neither needs only the finding;
// entry is left as Verdict makes it and is set by the caller only for MadeBefore.
Verdict verdictOf(Finding finding, std::string folder = std::string(),
                  std::error_code error = std::error_code()) {
    Verdict v;
    v.finding = finding;
    v.folder = std::move(folder);
    v.error = error;
    return v;
}

// Seconds and nanoseconds become one signed count of nanoseconds, so birth times compare and
// subtract directly; for example 2 s and 500 ns give 2000000500.
std::int64_t nanosOf(const statx_timestamp& t) {
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Whether path names, links followed, the directory whose status is here:
// CMake writes the paths it was given, which may go through links.
bool namesFolder(const std::string& path, const struct stat& here) {
    struct stat st;
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_dev == here.st_dev && st.st_ino == here.st_ino;
}

// True only for a path strictly inside folder: a slash is added unless folder ends in one, so
// "/a/bc" is not below "/a/b", and "/a/b/" is not below "/a/b" because the path must be longer
// than the prefix.
bool isBelow(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty())
        return false;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

// A ".cmake" folder that holds nothing but "api": where CMake's file API
// takes its clients' queries, which an IDE writes before it first runs
// CMake. It is CMake's, whenever it was made.
bool isFileApiFolder(int dirFd, const char* name) {
    const UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid())
        return false;
    // Each entry overwrites the flag, and a false return stops the walk, so the result is true
    // only if every entry is a directory named "api"; an empty folder also gives true.
    bool onlyApi = true;
    const std::error_code error = forEachEntry(fd.get(), [&](std::string_view n, EntryKind k) {
        onlyApi = n == "api" && k == EntryKind::Directory;
        return onlyApi;
    });
    return !error && onlyApi;
}

} // namespace

// Scans the cache line by line for the two internal entries, accepting CRLF endings. A key seen
// twice with different values makes the record inconsistent. It returns true only when both keys
// appear with non-empty values.
bool CMakeBuildFolder::readRecord(std::string_view cache, std::string& cacheFileDir,
                                  std::string& homeDirectory) {
    constexpr std::string_view kCacheFileDir = "CMAKE_CACHEFILE_DIR:INTERNAL=";
    constexpr std::string_view kHome = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    bool haveCacheFileDir = false, haveHome = false, consistent = true;
    const auto take = [&](std::string_view value, std::string& out, bool& have) {
        if (have && out != value)
            consistent = false;
        out = std::string(value);
        have = true;
    };
    while (!cache.empty()) {
        // With no newline left, find gives npos and the minimum makes the last line run to the
        // end; the following remove_prefix then empties cache and ends the loop.
        const size_t end = std::min(cache.find('\n'), cache.size());
        std::string_view line = cache.substr(0, end);
        cache.remove_prefix(std::min(end + 1, cache.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, kCacheFileDir.size()) == kCacheFileDir)
            take(line.substr(kCacheFileDir.size()), cacheFileDir, haveCacheFileDir);
        else if (line.substr(0, kHome.size()) == kHome)
            take(line.substr(kHome.size()), homeDirectory, haveHome);
    }
    return haveCacheFileDir && haveHome && consistent && !cacheFileDir.empty() &&
           !homeDirectory.empty();
}

// The checks run in a fixed order and the first that applies decides: cache unreadable or without
// a record, written for another folder, sources in this folder, sources inside it, no CMakeFiles,
// and then the birth times of the folder's own entries.
CMakeBuildFolder::Verdict CMakeBuildFolder::check(int folderFd) {
    std::string cache;
    if (const std::error_code error =
            readWholeFile(folderFd, std::string(kCacheName).c_str(), false, kCacheLimit, cache))
        return verdictOf(Finding::CacheUnreadable, std::string(), error);
    std::string cacheFileDir, home;
    if (!readRecord(cache, cacheFileDir, home))
        return verdictOf(Finding::NoRecord);

    // Where it was configured, and from where: this folder and another.
    struct stat here;
    if (::fstat(folderFd, &here) != 0)
        return verdictOf(Finding::EntriesUnreadable, std::string(), systemError(errno));
    // The recorded build directory must be this very directory, the same device and inode after
    // links are followed; otherwise the cache was written for another folder.
    if (!namesFolder(cacheFileDir, here))
        return verdictOf(Finding::WrittenElsewhere, cacheFileDir);
    if (home == cacheFileDir || namesFolder(home, here))
        return verdictOf(Finding::SourcesHere);
    // Checked both as written and after resolving links, against this folder's own path, so a link
    // on either side still finds sources nested in the build folder.
    if (isBelow(home, cacheFileDir) || isBelow(realPath(home), pathOfDirectory(folderFd, {})))
        return verdictOf(Finding::SourcesInside, home);

    // When CMake first configured it: the birth of CMakeFiles/.
    struct statx files;
    if (::statx(folderFd, "CMakeFiles", AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME, &files) !=
        0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return verdictOf(Finding::NoCMakeFiles);
        return verdictOf(Finding::EntriesUnreadable, std::string(), systemError(errno));
    }
    if (!S_ISDIR(files.stx_mode))
        return verdictOf(Finding::NoCMakeFiles);
    if (!(files.stx_mask & STATX_BTIME))
        return verdictOf(Finding::NoBirthTimes);
    // Entries born up to kSlackNanos before CMakeFiles still count as made since configuring.
    const std::int64_t configured = nanosOf(files.stx_btime) - kSlackNanos;

    // Everything directly in it made since, else the oldest made before.
    const UniqueFd dir(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isValid())
        return verdictOf(Finding::EntriesUnreadable, std::string(), systemError(errno));
    Verdict verdict = verdictOf(Finding::BuildFolder);
    // oldest starts at the threshold, so the first entry born earlier always replaces the initial
    // BuildFolder verdict, and each later one must be older still, or as old with a smaller name.
    std::int64_t oldest = configured;
    const std::error_code error = forEachEntry(dir.get(), [&](std::string_view name, EntryKind) {
        const std::string text(name);
        struct statx sx;
        if (::statx(dir.get(), text.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_BTIME, &sx) !=
            0) {
            if (errno == ENOENT)
                return true; // gone meanwhile
            verdict = verdictOf(Finding::EntriesUnreadable, std::string(), systemError(errno));
            return false;
        }
        if (!(sx.stx_mask & STATX_BTIME)) {
            verdict = verdictOf(Finding::NoBirthTimes);
            return false;
        }
        const std::int64_t born = nanosOf(sx.stx_btime);
        if (born >= configured)
            return true;
        // A .cmake folder holding only the file API's query folder is passed over however old it
        // is.
        if (text == ".cmake" && S_ISDIR(sx.stx_mode) && isFileApiFolder(dir.get(), text.c_str()))
            return true;
        // The oldest names it: the one a user most likely put there, and
        // the same one however the folder lists its entries.
        if (born < oldest || (born == oldest && text < verdict.entry)) {
            oldest = born;
            verdict = verdictOf(Finding::MadeBefore, home);
            verdict.entry = text;
        }
        return true;
    });
    // A listing error replaces whatever verdict the callback had set, including a MadeBefore
    // already found.
    if (error)
        return verdictOf(Finding::EntriesUnreadable, std::string(), error);
    return verdict;
}

} // namespace Varnolt
