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
    // Reads the directory open on Fd (which stays open); Dir is its path.
    static std::shared_ptr<TDirListing> ReadFd(int Fd, const std::string& Dir);
    // A listing for Dir that could not be opened: empty, with Error set.
    static std::shared_ptr<TDirListing> Failed(int Error, const std::string& Dir);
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

// An open file descriptor, closed when it goes.
class TUniqueFd {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int Fd) : FFd(Fd) {}
    ~TUniqueFd() { Reset(); }
    TUniqueFd(TUniqueFd&& Other) noexcept : FFd(Other.Release()) {}
    TUniqueFd& operator=(TUniqueFd&& Other) noexcept {
        Reset(Other.Release());
        return *this;
    }
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset(int Fd = -1);

private:
    int FFd = -1;
};

// What tells one directory from another, even across renames and links: its
// device, inode number and, where the file system keeps it, birth time (so
// that a directory made later under a reused inode number differs).
struct TDirIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t BirthSec = 0;
    std::uint32_t BirthNsec = 0;

    // The identity of the directory open on Fd; all zero when it cannot be read.
    static TDirIdentity Of(int Fd);
    bool operator==(const TDirIdentity& O) const {
        return Device == O.Device && Inode == O.Inode && BirthSec == O.BirthSec &&
               BirthNsec == O.BirthNsec;
    }
    bool operator!=(const TDirIdentity& O) const { return !(*this == O); }
};

// A start directory opened by its path. Links on the way to it, and the
// directory itself being a link, are followed: the user chose that path.
// Everything below it is reached from the descriptor, never by the path
// again, so it stays the very directory that was opened.
class TRootDir {
public:
    enum Access { ForReading, ForChanging };
    // Raises EInOutError when Path is not a directory that can be entered.
    // ForChanging asks for no read permission (a directory of mode 0300 can
    // still have files deleted in it).
    static TRootDir Open(const std::string& Path, Access Mode);

    // Absolute, normalised, with a trailing separator.
    const std::string& Path() const { return FPath; }
    int Fd() const { return FFd.Get(); }
    const TDirIdentity& Identity() const { return FIdentity; }

private:
    std::string FPath;
    TUniqueFd FFd;
    TDirIdentity FIdentity;
};

// Opens directories below a root directory without following any link on the
// way and without a way out of it ("..", absolute links), so a directory that
// was swapped for a link is refused. Paths of any length work: a path too long
// for one system call is opened in pieces, each from the descriptor of the
// piece before it. The descriptors of those pieces and of the last directory
// opened are kept for the next call, at most kMaxOpen of them.
class TDirCursor {
public:
    static constexpr size_t kMaxOpen = 32;

    // RootFd is borrowed and must outlive the cursor. Flags are added to
    // O_DIRECTORY for the directories handed out: O_RDONLY to read them,
    // O_PATH to act in them without read permission.
    TDirCursor(int RootFd, int Flags);
    TDirCursor(const TDirCursor&) = delete;
    TDirCursor& operator=(const TDirCursor&) = delete;

    // The directory Rel below the root ("" for the root itself; components
    // separated by "/"), valid until the next call; or minus the errno code.
    int Open(std::string_view Rel);

private:
    struct TPiece {
        std::string Rel;
        TUniqueFd Fd;
    };
    int FRootFd;
    int FFlags;
    std::vector<TPiece> FPieces; // each a prefix of the next
    std::string FLastRel;
    TUniqueFd FLast;
};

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

// Deletes listed files below a root, exactly one directory entry each: never
// a directory, never through a symbolic link below the root (a directory on
// the way that was swapped for a link fails with ELOOP or ENOTDIR), and a
// link as the last component is removed itself, never its target. A file
// without the owner's write permission counts as marked read-only and is
// refused (EACCES). Directories on the way are opened without read
// permission, so a directory the user can write and search but not read works.
// Why a file could not be deleted, in plain words, for the errno code that
// TFileDeleter::Delete returned: "It no longer exists.", "Its folder is
// write-protected.", ...; the system's own text for anything else.
std::string DeleteFailureReason(int Code);

class TFileDeleter {
public:
    // Root must outlive the deleter.
    explicit TFileDeleter(const TRootDir& Root);

    // Delete's answer for a file refused as marked read-only.
    static constexpr int kMarkedReadOnly = -1;
    // 0 on success, kMarkedReadOnly, else the errno code. A path that is not
    // below the root is refused (EXDEV).
    int Delete(const std::string& Path);
    // Whether a regular, non-hidden file named Name in any letter case (a
    // link counts when it leads to a regular file) stands beside Path.
    bool HasCompanion(const std::string& Path, std::string_view Name);

private:
    // The directory that holds Path and the entry's name in it; -errno.
    int OpenParent(const std::string& Path, std::string& Name);

    const TRootDir& FRoot;
    TDirCursor FCursor;
    // The companions of the directory read last: runs over sorted lists
    // read each directory once.
    std::string FCompanionDir;
    std::unordered_set<std::u32string> FCompanions; // folded
    bool FCompanionsRead = false;
};

} // namespace platform
