// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The paths a Git index file tracks. A search asks about every match, so
// the index is read here, straight from its file: only the paths are kept,
// in one buffer, which takes a few milliseconds where a full read of a
// large index takes tens.
//
// Every form stock Git writes is read: formats 2 to 4, in SHA-1 and SHA-256
// repositories; a split index, with the shared index beside it; a sparse
// index, whose directory entries stand for everything below them. The
// checksum at the end is verified (unless Git left it zero, as
// index.skipHash does). An index that is damaged, or that uses an extension
// not known here which changes what its entries mean, cannot be read: it is
// never taken for one that tracks less.

#include "git/vcsrecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Varnolt {

class GitBudget;

// Why a repository, its index or another system's records cannot be read:
// the reason (errors.h, or the system's), and what it concerns where that is
// a name or a number (an extension, a file, a format version); empty when
// there is nothing wrong.
struct RecordsProblem {
    std::error_code error;
    std::string detail;
    // Not the repository but the ignore rules of a folder of it cannot be
    // read (a listing of what Git ignores needs them).
    bool ignoreRules = false;
    // Where the repository is checked out, when that was known before the
    // problem came up and lies elsewhere than the folder it was found in
    // (resolved): what is kept there is not known either.
    std::string workTree = {};
    // Whose records they are.
    VersionSystem system = VersionSystem::Git;
    explicit operator bool() const { return bool(error); }
};

class TrackedPaths {
public:
    // What the repository says about its index.
    struct Format {
        size_t hashSize = 20;  // 32 in a SHA-256 repository
        bool foldCase = false; // core.ignoreCase: paths match without letter case
    };

    // The index file at path. A file that does not exist tracks nothing (a
    // repository without a first commit); one that cannot be read, is
    // damaged or is of a form not known sets problem and tracks nothing.
    // What is read counts against budget (one of its own without it), and
    // the budget's Cancel stops the reading and the checksum.
    static TrackedPaths read(const std::string& path, const Format& form, RecordsProblem& problem,
                             GitBudget* budget = nullptr);
    // The same from the file's bytes; dir is the folder the index file is
    // in, where a split index's shared index lies (without it a split index
    // cannot be read).
    static TrackedPaths parse(std::string_view bytes, const Format& form, RecordsProblem& problem,
                              const std::string& dir = std::string(), GitBudget* budget = nullptr);

    // The paths of other records (relative to the work tree, "/" between
    // folders), sorted bytewise; repeats are kept once.
    static TrackedPaths fromSorted(const std::vector<std::string>& sorted);

    // How many paths it tracks (a sparse directory entry counts once).
    size_t size() const { return m_paths.size(); }
    bool foldsCase() const { return m_foldCase; }

    // The tracked paths below one directory, found once for all its names.
    struct Range {
        size_t first = 0, last = 0;
        size_t prefix = 0;  // the length of "dir/" that they all begin with
        bool whole = false; // a sparse directory entry tracks all of it
    };
    // dir relative to the work tree, "" for its top.
    Range below(std::string_view dir) const;
    // The same, for a directory (its whole path) below the one whose paths
    // are within.
    Range below(std::string_view dir, const Range& within) const;
    // Whether name, in the directory whose tracked paths are in, is tracked
    // as a file, a link or a submodule.
    bool tracksIn(const Range& in, std::string_view name) const;
    // Whether the directory whose tracked paths are in holds anything
    // tracked.
    static bool holds(const Range& in) { return in.whole || in.first < in.last; }
    // The first path (relative to the work tree) of a range that holds
    // something; a sparse directory entry's own path.
    std::string firstOf(const Range& in) const {
        return in.first < in.last ? std::string(at(in.first)) : std::string();
    }

    // Whether path (relative to the work tree) is tracked as a file, a link
    // or a submodule.
    bool tracks(std::string_view path) const;
    // Whether the directory path holds anything tracked (or is a submodule
    // itself); "" is the work tree's top.
    bool holdsTracked(std::string_view path) const;

private:
    static TrackedPaths parseIndex(std::string_view bytes, const Format& form,
                                   RecordsProblem& problem, const std::string& dir,
                                   GitBudget* budget);
    struct Span {
        size_t offset, length;
    };
    std::string_view at(size_t i) const {
        return {m_buffer.data() + m_paths[i].offset, m_paths[i].length};
    }
    // Keeps sorted (sorted, maybe with repeats), folded first where letter
    // case is ignored.
    void setPaths(const std::vector<std::string_view>& sorted);

    std::string m_buffer;      // every path, one after the other
    std::vector<Span> m_paths; // in m_buffer, sorted bytewise, once each
    bool m_foldCase = false;   // the paths are kept folded, and so are the questions
};

} // namespace Varnolt
