// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A temporary directory tree built by a test and removed afterwards.

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's root, absolute, with a trailing "/".
    const std::string& root() const { return m_root; }
    std::string path(const std::string& Rel) const { return m_root + Rel; }

    // Rel is relative to the root; parents are created as needed.
    void dir(const std::string& Rel);
    void file(const std::string& Rel, const std::string& Content = "x");
    void link(const std::string& Rel, const std::string& Target);
    void fifo(const std::string& Rel);
    void setMode(const std::string& Rel, unsigned Mode);
    // A chain of Levels directories named Name below Rel, longer than any
    // path the system takes in one piece, with a file FileName in each level
    // listed in FileLevels (1 is the first directory below Rel). Returns the
    // deepest directory's path.
    std::string deep(const std::string& Rel, int Levels, const std::string& Name,
                     const std::vector<int>& FileLevels, const std::string& FileName);

private:
    std::string m_root;
};

// Whether anything (a link included, not followed) stands at Path.
bool exists(const std::string& Path);
// How many descriptors this process has open.
int openDescriptors();
// Everything below Dir (links not followed), by path relative to it: each
// entry's kind, mode and contents (a link's target), to compare a tree
// byte for byte before and after.
std::map<std::string, std::string> snapshot(const std::string& Dir);

} // namespace testsupport
