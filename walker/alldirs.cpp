/*
 * Walks a directory tree depth-first without recursion: Run searches one directory per pass,
 * queues its subdirectories in a short stack, and then either descends to the first of them or
 * asks the big stack for the next name, climbing up by the levels it reports. ListingOf opens each
 * directory from the root through the cursor and keeps the last listing, so a pass reads its
 * directory once. The root, the cursor and the listing are dropped whenever Run leaves, normally
 * or by an exception.
 */
#include "walker/alldirs.h"

#include "platform/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>

namespace walker {

using namespace platform;

void TShortStack::Push(std::string Name) {
    if (Name == "." || Name == "..")
        return;
    Items.push_back(std::move(Name));
    ++Top;
}

// Names are handed out from Bottom, first pushed first, and the emptied slot is cleared so its
// string is freed at once. After pushing "a" and "b" (Top 2), two Pops give "a" then "b" and leave
// Bottom 3, which counts as empty.
std::string TShortStack::Pop() {
    if (IsEmpty())
        throw std::logic_error("Error TShortStack.Pop");
    std::string name = std::move(Items[Bottom - 1]);
    Items[Bottom - 1] = std::string();
    ++Bottom;
    return name;
}

void TBigStack::Push(std::unique_ptr<TShortStack> Stack) {
    Items.push_back(std::move(Stack));
    ++Top;
}

std::string TBigStack::NextName(long& Levels) {
    Levels = 0;
    if (IsEmpty()) {
        Levels = -1;
        return "-1";
    }
    // Each exhausted short stack popped here is one more level finished. After descending into "a"
    // when "a" has no subdirectories, the top stack still holds its sibling "b", so Levels stays
    // 0.
    while (Items[Top - 1]->IsEmpty()) {
        ++Levels;
        Items.pop_back();
        --Top;
        if (IsEmpty()) {
            Levels = -1;
            return "-1";
        }
    }
    return Items[Top - 1]->Pop();
}

void CollectSubDirs(const TDirListing& Listing, TShortStack& Stack) {
    for (const TDirEntry& e : Listing.Entries()) {
        if (e.WalkedDirectory())
            Stack.Push(e.Name);
    }
}

std::string ClimbUp(const std::string& SearchPath, long Levels) {
    std::string dir, name;
    SplitPath(SearchPath, dir, name);
    for (long i = 0; i < Levels + 1; ++i) {
        if (!dir.empty() && IsDirDelimiter(dir.back()))
            dir.pop_back();
        while (!dir.empty() && !IsDirDelimiter(dir.back()))
            dir.pop_back();
    }
    return dir;
}

TRunDirs::TRunDirs()
    : FBigStack(std::make_unique<TBigStack>()), FShortStack(std::make_unique<TShortStack>()),
      FPump(&ApplicationMessagePump()) {}

TRunDirs::~TRunDirs() = default;

void TRunDirs::PushLevel() {
    FBigStack->Push(std::move(FShortStack));
    FShortStack = std::make_unique<TShortStack>();
}

const std::shared_ptr<TDirListing>& TRunDirs::ListingOf(const std::string& Dir) {
    if (!FListing || FListing->Dir() != Dir) {
        const std::string& root = FRoot->Path();
        // A directory that is not below the root fails with EXDEV instead of being opened by its
        // path.
        if (Dir.compare(0, root.size(), root) != 0) {
            FListing = TDirListing::Failed(EXDEV, Dir);
        } else {
            std::string_view rel = std::string_view(Dir).substr(root.size());
            while (!rel.empty() && IsDirDelimiter(rel.back()))
                rel.remove_suffix(1);
            // The cursor opens the path relative to the root; a negative result carries the error
            // number.
            const int fd = FCursor->Open(rel);
            FListing = fd < 0 ? TDirListing::Failed(-fd, Dir) : TDirListing::ReadFd(fd, Dir);
        }
    }
    return FListing;
}

void TRunDirs::Run(const std::string& FileSpec, const std::string& StartDir) {
    // A FileSpec with a directory part of its own starts the walk there.
    std::string start = ExpandFileName(StartDir);
    if (!IsDirDelimiter(start.back()))
        start += PathSep;
    std::string dir, mask;
    SplitPath(ExpandFileName(start + FileSpec), dir, mask);
    Run(mask, TRootDir::Open(dir, TRootDir::ForReading));
}

void TRunDirs::Run(const std::string& Mask, const TRootDir& Root) {
    FCancelSearch = false;
    FBigStack = std::make_unique<TBigStack>();
    FShortStack = std::make_unique<TShortStack>();
    FListing.reset();
    FMask = Mask;
    FCurDir = Root.Path();
    FRoot = &Root;
    FCursor = std::make_unique<TDirCursor>(Root.Fd(), O_RDONLY);
    struct TForgetRoot {
        TRunDirs& W;
        ~TForgetRoot() {
            W.FCursor.reset();
            W.FListing.reset();
            W.FRoot = nullptr;
        }
    } forgetRoot{*this};

    // The "*.*" name is split off again at the top of each pass; only FMask is used for matching.
    std::string searchPath = FCurDir + "*.*";
    bool finished = false;
    while (!finished && !FCancelSearch) {
        std::string name;
        SplitPath(searchPath, FCurDir, name);
        FListing.reset();
        ProcessDir(FCurDir + FMask);
        if (FCancelSearch)
            break;
        if (FIterateSubDirs)
            CollectSubDirs(*ListingOf(FCurDir), *FShortStack);
        FListing.reset();
        long levels = 0;
        if (FIterateSubDirs && !FShortStack->IsEmpty()) {
            // Descending: the current level's names go onto the big stack, and the first child is
            // named with Levels 0.
            PushLevel();
            name = FBigStack->NextName(levels);
            searchPath = FCurDir + name + PathSep + "*.*";
        } else {
            name = FBigStack->NextName(levels);
            if (levels == -1) {
                finished = true;
            } else {
                FCurDir = ClimbUp(searchPath, levels);
                searchPath = FCurDir + name + PathSep + "*.*";
            }
        }
    }
}

void TRunDirs::FoundFile(const std::string& FileName, const TSearchRec& SR) {
    if (FOnFoundFile)
        FOnFoundFile(FileName, SR);
    FPump->ProcessMessages();
}

void TRunDirs::ProcessDir(const std::string& DirSpec) {
    if (FOnProcessDir)
        FOnProcessDir(FCurDir);
    std::string dir, mask;
    SplitPath(DirSpec, dir, mask);
    TSearchRec sr;
    const int found = FindFirst(ListingOf(dir), mask, faArchive, sr);
    // Input is let in after each directory too (the pump keeps it cheap), so
    // a long stretch of directories without matches cannot delay a Cancel.
    FPump->ProcessMessages();
    if (found != 0 || FCancelSearch)
        return;
    while (true) {
        FoundFile(FCurDir + sr.Name, sr);
        if (FindNext(sr) != 0)
            return;
        if (FCancelSearch)
            return;
    }
}

} // namespace walker
