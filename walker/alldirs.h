#pragma once

// The directory walker: walks one directory and, on request, every directory
// below it, depth-first in pre-order, without recursion. Its place in the
// tree is kept in two stacks of directory names. It reports each directory
// before searching it and each matching file through two events.

#include "platform/filesystem.h"
#include "platform/messagepump.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace walker {

using platform::TSearchRec;

// Bound callbacks without a sender. Names are raw bytes.
using TFoundFileEvent = std::function<void(const std::string& FileName, const TSearchRec& SR)>;
using TFoundDirEvent = std::function<void(const std::string& DirName)>;

// Slots are numbered from 1; the stack is empty exactly when Bottom > Top.
class TStack {
public:
    bool IsEmpty() const { return Bottom > Top; }

protected:
    std::size_t Bottom = 1;
    std::size_t Top = 0;
};

// The subdirectory names of one directory still to be visited, handed out in
// the order they were pushed. Grows as needed; a slot is never reused.
class TShortStack : public TStack {
public:
    // Ignores "." and "..".
    void Push(std::string Name);
    // Throws std::logic_error when empty: callers check IsEmpty first.
    std::string Pop();

private:
    std::vector<std::string> Items; // slot n is Items[n - 1]
};

// One short stack per level of the current path; a true stack.
class TBigStack : public TStack {
public:
    void Push(std::unique_ptr<TShortStack> Stack);
    // The next directory name to visit. Levels tells how many levels were
    // used up since the last name (0: a sibling of the directory just
    // searched); -1 with the text "-1" when the walk is over.
    std::string NextName(long& Levels);

private:
    std::vector<std::unique_ptr<TShortStack>> Items; // slot n is Items[n - 1]
};

using platform::SplitPath;

// Pushes the names of the real subdirectories listed in Listing, in listing
// order; hidden directories and links to directories are left out.
void CollectSubDirs(const platform::TDirListing& Listing, TShortStack& Stack);

// The directory Levels + 1 levels above the directory part of SearchPath;
// Levels -1 gives the directory part unchanged.
std::string ClimbUp(const std::string& SearchPath, long Levels);

class TRunDirs {
public:
    TRunDirs();
    virtual ~TRunDirs();
    TRunDirs(const TRunDirs&) = delete;
    TRunDirs& operator=(const TRunDirs&) = delete;

    // Walks StartDir with FileSpec (normally a bare mask such as "*.bak").
    // Not re-entrant. Raises platform::EInOutError when StartDir cannot be
    // entered, before any event; other errors of the handlers pass through.
    // Paths are absolute, so the process's current directory never changes.
    void Run(const std::string& FileSpec, const std::string& StartDir);
    // Walks the directory Root, opened before, with a bare mask: several
    // walks over one Root see the same directory, whatever happens to its
    // path meanwhile.
    void Run(const std::string& Mask, const platform::TRootDir& Root);

    const TFoundFileEvent& OnFoundFile() const { return FOnFoundFile; }
    void SetOnFoundFile(TFoundFileEvent Event) { FOnFoundFile = std::move(Event); }
    const TFoundDirEvent& OnProcessDir() const { return FOnProcessDir; }
    void SetOnProcessDir(TFoundDirEvent Event) { FOnProcessDir = std::move(Event); }

    // The last directory searched, with its trailing separator.
    const std::string& CurDir() const { return FCurDir; }

    // Where pending input is handled after each reported file; the
    // application's pump unless replaced.
    void SetMessagePump(platform::IMessagePump& Pump) { FPump = &Pump; }

protected:
    // Raises the file event, then lets pending messages be processed.
    // Overrides call this first.
    virtual void FoundFile(const std::string& FileName, const TSearchRec& SR);
    // Raises the directory event, then reports every matching file of
    // DirSpec (FCurDir followed by FMask). Overrides call this first.
    virtual void ProcessDir(const std::string& DirSpec);

    bool FCancelSearch = false;
    bool FIterateSubDirs = true;

private:
    void PushLevel();
    // The listing of Dir for the pass in progress, read at most once.
    const std::shared_ptr<platform::TDirListing>& ListingOf(const std::string& Dir);

    TFoundFileEvent FOnFoundFile;
    TFoundDirEvent FOnProcessDir;
    std::string FMask;
    std::string FCurDir;
    std::unique_ptr<TBigStack> FBigStack;
    std::unique_ptr<TShortStack> FShortStack;
    platform::IMessagePump* FPump;
    std::shared_ptr<platform::TDirListing> FListing;
    // The directory the walk started in and the way down from it: every
    // directory below it is opened from there without following links.
    const platform::TRootDir* FRoot = nullptr;
    std::unique_ptr<platform::TDirCursor> FCursor;
};

} // namespace walker
