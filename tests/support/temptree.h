// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A temporary directory tree built by a test and removed afterwards.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's root, absolute, with a trailing "/".
    const std::string& root() const { return m_root; }
    std::string path(const std::string& rel) const { return m_root + rel; }

    // rel is relative to the root; parents are created as needed.
    void dir(const std::string& rel);
    void file(const std::string& rel, const std::string& content = "x");
    void link(const std::string& rel, const std::string& target);
    void fifo(const std::string& rel);
    void setMode(const std::string& rel, unsigned mode);
    // Sets the modification (and access) time, in seconds since the epoch,
    // of what stands at rel (a link itself).
    void setTime(const std::string& rel, std::int64_t seconds);
    // A chain of levels directories named name below rel, longer than any
    // path the system takes in one piece, with a file fileName in each level
    // listed in fileLevels (1 is the first directory below rel). Returns the
    // deepest directory's path.
    std::string deep(const std::string& rel, int levels, const std::string& name,
                     const std::vector<int>& fileLevels, const std::string& fileName);

private:
    std::string m_root;
};

// A whole file's bytes (empty when it cannot be read), and a file written
// with text, as they are.
std::string readAll(const std::string& path);
void writeAll(const std::string& path, const std::string& text);

// Whether anything (a link included, not followed) stands at path.
bool exists(const std::string& path);
// How many descriptors this process has open.
int openDescriptors();
// Everything below dir (links not followed), by path relative to it: each
// entry's kind, mode and contents (a link's target), to compare a tree
// byte for byte before and after.
std::map<std::string, std::string> snapshot(const std::string& dir);

} // namespace TestSupport
