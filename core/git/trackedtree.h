// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A work tree of any version control system as a search needs it: where
// it is, and which paths its records track. Git's repositories
// (gitrepository.h) and the work trees of the other systems read here
// (othertrees.h) are both one, so that the judge and the checks before each
// deletion ask them all the same way.

#include "git/gitindex.h"
#include "git/vcsrecords.h"

#include <atomic>
#include <string>

namespace Varnolt {

class TrackedTree {
public:
    virtual ~TrackedTree() = default;
    TrackedTree(const TrackedTree&) = delete;
    TrackedTree& operator=(const TrackedTree&) = delete;

    VersionSystem system() const { return m_system; }
    // The top of the work tree, resolved, without a trailing "/" ("/" for
    // the root).
    const std::string& workTree() const { return m_workTree; }
    // Whether the directory dir (absolute, resolved) lies in the work tree;
    // rel receives its path relative to the top ("" for the top).
    bool holds(const std::string& dir, std::string& rel) const;
    // What its records track, as they were when it was opened.
    const TrackedPaths& tracked() const { return m_tracked; }
    // The file the system replaces or writes whenever what it tracks
    // changes: a change of it means the records must be read again.
    const std::string& recordsFile() const { return m_recordsFile; }
    // What the records track as they are on disk now; problem is set when
    // they cannot be read. cancel stops a long read.
    virtual TrackedPaths readTracked(RecordsProblem& problem,
                                     const std::atomic<bool>* cancel) const = 0;

protected:
    explicit TrackedTree(VersionSystem system) : m_system(system) {}

    const VersionSystem m_system;
    std::string m_workTree;
    std::string m_recordsFile;
    TrackedPaths m_tracked;
};

} // namespace Varnolt
