#include "walker/alldirs.h"

#include "platform/errors.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace walker {

using namespace platform;

void TShortStack::Push(std::string Name) {
    if (Name == "." || Name == "..")
        return;
    Items.push_back(std::move(Name));
    ++Top;
}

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
    if (!FListing || FListing->Dir() != Dir)
        FListing = FRootFd < 0 ? TDirListing::Read(Dir, false)
                               : TDirListing::ReadBelow(FRootFd, FRoot, Dir);
    return FListing;
}

void TRunDirs::Run(const std::string& FileSpec, const std::string& StartDir) {
    FCancelSearch = false;
    FBigStack = std::make_unique<TBigStack>();
    FShortStack = std::make_unique<TShortStack>();
    FListing.reset();

    // Entering the start directory: it must exist, be a directory (a link
    // to one is accepted: the user chose it) and be searchable.
    std::string start = ExpandFileName(StartDir);
    if (!IsDirDelimiter(start.back()))
        start += PathSep;
    CheckEnterableDirectory(start);

    std::string searchPath = ExpandFileName(start + FileSpec);
    SplitPath(searchPath, FCurDir, FMask);
    searchPath = FCurDir + "*.*";
    // The root is opened once, following a link there (the user chose it);
    // every directory, the root's own listing included, is read from it.
    FRoot = FCurDir;
    FRootFd = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct TCloseRoot {
        TRunDirs& W;
        ~TCloseRoot() {
            if (W.FRootFd >= 0)
                ::close(W.FRootFd);
            W.FRootFd = -1;
            W.FListing.reset();
        }
    } closeRoot{*this};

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
    if (FindFirst(ListingOf(dir), mask, faArchive, sr) != 0)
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
