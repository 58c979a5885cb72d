// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File-system services: directory listing, directories opened below a start
// directory without following links, paths and the current directory.
// Names and paths are raw bytes as the system stores them (std::string);
// they are decoded only for display.

#include "uniquefd.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Varnolt {

enum class EntryKind : std::uint8_t { File, Symlink, Directory, Other };

struct DirEntry {
    std::string name;
    EntryKind kind;

    // Hidden: the name begins with ".". Hidden entries are never reported
    // and hidden directories never entered.
    bool isHidden() const { return !name.empty() && name[0] == '.'; }
    // A directory that walks enter and directory lists show: a real one,
    // never a link to one, and not hidden.
    bool isWalkedDirectory() const { return kind == EntryKind::Directory && !isHidden(); }
};

namespace detail {
// Raw getdents64 records of Fd into Buffer: the bytes read, 0 at the end,
// or minus the errno code.
long readDirents(int Fd, char* Buffer, size_t Size);
// The kind of the entry Name of Fd from its record's type (asked for where
// the file system leaves it open); false when it has gone.
bool kindOfEntry(int Fd, const char* Name, unsigned char Type, EntryKind& Kind);
} // namespace detail

// Reads the directory open on Fd from where its reading stands (the start,
// for a descriptor just opened), calling Each(Name,
// Kind) for every entry but "." and ".." in the order the file system lists
// them, without a copy of any name, until Each returns false. The error
// that ended the reading, or nothing.
template <typename F> std::error_code forEachEntry(int Fd, F&& Each) {
    struct Record {
        std::uint64_t ino;
        std::int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) static thread_local char buffer[64 * 1024];
    for (;;) {
        const long got = detail::readDirents(Fd, buffer, sizeof buffer);
        if (got < 0)
            return std::error_code(static_cast<int>(-got), std::generic_category());
        if (got == 0)
            return {};
        for (long at = 0; at < got;) {
            const auto* r = reinterpret_cast<const Record*>(buffer + at);
            at += r->reclen;
            const char* n = r->name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            EntryKind kind;
            if (detail::kindOfEntry(Fd, n, r->type, kind) && !Each(std::string_view(n), kind))
                return {};
        }
    }
}

// One directory read in full, in the order the file system lists it.
// "." and ".." are left out.
class DirListing {
public:
    // Opens Dir (a path ending in the separator, or not) and reads it. A link
    // in the last component is followed only when FollowLink is true. A
    // directory that cannot be opened gives an empty listing with error() set.
    static std::shared_ptr<DirListing> read(const std::string& Dir, bool FollowLink);
    // Reads the directory open on Fd (which stays open); Dir is its path.
    static std::shared_ptr<DirListing> readFd(int Fd, const std::string& Dir);
    // A listing for Dir that could not be opened: empty, with error() set.
    static std::shared_ptr<DirListing> failed(std::error_code Error, const std::string& Dir);
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;

    const std::string& dir() const { return *m_dir; }
    const std::shared_ptr<const std::string>& dirPtr() const { return m_dir; }
    std::error_code error() const { return m_error; }
    const std::vector<DirEntry>& entries() const { return m_entries; }

private:
    DirListing() = default;
    // Reads Fd, which stays open; Error is the listing's when Fd is -1.
    static std::shared_ptr<DirListing> fromFd(int Fd, std::error_code Error,
                                              const std::string& Dir);
    std::shared_ptr<const std::string> m_dir;
    std::error_code m_error;
    std::vector<DirEntry> m_entries;
};

// What tells one directory from another, even across renames and links: its
// device, inode number and, where the file system keeps it, birth time (so
// that a directory made later under a reused inode number differs).
struct DirIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birthSec = 0;
    std::uint32_t birthNsec = 0;

    // The identity of the directory open on fd; all zero when it cannot be read.
    static DirIdentity of(int fd);
    bool operator==(const DirIdentity& O) const {
        return device == O.device && inode == O.inode && birthSec == O.birthSec &&
               birthNsec == O.birthNsec;
    }
    bool operator!=(const DirIdentity& O) const { return !(*this == O); }
};

// Whether the directory open on Fd is where another file system (or a bind
// mount of the same one) is mounted, seen from a parent on Device: a walk or
// a deletion that stays in one file system stops there.
bool isMountPoint(int Fd, std::uint64_t Device);

// A start directory opened by its path. Links on the way to it, and the
// directory itself being a link, are followed: the user chose that path.
// Everything below it is reached from the descriptor, never by the path
// again, so it stays the very directory that was opened.
class RootDir {
public:
    enum Access { ForReading, ForChanging };
    // Sets Error when Path is not a directory that can be entered; the
    // result is then not valid. ForChanging asks for no read permission (a
    // directory of mode 0300 can still have files deleted in it).
    static RootDir open(const std::string& Path, Access Mode, std::error_code& Error);

    bool isValid() const { return m_fd.isValid(); }
    // Absolute, normalised, with a trailing separator.
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd.get(); }
    const DirIdentity& identity() const { return m_identity; }

private:
    std::string m_path;
    UniqueFd m_fd;
    DirIdentity m_identity;
};

