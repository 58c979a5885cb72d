#pragma once

// A temporary directory tree built by a test and removed afterwards.

#include <string>
#include <vector>

namespace testsupport {

class TTempTree {
public:
    TTempTree();
    ~TTempTree();
    TTempTree(const TTempTree&) = delete;
    TTempTree& operator=(const TTempTree&) = delete;

    // The tree's root, absolute, with a trailing "/".
    const std::string& Root() const { return FRoot; }
    std::string Path(const std::string& Rel) const { return FRoot + Rel; }

    // Rel is relative to the root; parents are created as needed.
    void Dir(const std::string& Rel);
    void File(const std::string& Rel, const std::string& Content = "x");
    void Link(const std::string& Rel, const std::string& Target);
    void Fifo(const std::string& Rel);
    void Mode(const std::string& Rel, unsigned Mode);
    // A chain of Levels directories named Name below Rel, longer than any
    // path the system takes in one piece, with a file FileName in each level
    // listed in FileLevels (1 is the first directory below Rel). Returns the
    // deepest directory's path.
    std::string Deep(const std::string& Rel, int Levels, const std::string& Name,
                     const std::vector<int>& FileLevels, const std::string& FileName);

private:
    std::string FRoot;
};

} // namespace testsupport
