#pragma once

// File-system services: directory listing with find first / find next,
// paths and the current directory. Names and paths are raw bytes as the
// system stores them (std::string); they are decoded only for display.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform {

// Attribute bits of a search record.
enum : std::uint8_t {
    faReadOnly = 0x01,  // the owner may not write the entry
    faHidden = 0x02,    // the name begins with "."
    faSysFile = 0x04,   // neither regular file, directory nor symbolic link
    faVolumeID = 0x08,  // never set on this platform
    faDirectory = 0x10, // a real directory, never a link to one
    faArchive = 0x20,   // never set: there is no archive bit
    faAnyFile = 0x3F,
};

enum class EntryKind : std::uint8_t { File, Symlink, Directory, Other };

struct TDirEntry {
    std::string Name;
    EntryKind Kind;

    // Hidden: the name begins with ".". Hidden entries are never reported
    // and hidden directories never entered.
    bool Hidden() const { return !Name.empty() && Name[0] == '.'; }
    // A directory that walks enter and directory lists show: a real one,
    // never a link to one, and not hidden.
    bool WalkedDirectory() const { return Kind == EntryKind::Directory && !Hidden(); }
};

// One directory read in full, in the order the file system lists it.
// "." and ".." are left out.
class TDirListing {
public:
    // Opens Dir (a path ending in the separator, or not) and reads it. A link
    // in the last component is followed only when FollowLink is true. A
    // directory that cannot be opened gives an empty listing with Error set.
    static std::shared_ptr<TDirListing> Read(const std::string& Dir, bool FollowLink);
    // Reads Dir, a directory below Root (both ending in the separator),
    // opened relative to RootFd without following any link on the way, so a
    // directory swapped for a link meanwhile is not entered. A Dir that is
    // not below Root is read as by Read without following links.
    static std::shared_ptr<TDirListing> ReadBelow(int RootFd, const std::string& Root,
                                                  const std::string& Dir);
    TDirListing(const TDirListing&) = delete;
    TDirListing& operator=(const TDirListing&) = delete;

    const std::string& Dir() const { return *FDir; }
    const std::shared_ptr<const std::string>& DirPtr() const { return FDir; }
    int Error() const { return FError; }
    const std::vector<TDirEntry>& Entries() const { return FEntries; }

private:
    TDirListing() = default;
    static std::shared_ptr<TDirListing> FromFd(int Fd, int Error, const std::string& Dir);
    std::shared_ptr<const std::string> FDir;
    int FError = 0;
    std::vector<TDirEntry> FEntries;
};

// Opens the directory Rel below the directory RootFd, refusing symbolic
// links in every component and any way out of it ("..", absolute links).
// Returns the descriptor, or minus the errno code.
int OpenDirBeneath(int RootFd, std::string_view Rel);

class TFindState;

// The description of one directory entry, filled by FindFirst / FindNext.
class TSearchRec {
public:
    std::shared_ptr<TFindState> Reserved; // the running search; callers leave it alone
    std::string Name;                     // the entry's real name, raw bytes

    // The entry's attribute bits, modification time (seconds since the
    // epoch) and size in bytes (0 for directories). The entry is examined
    // when one of them is first asked for, so a walk that only wants names
    // never examines its files; an entry gone by then keeps what the
    // listing told (hidden, system, directory) and 0.
    std::uint8_t Attr() const;
    std::int64_t Time() const;
    std::int64_t Size() const;

private:
    friend class TFindState;
    void Examine() const;

    std::shared_ptr<const std::string> FDir;
    std::uint8_t FListedAttr = 0;
    mutable bool FExamined = false;
    mutable std::uint8_t FAttr = 0;
    mutable std::int64_t FTime = 0;
    mutable std::int64_t FSize = 0;
};

// Find first over a directory already read, with a bare name pattern.
// Entries that are hidden, system or directories are returned only when Attr
// includes that bit; read-only never excludes. A symbolic link is a file
// here, whatever it points to. Returns 0 and fills Rec, or a negative code
// when nothing matches or the directory could not be read.
int FindFirst(std::shared_ptr<TDirListing> Listing, std::string_view Pattern, std::uint8_t Attr,
              TSearchRec& Rec);
int FindNext(TSearchRec& Rec);
void FindClose(TSearchRec& Rec);

// Separator between path components, and whether a character ends a
// directory part ("/" here; "\" and ":" too on Windows).
constexpr char PathSep = '/';
bool IsDirDelimiter(char c);

// Splits a path into its directory part, up to and including the last
// separator, and its name part (the rest). Nothing is cut.
void SplitPath(std::string_view Path, std::string& Dir, std::string& Name);

// Raises EInOutError unless Path is a directory (a link to one counts)
// that can be entered: "Invalid filename" when it does not exist, is no
// directory or holds a NUL, else "I/O error %d".
void CheckEnterableDirectory(const std::string& Path);

std::string GetCurrentDir();
// Makes a path absolute against the current directory and drops "." and
// empty components and ".." with its parent, without touching the disk.
std::string ExpandFileName(std::string_view Path);

// Text of a system error code: "Invalid filename" for a path that does not
// exist or is not a directory, else "I/O error %d".
std::string ErrorText(int Code);

// Deletes listed files, exactly one directory entry each: never a directory,
// never through a symbolic link below Root (a directory on the way that was
// swapped for a link fails with ELOOP), and a link as the last component is
// removed itself, never its target. Links at or above Root are followed, as
// the walk that listed the files followed them. A file without the owner's
// write permission counts as marked read-only and is refused (EACCES).
// Consecutive files of one directory reuse the directory opened for the
// first of them.
class TFileDeleter {
public:
    explicit TFileDeleter(std::string Root);
    ~TFileDeleter();
    TFileDeleter(const TFileDeleter&) = delete;
    TFileDeleter& operator=(const TFileDeleter&) = delete;

    // 0 on success, else the errno code.
    int Delete(const std::string& Path);

private:
    int OpenDir(const std::string& Dir);

    std::string FRoot;
    int FRootFd = -1;   // opened once, following links at the root
    int FRootError = 0; // why it could not be opened
    std::string FCachedDir;
    int FCachedFd = -1;
};

// Whether a regular, non-hidden file of the given name, in any letter case,
// stands in Dir. Remembers the last directory read, for runs over sorted
// lists.
class TCompanionFinder {
public:
    bool Exists(const std::string& Dir, std::string_view Name);

private:
    std::string FDir;
    std::unordered_set<std::u32string> FNames; // folded
    bool FRead = false;
};

} // namespace platform
