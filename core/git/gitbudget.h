// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What reading one repository may cost. A repository's own files decide
// how much is read: its configuration may include other files, each of
// them the same one again hundreds of times, and any unpacked archive can
// carry such a ".git". Every file the configuration, index and ignore
// readers read, every byte of them and every setting and rule they keep
// are counted here; past any limit the repository is one that cannot be
// read (everything it might keep is kept), and so it is once the run is
// cancelled. The counts are atomic: a repository's rules are read on any
// thread of a walk.

#include "git/gitindex.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Varnolt {

// What reading one repository may cost at most.
struct GitLimits {
    // Configuration files (with those they include), the index and its
    // shared index, the repository-wide ignore files: a repository Git
    // works with reads a handful.
    std::int64_t files = 256;
    // What they hold together: an index of 1 GiB (the most that is
    // read) with room for the rest.
    std::int64_t bytes = (std::int64_t(1) << 30) + (std::int64_t(64) << 20);
    // Settings and ignore rules kept.
    std::int64_t entries = 1000000;
};

class GitBudget {
public:
    using Limits = GitLimits;

    explicit GitBudget(const std::atomic<bool>* cancel = nullptr, Limits limits = Limits())
        : m_cancel(cancel), m_limits(limits) {}

    // Reads the file at path as readWholeFile does (at most limit bytes,
    // following a link when followLink) and counts it. The read's own
    // failure is returned (a file that is not there is the caller's to
    // judge); problem is set past the budget (a file larger than the bytes
    // left too) or once cancelled.
    std::error_code readFile(const std::string& path, bool followLink, std::size_t limit,
                             std::string& text, RecordsProblem& problem);
    // Counts a file of size bytes read; the problem once the repository is
    // past its budget or the run is cancelled (what concerns it: path).
    RecordsProblem spendFile(std::int64_t size, const std::string& path);
    // Counts count settings or rules kept.
    RecordsProblem spendEntries(std::int64_t count, const std::string& path);
    // The bytes a file may still hold (at most limit).
    std::size_t bytesLeft(std::size_t limit) const;
    // The run's Cancel, asked during long reads.
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
    const std::atomic<bool>* cancelFlag() const { return m_cancel; }
    // Why a read stopped when cancelled() says so.
    static RecordsProblem cancelledProblem();

private:
    RecordsProblem overBudget(const std::string& path) const;

    const std::atomic<bool>* m_cancel;
    const Limits m_limits;
    std::atomic<std::int64_t> m_files{0};
    std::atomic<std::int64_t> m_bytes{0};
    std::atomic<std::int64_t> m_entries{0};
};

} // namespace Varnolt
