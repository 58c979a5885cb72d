// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules that put an entry on the list, in one object: the masks and
// folder markers of its file types (with what CMake's own files say of a
// folder named by its CMakeCache.txt), Skip folders, the age cut and the
// moment the search began. The walk asks it while it lists; every deletion
// (Delete All, Delete Selected, --delete) asks it again on the live entry,
// through the descriptor the entry is about to be removed with, just before
// it goes. An entry it would no longer list is kept. What Git keeps is
// judged beside it, by the same list's facts (gitrepository.h).

#include "deletion/filedeleter.h"
#include "list/runresults.h"
#include "search/filemask.h"

#include <QStringList>

#include <cstdint>
#include <string_view>
#include <system_error>

struct stat;

namespace Varnolt {

class ListJudge final : public RemovalCheck {
public:
    // The rules of a list searched with masks and filters, whose search
    // began at builtAt (nanoseconds since the epoch); gitIgnored: a list of
    // what Git ignores, which the masks do not decide.
    ListJudge(const QStringList& masks, const ListFilters& filters, std::int64_t builtAt,
              bool gitIgnored = false);
    // The rules a built list was built by.
    explicit ListJudge(const ListFacts& facts);

    // The clock as file change times read it, in nanoseconds since the
    // epoch: a search begins at this moment.
    static std::int64_t now();
    // Waits until whatever changes a file from now on gets a change time
    // later than moment (the kernel may stamp changes with a clock a tick
    // behind), 50 ms at most: a list is handed over only once nothing
    // changed after it can look older.
    static void waitPast(std::int64_t moment);

    const MaskSet& masks() const { return m_masks; }
    // Skip folders.
    const MaskSet& skipped() const { return m_skipped; }
    std::int64_t builtAt() const { return m_builtAt; }
    // Seconds since the epoch; 0 for any age.
    std::int64_t ageCut() const { return m_ageCut; }
    // Whether Git decides too: what it tracks is never listed (nor, by
    // the time of deleting, deleted), and what it cannot tell about is
    // kept. The walk asks Git through versioncontrol.h, a deletion through
    // TrackedNow (gitrepository.h).
    bool asksGit() const { return m_asksGit; }

    // Whether an entry of this time (a folder's newest file's) is old
    // enough to be listed.
    bool oldEnough(std::int64_t modified) const { return m_ageCut == 0 || modified < m_ageCut; }
    // Whether an entry with this status changed after the search began.
    bool changedSince(const struct stat& st) const;

    std::error_code entry(int dirFd, std::string_view rel, bool folder,
                          const struct stat& st) const override;
    std::error_code inside(const struct stat& st) const override;

private:
    MaskSet m_masks;
    MaskSet m_skipped;
    bool m_byMasks;
    bool m_asksGit;
    std::int64_t m_builtAt;
    std::int64_t m_ageCut;
};

} // namespace Varnolt
