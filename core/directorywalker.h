// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The directory walker: walks one directory and, on request, every directory
// below it, depth-first in pre-order, without recursion. Its place in the
// tree is kept in two stacks of directory names. It reports each directory
// before searching it and each matching file through two events.

#include "core/filesystem.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Varnolt {

using Varnolt::SearchRecord;

// Bound callbacks without a sender. Names are raw bytes.
using FoundFileHandler = std::function<void(const std::string& FileName, const SearchRecord& SR)>;
using DirectoryHandler = std::function<void(const std::string& DirName)>;

// Slots are numbered from 1; the stack is empty exactly when Bottom > Top.
class SlotStack {
public:
    bool isEmpty() const { return Bottom > Top; }

protected:
    std::size_t Bottom = 1;
    std::size_t Top = 0;
};

// The subdirectory names of one directory still to be visited, handed out in
// the order they were pushed. Grows as needed; a slot is never reused.
class NameQueue : public SlotStack {
public:
    // Ignores "." and "..".
    void push(std::string Name);
    // Throws std::logic_error when empty: callers check IsEmpty first.
    std::string pop();

private:
    std::vector<std::string> Items; // slot n is Items[n - 1]
};

// One short stack per level of the current path; a true stack.
class LevelStack : public SlotStack {
public:
    void push(std::unique_ptr<NameQueue> Stack);
    // The next directory name to visit. Levels tells how many levels were
    // used up since the last name (0: a sibling of the directory just
    // searched); -1 with the text "-1" when the walk is over.
    std::string nextName(long& Levels);

private:
    std::vector<std::unique_ptr<NameQueue>> Items; // slot n is Items[n - 1]
};

using Varnolt::splitPath;

// Pushes the names of the real subdirectories listed in Listing, in listing
// order; hidden directories and links to directories are left out.
void collectSubDirs(const Varnolt::DirListing& Listing, NameQueue& Stack);

// The directory Levels + 1 levels above the directory part of SearchPath;
// Levels -1 gives the directory part unchanged.
std::string climbUp(const std::string& SearchPath, long Levels);

class DirectoryWalker {
public:
    DirectoryWalker();
    virtual ~DirectoryWalker();
    DirectoryWalker(const DirectoryWalker&) = delete;
    DirectoryWalker& operator=(const DirectoryWalker&) = delete;

    // Walks StartDir with FileSpec (normally a bare mask such as "*.bak").
    // Not re-entrant. Returns why StartDir cannot be entered, before any
    // event (walkErrorText words it). Paths are absolute, so the process's
    // current directory never changes.
    std::error_code run(const std::string& FileSpec, const std::string& StartDir);
    // Walks the directory Root, opened before, with a bare mask: several
    // walks over one Root see the same directory, whatever happens to its
    // path meanwhile.
    void run(const std::string& Mask, const Varnolt::RootDir& Root);

    const FoundFileHandler& onFoundFile() const { return m_onFoundFile; }
    void setOnFoundFile(FoundFileHandler Event) { m_onFoundFile = std::move(Event); }
    const DirectoryHandler& onProcessDir() const { return m_onProcessDir; }
    void setOnProcessDir(DirectoryHandler Event) { m_onProcessDir = std::move(Event); }

    // The last directory searched, with its trailing separator.
    const std::string& currentDir() const { return m_curDir; }

    // Called after each reported file and each directory searched, on the
    // walk's thread (tests pause or change the tree there).
    void setOnStep(std::function<void()> Step) { m_onStep = std::move(Step); }

protected:
    // Raises the file event, then the step. Overrides call this first.
    virtual void foundFile(const std::string& FileName, const SearchRecord& SR);
    // Raises the directory event, then reports every matching file of
    // DirSpec (m_curDir followed by m_mask). Overrides call this first.
    virtual void processDir(const std::string& DirSpec);

    // Set from another thread to stop the walk after the current file.
    std::atomic<bool> m_cancelSearch{false};
    bool m_iterateSubDirs = true;

private:
    void pushLevel();
    // The listing of Dir for the pass in progress, read at most once.
    const std::shared_ptr<Varnolt::DirListing>& listingOf(const std::string& Dir);

    FoundFileHandler m_onFoundFile;
    DirectoryHandler m_onProcessDir;
    std::string m_mask;
    std::string m_curDir;
    std::unique_ptr<LevelStack> m_bigStack;
    std::unique_ptr<NameQueue> m_shortStack;
    std::function<void()> m_onStep;
    std::shared_ptr<Varnolt::DirListing> m_listing;
    // The directory the walk started in and the way down from it: every
    // directory below it is opened from there without following links.
    const Varnolt::RootDir* m_root = nullptr;
    std::unique_ptr<Varnolt::DirCursor> m_cursor;
};

} // namespace Varnolt
