// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/listjudge.h"

#include "errors.h"
#include "filesystem.h"
#include "search/cmakebuildfolder.h"
#include "search/treewalker.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <vector>

namespace Varnolt {

namespace {
std::vector<std::string> utf8(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(list.size()));
    for (const QString& s : list)
        out.push_back(s.toUtf8().toStdString());
    return out;
}

constexpr std::int64_t kNanos = 1000000000;

std::int64_t nanosOf(const timespec& t) {
    return std::int64_t(t.tv_sec) * kNanos + t.tv_nsec;
}

// The names a directory holds that could be listed as files, and those of
// the folders in it when folders is given, read through a descriptor of
// its own (fd may be opened for paths alone); false when it cannot be read.
bool listableNames(int fd, const char* name, std::vector<std::string>& names,
                   std::vector<std::string>* folders = nullptr) {
    const UniqueFd dir(::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isValid())
        return false;
    return !forEachEntry(dir.get(), [&](std::string_view n, EntryKind k) {
        if (isListable(n, k))
            names.emplace_back(n);
        else if (folders && k == EntryKind::Directory)
            folders->emplace_back(n);
        return true;
    });
}
} // namespace

ListJudge::ListJudge(const QStringList& masks, const ListFilters& filters, std::int64_t builtAt,
                     bool gitIgnored)
    : m_masks(utf8(gitIgnored ? QStringList() : masks)), m_skipped(utf8(filters.exclude)),
      m_byMasks(!gitIgnored), m_asksGit(gitIgnored || filters.spareTracked), m_builtAt(builtAt),
      m_ageCut(filters.olderThanDays > 0
                   ? builtAt / kNanos - std::int64_t(filters.olderThanDays) * 86400
                   : 0) {}

ListJudge::ListJudge(const ListFacts& facts)
    : ListJudge(facts.masks, facts.filters, facts.builtAt, facts.gitIgnored) {}

std::int64_t ListJudge::now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanosOf(t);
}

void ListJudge::waitPast(std::int64_t moment) {
    // The coarse clock is the one the kernel stamps most changes with; it
    // runs up to a tick behind (10 ms at most). Once it has passed the
    // moment, every change from then on is stamped later. A clock set back
    // meanwhile is not waited for.
    for (int waited = 0; waited < 50; ++waited) {
        timespec t{};
        clock_gettime(CLOCK_REALTIME_COARSE, &t);
        if (nanosOf(t) > moment)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ListJudge::changedSince(const struct stat& st) const {
    // A list whose search began at no known moment can vouch for nothing.
    return m_builtAt <= 0 || nanosOf(st.st_ctim) > m_builtAt;
}

std::error_code ListJudge::entry(int dirFd, std::string_view rel, bool folder,
                                 const struct stat& st) const {
    // A folder's time is its newest file's, which the removal checks.
    if (!folder && !oldEnough(st.st_mtim.tv_sec))
        return Errc::NewerNow;
    if (changedSince(st))
        return Errc::ChangedSinceListed;
    const size_t slash = rel.rfind('/');
    const std::string name(slash == std::string_view::npos ? rel : rel.substr(slash + 1));
    // No folder on its way is one the search skips, nor a folder listed
    // whole itself.
    if (!m_skipped.isEmpty()) {
        std::string_view way = folder                            ? rel
                               : slash == std::string_view::npos ? std::string_view()
                                                                 : rel.substr(0, slash);
        while (!way.empty()) {
            const size_t end = std::min(way.find('/'), way.size());
            if (m_skipped.matches(way.substr(0, end)))
                return Errc::NoLongerListed;
            way.remove_prefix(std::min(end + 1, way.size()));
        }
    }
    if (!m_byMasks)
        return {};
    if (!folder)
        return m_masks.matches(name) ? std::error_code() : Errc::NoLongerListed;
    // A folder, by its name and by what stands beside it or inside it now,
    // each read only where a mask asks.
    std::vector<std::string> beside, foldersBeside, held;
    bool besideRead = false, heldRead = false, unreadable = false;
    const auto anyMatches = [](const std::vector<std::string>& names, const Glob& g) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return g.matches(n); });
    };
    const int byName = m_masks.directoryMatch(name, [&](const Glob& g, bool aFolder) {
        if (!besideRead) {
            besideRead = true;
            unreadable = unreadable || !listableNames(dirFd, ".", beside, &foldersBeside);
        }
        if (!aFolder)
            return anyMatches(beside, g);
        // Another folder than the one judged.
        return std::any_of(foldersBeside.begin(), foldersBeside.end(),
                           [&](const std::string& n) { return n != name && g.matches(n); });
    });
    const auto holds = [&](const Glob& g) {
        if (!heldRead) {
            heldRead = true;
            unreadable = unreadable || !listableNames(dirFd, name.c_str(), held);
        }
        return anyMatches(held, g);
    };
    // A folder named by its CMakeCache.txt: CMake's own files are read
    // again, so that what was put in it since (sources moved in) keeps it.
    const auto cmakeBuilt = [&] {
        const UniqueFd built(
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!built.isValid()) {
            unreadable = true;
            return false;
        }
        return CMakeBuildFolder::check(built.get()).isBuildFolder();
    };
    const int byContents = byName >= 0 ? byName : m_masks.markerMatch(name, holds, cmakeBuilt);
    if (unreadable)
        return systemError(EACCES);
    return byContents >= 0 ? std::error_code() : Errc::NoLongerListed;
}

std::error_code ListJudge::inside(const struct stat& st) const {
    if (!S_ISDIR(st.st_mode) && !oldEnough(st.st_mtim.tv_sec))
        return Errc::NewerNow;
    if (changedSince(st))
        return Errc::ChangedSinceListed;
    return {};
}

} // namespace Varnolt