// Opens directories below a root directory without following any link on the
// way and without a way out of it ("..", absolute links), so a directory that
// was swapped for a link is refused. Paths of any length work: a path too long
// for one system call is opened in pieces, each from the descriptor of the
// piece before it. The descriptors of those pieces and of the last directory
// opened are kept for the next call, at most kMaxOpen of them.
class DirCursor {
public:
    static constexpr size_t kMaxOpen = 32;

    // How much of earlier paths a cursor may reuse. A walk reuses them: a
    // directory moved meanwhile is still the one whose names it lists, and
    // anything done later goes through the root again. An action never
    // does: between two files, a directory may have moved out of the tree.
    enum Reuse { KeepOpen, ResolveEachTime };

    // RootFd is borrowed and must outlive the cursor. Flags are added to
    // O_DIRECTORY for the directories handed out: O_RDONLY to read them,
    // O_PATH to act in them without read permission.
    DirCursor(int RootFd, int Flags, Reuse Mode);
    DirCursor(const DirCursor&) = delete;
    DirCursor& operator=(const DirCursor&) = delete;

    // The directory Rel below the root ("" for the root itself; components
    // separated by "/"), valid until the next call; -1 with Error set when it
    // cannot be opened.
    int open(std::string_view Rel, std::error_code& Error);

private:
    struct Piece {
        std::string rel;
        UniqueFd fd;
    };
    int openFd(std::string_view Rel); // the descriptor, or minus the errno code
    int m_rootFd;
    int m_flags;
    Reuse m_reuse;
    std::vector<Piece> m_pieces; // each a prefix of the next
    std::string m_lastRel;
    UniqueFd m_last;
};

// What a walk of a subtree (walkSubtree) does in each directory.
class SubtreeVisitor {
public:
    virtual ~SubtreeVisitor() = default;
    // The directory Name (in the one entered before it; "" for the top),
    // open on Fd, was reached: reads it, does there what it does, and puts
    // the names of the subdirectories to go into in Subdirs. An error stops
    // the walk; FailedName may name the entry it concerns.
    virtual std::error_code enter(int Fd, const std::string& Name,
                                  std::vector<std::string>& Subdirs, std::string& FailedName) = 0;
    // Everything below the directory Name of the one open on ParentFd is
    // done (not called for the top).
    virtual std::error_code leave(int ParentFd, const std::string& Name) {
        (void)ParentFd;
        (void)Name;
        return {};
    }
};

// Goes through the directory open on Top and every directory below it that
// the visitor names, each reached from its parent's descriptor without
// following a link, never into another file system (Errc::HoldsMountPoint
// against Device; a subdirectory gone meanwhile is passed over). There is
// no recursion, and at most kSubtreeOpen descriptors are open however deep
// or wide the tree: a directory further up is come back to through "..",
// and must be the very one that was left (else Errc::FolderReplaced).
// Memory grows with the depth and the widest directory, not with the
// length of paths. Cancel stops it (ECANCELED) between directories.
// FailedAt receives where a failure was met, relative to Top.
constexpr size_t kSubtreeOpen = 32;
std::error_code walkSubtree(int Top, std::uint64_t Device, SubtreeVisitor& Visitor,
                            std::string* FailedAt = nullptr,
                            const std::atomic<bool>* Cancel = nullptr);

// Why Path is not a directory (a link to one counts) that can be entered:
// ENOENT for one that does not exist or holds a NUL, ENOTDIR, or the
// system's refusal; nothing when it can be entered.
std::error_code checkEnterableDirectory(const std::string& Path);

// The process's current directory; empty when it cannot be read or was
// removed.
std::string currentDirectory();
// Makes a path absolute against the current directory and drops "." and
// empty components and ".." with its parent, without touching the disk.
// Empty for a relative path when there is no current directory.
std::string expandFileName(std::string_view Path);
// Like expandFileName, but ".." after a symbolic link leads to the parent
// of the link's target, as the system reads the path (the paths a user
// types in a shell).
std::string resolvedPath(std::string_view Path);
// Path with every link followed (realpath); empty when it cannot be reached.
std::string realPath(const std::string& Path);
// The path the directory open on Fd has now, every link resolved (it may
// have moved since it was opened); empty when that cannot be told, as for a
// directory that was removed. Where the system cannot say, the path it was
// Opened by, resolved.
std::string pathOfDirectory(int Fd, const std::string& Opened);

// The whole of the regular file Name (relative to DirFd, or absolute), a
// link followed only with FollowLink, and at most Limit bytes of it. It is
// opened without waiting, so a FIFO or a device put in a file's place never
// holds the program up: ENOENT when it is missing, ELOOP when it is a link
// not to be followed, EISDIR for a directory, Errc::NotRegularFile for
// anything else that is not a regular file but the null device (an empty
// file here), EFBIG when it holds more than Limit bytes. Text
// is empty unless the whole file was read.
std::error_code readWholeFile(int DirFd, const char* Name, bool FollowLink, size_t Limit,
                              std::string& Text);

} // namespace Varnolt
