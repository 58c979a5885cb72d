// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a list was built from and what the runs hand back when they end:
// plain values, copied from the run's thread to the list's.

#include "filesystem.h"
#include "git/gitindex.h"
#include "search/cmakebuildfolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Varnolt {

class WorkTreesElsewhere;

// The choices besides the folder and the file type that decide what a list
// holds: the same for the window and the command line, named wherever a
// list is shown or deleted.
struct ListFilters {
    bool includeSubdirs = true;
    // Only entries older than this many days (a folder by its newest
    // file); 0: any age.
    int olderThanDays = 0;
    // Shell patterns of folder names never entered (Skip folders).
    QStringList exclude;
    // What Git tracks is never listed.
    bool spareTracked = false;

    bool operator==(const ListFilters& other) const {
        return includeSubdirs == other.includeSubdirs && olderThanDays == other.olderThanDays &&
               exclude == other.exclude && spareTracked == other.spareTracked;
    }
    bool operator!=(const ListFilters& other) const { return !(*this == other); }
};

// What a list was built from.
struct ListFacts {
    QByteArray startDir;
    QString fileType; // the file type's description (or the masks given)
    // The masks it was searched with (none for what Git ignores).
    QStringList masks;
    ListFilters filters;
    // When the search began, in nanoseconds since the epoch: an entry whose
    // status changed later (a write, a rename into place, a chmod: the
    // kernel sets the change time, which nobody can set back) is never
    // deleted from this list.
    std::int64_t builtAt = 0;
    // The entries the search met (SearchOutcome::met).
    std::int64_t met = 0;
    // The search ran to its end; a cancelled or failed one did not.
    bool complete = false;
    // The start directory as it was then; none when it could not be opened.
    std::optional<DirIdentity> root;
    // What Git ignored: what it tracks by the time of deleting stays, as
    // Git itself never removes a tracked file.
    bool gitIgnored = false;
    // Where the ".git" folders are of the repositories the search met that
    // are checked out elsewhere: the checks before each deletion ask them
    // too.
    std::vector<std::string> gitElsewhere;
};

// What the window shows while the user deletes: questions say so when the
// list was built elsewhere. Empty members are not compared (the command
// line shows nothing).
struct ShownNow {
    QByteArray directory;
    QString fileType;
    // The filters shown now; none: not compared.
    std::optional<ListFilters> filters;
};

// A folder the search could not read, and why.
struct UnreadableFolder {
    QByteArray path;
    std::error_code error;
};

// A match left out because Git keeps it: its whole path (a folder's ends
// in "/"), and what keeps it (a whole path inside a folder: a file Git
// tracks, a repository's ".git"; empty for a file tracked itself and a
// folder holding a repository). Or a folder named by its CMakeCache.txt
// that CMake's own files do not show to be a build folder made apart from
// its sources, with why (cmake).
struct SparedEntry {
    QByteArray path;
    QByteArray keptBy;
    std::optional<CMakeBuildFolder::Verdict> cmake = std::nullopt;
    // Whose records keep it.
    VersionSystem system = VersionSystem::Git;
};

// How a search ended.
struct SearchOutcome {
    // Why it stopped before its end (the start directory could not be
    // entered, the search could not go on), and what an unexpected failure
    // said of itself; a cancelled search has no error.
    std::error_code error;
    std::string errorDetail;
    bool cancelled = false;
    // The start directory as it was opened; none when it could not be.
    std::optional<DirIdentity> root;
    // When the search began, in nanoseconds since the epoch.
    std::int64_t builtAt = 0;
    std::int32_t totalDirs = 0;
    std::int32_t filesFound = 0;
    std::int32_t spared = 0;    // left out: Git tracks them
    std::int32_t undecided = 0; // left out: Git could not tell
    // Folders left out: CMake's files do not show a build folder made apart
    // from its sources.
    std::int32_t notBuildFolders = 0;
    std::int32_t newer = 0; // left out: not older than the age asked for
    // The entries met in the folders searched (files and folders, a folder
    // listed whole once; version control's records aside).
    std::int64_t met = 0;
    // What was spared, by path.
    std::vector<SparedEntry> sparedEntries;
    // By path, whatever order the walk's threads met them in.
    std::vector<UnreadableFolder> unreadable;
    std::vector<std::pair<QByteArray, RecordsProblem>> recordsProblems;
    // What Git ignores was asked for, and no folder searched was in a work
    // tree.
    bool outsideGit = false;
    // Repositories met that are checked out elsewhere than their ".git":
    // what the walk listed before it met them is judged again against them
    // once it has ended. nullptr when there were none.
    std::shared_ptr<const WorkTreesElsewhere> gitElsewhere;
};

struct SkippedFailure {
    QByteArray path;
    std::error_code error;
};

// An entry a deletion kept because the list's rules, asked again just
// before it went, would no longer list it: its path (inside a folder listed
// whole, what was found changed), and why (Errc::ChangedSinceListed,
// Errc::NewerNow, Errc::NoLongerListed, Errc::TrackedNow,
// Errc::UndecidedNow).
struct KeptEntry {
    QByteArray path;
    std::error_code reason;
};

struct DeleteSummary {
    int deleted = 0;
    // The Match rule was on and the list held compiled units it looked at.
    bool matchApplied = false;
    int keptWithoutSource = 0; // spared by the Match rule
    int failed = 0;
    std::int64_t bytesFreed = 0;
    int keptTracked = 0; // tracked by Git since the list was built
    // Kept because Git could not tell, just before, whether it keeps them
    // (a repository that cannot be read).
    int keptUndecided = 0;
    // Changed since the list was built, or no longer listed by its rules
    // (newer than its age, no longer matched or beside its marker).
    int keptChanged = 0;
    // A failure that stopped the run before its end (out of memory, ...),
    // with what it said where it is not one the program knows.
    std::error_code stoppedBy;
    std::string stoppedDetail;
    // The user stopped the run before its end (Cancel on a question or on
    // the window, or the window closing).
    bool cancelled = false;
};

// What a deletion takes: every entry of the list (Delete All) or the rows
// the user selected in it (Delete Selected).
enum class DeleteScope { All, Selected };

// How a deletion ended.
struct DeleteOutcome {
    DeleteSummary summary;
    bool toTrash = false;
    // The record Undo reads could not be written (nothing can be undone).
    std::error_code undoRecordError;
    // The failures passed over after Skip All, in the order met.
    std::vector<SkippedFailure> skipped;
    // What the list's rules kept, in the list's order.
    std::vector<KeptEntry> kept;
};

} // namespace Varnolt
