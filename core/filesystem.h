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

namespace Detail {
// Raw getdents64 records of fd into buffer: the bytes read, 0 at the end,
// or minus the errno code.
long readDirents(int fd, char* buffer, size_t size);
// The kind of the entry name of fd from its record's type (asked for where
// the file system leaves it open); false when it has gone.
bool kindOfEntry(int fd, const char* name, unsigned char type, EntryKind& kind);
} // namespace Detail

// Reads the directory open on fd from where its reading stands (the start,
// for a descriptor just opened), calling each(name,
// Kind) for every entry but "." and ".." in the order the file system lists
// them, without a copy of any name, until each returns false. The error
// that ended the reading, or nothing.
template <typename F> std::error_code forEachEntry(int fd, F&& each) {
    struct Record {
        std::uint64_t ino;
        std::int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) static thread_local char buffer[64 * 1024];
    for (;;) {
        const long got = Detail::readDirents(fd, buffer, sizeof buffer);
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
            if (Detail::kindOfEntry(fd, n, r->type, kind) && !each(std::string_view(n), kind))
                return {};
        }
    }
}

// One directory read in full, in the order the file system lists it.
// "." and ".." are left out.
class DirListing {
public:
    // Opens dir (a path ending in the separator, or not) and reads it. A link
    // in the last component is followed only when followLink is true. A
    // directory that cannot be opened gives an empty listing with error() set.
    static std::shared_ptr<DirListing> read(const std::string& dir, bool followLink);
    // Reads the directory open on fd (which stays open); dir is its path.
    static std::shared_ptr<DirListing> readFd(int fd, const std::string& dir);
    // A listing for dir that could not be opened: empty, with error() set.
    static std::shared_ptr<DirListing> failed(std::error_code error, const std::string& dir);
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;

    const std::string& dir() const { return *m_dir; }
    const std::shared_ptr<const std::string>& dirPtr() const { return m_dir; }
    std::error_code error() const { return m_error; }
    const std::vector<DirEntry>& entries() const { return m_entries; }

private:
    DirListing() = default;
    // Reads fd, which stays open; error is the listing's when fd is -1.
    static std::shared_ptr<DirListing> fromFd(int fd, std::error_code error,
                                              const std::string& dir);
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
    bool operator==(const DirIdentity& o) const {
        return device == o.device && inode == o.inode && birthSec == o.birthSec &&
               birthNsec == o.birthNsec;
    }
    bool operator!=(const DirIdentity& o) const { return !(*this == o); }
};

// Whether the directory open on fd is where another file system (or a bind
// mount of the same one) is mounted, seen from a parent on device: a walk or
// a deletion that stays in one file system stops there.
bool isMountPoint(int fd, std::uint64_t device);

// A start directory opened by its path. Links on the way to it, and the
// directory itself being a link, are followed: the user chose that path.
// Everything below it is reached from the descriptor, never by the path
// again, so it stays the very directory that was opened.
class RootDir {
public:
    enum Access { ForReading, ForChanging };
    // Sets error when path is not a directory that can be entered; the
    // result is then not valid. ForChanging asks for no read permission (a
    // directory of mode 0300 can still have files deleted in it).
    static RootDir open(const std::string& path, Access mode, std::error_code& error);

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

    // rootFd is borrowed and must outlive the cursor. flags are added to
    // O_DIRECTORY for the directories handed out: O_RDONLY to read them,
    // O_PATH to act in them without read permission.
    DirCursor(int rootFd, int flags, Reuse mode);
    DirCursor(const DirCursor&) = delete;
    DirCursor& operator=(const DirCursor&) = delete;

    // The directory rel below the root ("" for the root itself; components
    // separated by "/"), valid until the next call; -1 with error set when it
    // cannot be opened.
    int open(std::string_view rel, std::error_code& error);

private:
    struct Piece {
        std::string rel;
        UniqueFd fd;
    };
    int openFd(std::string_view rel); // the descriptor, or minus the errno code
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
    // The directory name (in the one entered before it; "" for the top),
    // open on fd, was reached: reads it, does there what it does, and puts
    // the names of the subdirectories to go into in subdirs. An error stops
    // the walk; failedName may name the entry it concerns.
    virtual std::error_code enter(int fd, const std::string& name,
                                  std::vector<std::string>& subdirs, std::string& failedName) = 0;
    // Everything below the directory name of the one open on parentFd is
    // done (not called for the top).
    virtual std::error_code leave(int parentFd, const std::string& name) {
        (void)parentFd;
        (void)name;
        return {};
    }
};

// Goes through the directory open on top and every directory below it that
// the visitor names, each reached from its parent's descriptor without
// following a link, never into another file system (Errc::HoldsMountPoint
// against device; a subdirectory gone meanwhile is passed over). There is
// no recursion, and at most kSubtreeOpen descriptors are open however deep
// or wide the tree: a directory further up is come back to through "..",
// and must be the very one that was left (else Errc::FolderReplaced).
// Memory grows with the depth and the widest directory, not with the
// length of paths. Cancel stops it (ECANCELED) between directories.
// failedAt receives where a failure was met, relative to top.
constexpr size_t kSubtreeOpen = 32;
std::error_code walkSubtree(int top, std::uint64_t device, SubtreeVisitor& visitor,
                            std::string* failedAt = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

// Why path is not a directory (a link to one counts) that can be entered:
// ENOENT for one that does not exist or holds a NUL, ENOTDIR, or the
// system's refusal; nothing when it can be entered.
std::error_code checkEnterableDirectory(const std::string& path);

// The process's current directory; empty when it cannot be read or was
// removed.
std::string currentDirectory();
// The current directory as the shell reached it ($PWD, through any links),
// as Git makes paths absolute; currentDirectory() when $PWD is not it.
std::string currentDirectoryAsReached();
// Makes a path absolute against the current directory and drops "." and
// empty components and ".." with its parent, without touching the disk.
// Empty for a relative path when there is no current directory.
std::string expandFileName(std::string_view path);
// Like expandFileName, but ".." after a symbolic link leads to the parent
// of the link's target, as the system reads the path (the paths a user
// types in a shell).
std::string resolvedPath(std::string_view path);
// path with every link followed (realpath); empty when it cannot be reached.
std::string realPath(const std::string& path);
// The path the directory open on fd has now, every link resolved (it may
// have moved since it was opened); empty when that cannot be told, as for a
// directory that was removed. Where the system cannot say, the path it was
// opened by, resolved.
std::string pathOfDirectory(int fd, const std::string& opened);

// The whole of the regular file name (relative to dirFd, or absolute), a
// link followed only with followLink, and at most limit bytes of it. It is
// opened without waiting, so a FIFO or a device put in a file's place never
// holds the program up: ENOENT when it is missing, ELOOP when it is a link
// not to be followed, EISDIR for a directory, Errc::NotRegularFile for
// anything else that is not a regular file but the null device (an empty
// file here), EFBIG when it holds more than limit bytes, ECANCELED once
// cancel (when given) is set between two reads. text is empty unless the
// whole file was read.
std::error_code readWholeFile(int dirFd, const char* name, bool followLink, size_t limit,
                              std::string& text, const std::atomic<bool>* cancel = nullptr);

} // namespace Varnolt
