#pragma once

// A temporary directory tree built by a test and removed afterwards.

#include <string>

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

private:
    std::string FRoot;
};

} // namespace testsupport
