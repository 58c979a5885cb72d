// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The paths a Git index file tracks. A search asks about every match, so
// the index is read here, straight from its file: only the paths are
// kept, in one buffer, which takes a few milliseconds where a full read
// of a large index takes tens. libgit2 finds the repository and says
// where its index is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Varnolt {

class TrackedPaths {
public:
    // The index file at Path (formats 2, 3 and 4). A file that does not
    // exist tracks nothing (a repository without a first commit); one that
    // cannot be read or is damaged sets Problem and tracks nothing.
    static TrackedPaths read(const std::string& Path, std::string& Problem);
    // The same from the file's bytes.
    static TrackedPaths parse(std::string_view Bytes, std::string& Problem);

    size_t size() const { return m_paths.size(); }
    // Whether Path (relative to the work tree) is tracked as a file, a link
    // or a submodule.
    bool tracks(std::string_view Path) const;
    // Whether the directory Path holds anything tracked (or is a submodule
    // itself); "" is the work tree's top.
    bool holdsTracked(std::string_view Path) const;

    // The tracked paths below one directory, found once for all its names.
    struct Range {
        size_t first = 0, last = 0;
        size_t prefix = 0; // the length of "Dir/" that they all begin with
    };
    Range below(std::string_view Dir) const { return below(Dir, {0, m_paths.size(), 0}); }
    // The same, for a directory below the one whose paths are Within.
    Range below(std::string_view Dir, const Range& Within) const;
    // Whether Name, in the directory whose tracked paths are In, is tracked.
    bool tracksIn(const Range& In, std::string_view Name) const;

private:
    struct Span {
        size_t offset, length;
    };
    std::string_view at(size_t I) const {
        return {m_buffer.data() + m_paths[I].offset, m_paths[I].length};
    }

    std::string m_buffer;      // every path, one after the other
    std::vector<Span> m_paths; // in m_buffer, sorted bytewise, once each
};

} // namespace Varnolt
