// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/directorywalker.h"

#include "core/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>

namespace Varnolt {

using namespace Varnolt;

// A "." or ".." handed out here would send the walk back into the directory just searched or out
// of it, so such names never take a slot.
void NameQueue::push(std::string Name) {
    if (Name == "." || Name == "..")
        return;
    Items.push_back(std::move(Name));
    ++Top;
}

std::string NameQueue::pop() {
    if (isEmpty())
        throw std::logic_error("Error NameQueue.Pop");
    // Slots are handed out from Bottom upward, so names come back in the order they were pushed:
    // after pushing "a" and then "b", pop gives "a" and leaves Bottom 2 and Top 2.
    std::string name = std::move(Items[Bottom - 1]);
    // Since a slot is never reused, the moved-from slot is set to an empty string so that its
    // memory goes now rather than when the queue dies.
    Items[Bottom - 1] = std::string();
    ++Bottom;
    return name;
}

void LevelStack::push(std::unique_ptr<NameQueue> Stack) {
    Items.push_back(std::move(Stack));
    ++Top;
}

// Each exhausted queue on top is popped and counted. Example: after /r/a/x/ is searched, if
// /r/a/'s queue is empty and /r/'s still holds "b", the result is "b" with Levels 1.
std::string LevelStack::nextName(long& Levels) {
    Levels = 0;
    if (isEmpty()) {
        Levels = -1;
        return "-1";
    }
    while (Items[Top - 1]->isEmpty()) {
        ++Levels;
        Items.pop_back();
        --Top;
        if (isEmpty()) {
            Levels = -1;
            return "-1";
        }
    }
    return Items[Top - 1]->pop();
}

// NameQueue hands names back in the order they went in, so siblings are visited in listing order;
// only entries that isWalkedDirectory accepts are taken.
void collectSubDirs(const DirListing& Listing, NameQueue& Stack) {
    for (const DirEntry& e : Listing.entries()) {
        if (e.isWalkedDirectory())
            Stack.push(e.name);
    }
}

std::string climbUp(const std::string& SearchPath, long Levels) {
    std::string dir, name;
    splitPath(SearchPath, dir, name);
    for (long i = 0; i < Levels + 1; ++i) {
        if (!dir.empty() && isDirDelimiter(dir.back()))
            dir.pop_back();
        while (!dir.empty() && !isDirDelimiter(dir.back()))
            dir.pop_back();
    }
    return dir;
}

DirectoryWalker::DirectoryWalker()
    : m_bigStack(std::make_unique<LevelStack>()), m_shortStack(std::make_unique<NameQueue>()) {}

DirectoryWalker::~DirectoryWalker() = default;

// The filled queue becomes the new top level and a fresh queue takes its place, so the next
// directory's names never mix with these and m_shortStack is never left null.
void DirectoryWalker::pushLevel() {
    m_bigStack->push(std::move(m_shortStack));
    m_shortStack = std::make_unique<NameQueue>();
}

// The cached listing is reused while Dir matches, so processDir and collectSubDirs share one read
// per pass; the returned reference holds only until the next call replaces m_listing.
const std::shared_ptr<DirListing>& DirectoryWalker::listingOf(const std::string& Dir) {
    if (!m_listing || m_listing->dir() != Dir) {
        const std::string& root = m_root->path();
        // Dir is opened relative to the root's descriptor, with trailing delimiters cut: root
        // "/r/" and Dir "/r/a/b/" open "a/b".
        if (Dir.compare(0, root.size(), root) != 0) {
            m_listing = DirListing::failed(Errc::OutsideFolder, Dir);
        } else {
            std::string_view rel = std::string_view(Dir).substr(root.size());
            while (!rel.empty() && isDirDelimiter(rel.back()))
                rel.remove_suffix(1);
            std::error_code error;
            const int fd = m_cursor->open(rel, error);
            m_listing = fd < 0 ? DirListing::failed(error, Dir) : DirListing::readFd(fd, Dir);
        }
    }
    return m_listing;
}

std::error_code DirectoryWalker::run(const std::string& FileSpec, const std::string& StartDir) {
    // A FileSpec with a directory part of its own starts the walk there.
    std::string start = expandFileName(StartDir);
    if (!isDirDelimiter(start.back()))
        start += pathSeparator;
    std::string dir, mask;
    splitPath(expandFileName(start + FileSpec), dir, mask);
    std::error_code error;
    const RootDir root = RootDir::open(dir, RootDir::ForReading, error);
    if (error)
        return error;
    run(mask, root);
    return {};
}

void DirectoryWalker::run(const std::string& Mask, const RootDir& Root) {
    // Fresh stacks and a cleared flag keep names left by a cancelled walk out of the next one.
    m_cancelSearch = false;
    m_bigStack = std::make_unique<LevelStack>();
    m_shortStack = std::make_unique<NameQueue>();
    m_listing.reset();
    m_mask = Mask;
    m_curDir = Root.path();
    m_root = &Root;
    m_cursor = std::make_unique<DirCursor>(Root.fd(), O_RDONLY, DirCursor::KeepOpen);
    // The guard clears the cursor, the listing and the pointer to Root on every way out,
    // exceptions from handlers included, so that nothing of a Root that may be gone outlives run.
    struct ForgetRoot {
        DirectoryWalker& W;
        ~ForgetRoot() {
            W.m_cursor.reset();
            W.m_listing.reset();
            W.m_root = nullptr;
        }
    } forgetRoot{*this};

    std::string searchPath = m_curDir + "*.*";
    bool finished = false;
    while (!finished && !m_cancelSearch) {
        std::string name;
        splitPath(searchPath, m_curDir, name);
        m_listing.reset();
        processDir(m_curDir + m_mask);
        if (m_cancelSearch)
            break;
        if (m_iterateSubDirs)
            collectSubDirs(*listingOf(m_curDir), *m_shortStack);
        m_listing.reset();
        long levels = 0;
        // A directory with subdirectories is entered at once, with its first name at Levels 0.
        // Otherwise the walk climbs Levels + 1 levels to the next name left, and it ends when no
        // name is left.
        if (m_iterateSubDirs && !m_shortStack->isEmpty()) {
            pushLevel();
            name = m_bigStack->nextName(levels);
            searchPath = m_curDir + name + pathSeparator + "*.*";
        } else {
            name = m_bigStack->nextName(levels);
            if (levels == -1) {
                finished = true;
            } else {
                m_curDir = climbUp(searchPath, levels);
                searchPath = m_curDir + name + pathSeparator + "*.*";
            }
        }
    }
}

void DirectoryWalker::foundFile(const std::string& FileName, const SearchRecord& SR) {
    if (m_onFoundFile)
        m_onFoundFile(FileName, SR);
    if (m_onStep)
        m_onStep();
}

// The directory event gets m_curDir rather than DirSpec. The step fires once after the first
// search, whether or not anything was found, and the cancel flag is checked after each reported
// file.
void DirectoryWalker::processDir(const std::string& DirSpec) {
    if (m_onProcessDir)
        m_onProcessDir(m_curDir);
    std::string dir, mask;
    splitPath(DirSpec, dir, mask);
    SearchRecord sr;
    const bool found = findFirst(listingOf(dir), mask, faArchive, sr);
    if (m_onStep)
        m_onStep();
    if (!found || m_cancelSearch)
        return;
    while (true) {
        foundFile(m_curDir + sr.name, sr);
        if (!findNext(sr))
            return;
        if (m_cancelSearch)
            return;
    }
}

} // namespace Varnolt
