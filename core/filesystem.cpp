// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem.h"

#include "errors.h"
#include "search/filemask.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/openat2.h>
#endif

namespace Varnolt {

namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISLNK(mode))
        return EntryKind::Symlink;
    return EntryKind::Other;
}

} // namespace

std::shared_ptr<DirListing> DirListing::read(const std::string& dir, bool followLink) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink)
        flags |= O_NOFOLLOW;
    // A trailing "/" would make the kernel follow a link in the last
    // component even with O_NOFOLLOW.
    std::string path = dir.empty() ? std::string(".") : dir;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const UniqueFd fd(::open(path.c_str(), flags));
    return fromFd(
        fd.get(),
        fd.isValid() ? std::error_code() : std::error_code(errno, std::generic_category()), dir);
}

std::shared_ptr<DirListing> DirListing::failed(std::error_code error, const std::string& dir) {
    std::shared_ptr<DirListing> l(new DirListing());
    l->m_dir = std::make_shared<const std::string>(dir);
    l->m_error = error;
    return l;
}

std::shared_ptr<DirListing> DirListing::readFd(int fd, const std::string& dir) {
    return fromFd(fd, std::error_code(EBADF, std::generic_category()), dir);
}

namespace Detail {
long readDirents(int fd, char* buffer, size_t size) {
    const long got = ::syscall(SYS_getdents64, fd, buffer, size);
    return got < 0 ? -errno : got;
}

bool kindOfEntry(int fd, const char* name, unsigned char type, EntryKind& kind) {
    switch (type) {
    case DT_REG:
        kind = EntryKind::File;
        return true;
    case DT_DIR:
        kind = EntryKind::Directory;
        return true;
    case DT_LNK:
        kind = EntryKind::Symlink;
        return true;
    case DT_UNKNOWN: {
        // Some file systems leave the type to be asked for.
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        kind = kindOfMode(st.st_mode);
        return true;
    }
    default:
        kind = EntryKind::Other;
        return true;
    }
}
} // namespace Detail

std::shared_ptr<DirListing> DirListing::fromFd(int fd, std::error_code error,
                                               const std::string& dir) {
    if (fd < 0)
        return failed(error, dir);
    std::shared_ptr<DirListing> l(new DirListing());
    l->m_dir = std::make_shared<const std::string>(dir);
    // The descriptor is read as it is, without a DIR stream of its own:
    // opendir's duplicate, checks and closing cost more system calls than
    // reading a large directory does. A descriptor shared with a caller may
    // have been read before, so reading starts from the beginning.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        l->m_error = std::error_code(errno, std::generic_category());
        return l;
    }
    l->m_error = forEachEntry(fd, [&](std::string_view name, EntryKind kind) {
        l->m_entries.push_back(DirEntry{std::string(name), kind});
        return true;
    });
    return l;
}

void UniqueFd::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool isMountPoint(int fd, std::uint64_t device) {
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
        (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
#endif
    // Older kernels: only another device shows.
    return DirIdentity::of(fd).device != device;
}

DirIdentity DirIdentity::of(int fd) {
    DirIdentity id;
#ifdef STATX_BTIME
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO | STATX_BTIME, &sx) == 0) {
        id.device = (std::uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
        id.inode = sx.stx_ino;
        if (sx.stx_mask & STATX_BTIME) {
            id.birthSec = sx.stx_btime.tv_sec;
            id.birthNsec = sx.stx_btime.tv_nsec;
        }
        return id;
    }
#endif
    struct stat st;
    if (fstat(fd, &st) == 0) {
        id.device = static_cast<std::uint64_t>(st.st_dev);
        id.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    return id;
}

RootDir RootDir::open(const std::string& path, Access mode, std::error_code& error) {
    RootDir r;
    r.m_path = expandFileName(path);
    if (r.m_path.empty()) {
        error = std::error_code(ENOENT, std::generic_category());
        return r;
    }
    if (r.m_path.back() != '/')
        r.m_path += '/';
    error = checkEnterableDirectory(r.m_path);
    if (error)
        return r;
    const int flags = (mode == ForReading ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC;
    r.m_fd.reset(::open(r.m_path.c_str(), flags));
    if (!r.m_fd.isValid()) {
        error = std::error_code(errno, std::generic_category());
        return r;
    }
    r.m_identity = DirIdentity::of(r.m_fd.get());
    return r;
}

namespace {

// Opens relPath (no leading or trailing "/", never empty) below base without
// following any link and without leaving base; the descriptor or -errno.
int openBeneath(int base, std::string_view relPath, int flags) {
    const std::string rel(relPath);
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_DIRECTORY | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long r = syscall(SYS_openat2, base, rel.c_str(), &how, sizeof how);
    if (r >= 0)
        return static_cast<int>(r);
    if (errno != ENOSYS && errno != EPERM)
        return -errno;
#endif
    // Elsewhere: one component at a time, none of them a link.
    UniqueFd fd;
    int at = base;
    size_t pos = 0;
    while (pos <= rel.size()) {
        const size_t end = std::min(rel.find('/', pos), rel.size());
        const std::string part = rel.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return -EXDEV; // never above the base
        const bool last = pos > rel.size();
        const int next = ::openat(at, part.c_str(),
                                  (last ? flags : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -errno;
        fd.reset(next);
        at = next;
    }
    if (!fd.isValid()) {
        const int self = ::openat(base, ".", flags | O_DIRECTORY | O_CLOEXEC);
        return self < 0 ? -errno : self;
    }
    return fd.release();
}

// The most a single open is handed: well below the system's path limit.
constexpr size_t kPieceBytes = 2048;

bool isPrefixDir(std::string_view prefix, std::string_view rel) {
    return rel.size() > prefix.size() && rel.compare(0, prefix.size(), prefix) == 0 &&
           rel[prefix.size()] == '/';
}

} // namespace

DirCursor::DirCursor(int rootFd, int flags, Reuse mode)
    : m_rootFd(rootFd), m_flags(flags), m_reuse(mode) {}

int DirCursor::open(std::string_view rel, std::error_code& error) {
    const int fd = openFd(rel);
    error = fd < 0 ? std::error_code(-fd, std::generic_category()) : std::error_code();
    return fd < 0 ? -1 : fd;
}

int DirCursor::openFd(std::string_view rel) {
    if (m_reuse == KeepOpen && m_last.isValid() && rel == m_lastRel)
        return m_last.get();
    m_last.reset();
    m_lastRel.clear();
    if (m_reuse == ResolveEachTime)
        m_pieces.clear();
    if (rel.empty()) {
        const int fd = ::openat(m_rootFd, ".", m_flags | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -errno;
        m_last.reset(fd);
        return fd;
    }
    // Start from the deepest piece kept that leads to rel.
    while (!m_pieces.empty() && !isPrefixDir(m_pieces.back().rel, rel))
        m_pieces.pop_back();
    int base = m_pieces.empty() ? m_rootFd : m_pieces.back().fd.get();
    size_t done = m_pieces.empty() ? 0 : m_pieces.back().rel.size() + 1;
    while (rel.size() - done > kPieceBytes) {
        const size_t cut = rel.rfind('/', done + kPieceBytes);
        if (cut == std::string_view::npos || cut <= done)
            return -ENAMETOOLONG;
        const int fd = openBeneath(base, rel.substr(done, cut - done), O_PATH);
        if (fd < 0)
            return fd;
        if (m_pieces.size() + 2 >= kMaxOpen)
            m_pieces.erase(m_pieces.begin()); // the shallowest goes; the deep ones are needed next
        m_pieces.push_back({std::string(rel.substr(0, cut)), UniqueFd(fd)});
        base = fd;
        done = cut + 1;
    }
    const int fd = openBeneath(base, rel.substr(done), m_flags);
    if (fd < 0)
        return fd;
    m_last.reset(fd);
    m_lastRel.assign(rel);
    return fd;
}

std::error_code walkSubtree(int topFd, std::uint64_t device, SubtreeVisitor& visitor,
                            std::string* failedAt, const std::atomic<bool>* cancel) {
    // One directory on the way down: its name, its identity (to come back
    // to it), its descriptor while it is near the bottom, and the
    // subdirectories still to go into.
    struct Frame {
        std::string name;
        DirIdentity identity;
        UniqueFd fd;
        std::vector<std::string> subdirs;
        size_t next = 0;
    };
    std::vector<Frame> frames;
    // Where a failure was met: the names on the way, then the entry.
    const auto fail = [&](std::error_code error, const std::string& entry) {
        if (failedAt) {
            failedAt->clear();
            for (size_t i = 1; i < frames.size(); ++i)
                failedAt->append(i > 1 ? "/" : "").append(frames[i].name);
            if (!entry.empty())
                failedAt->append(failedAt->empty() ? "" : "/").append(entry);
        }
        return error;
    };
    Frame top;
    top.fd = UniqueFd(::fcntl(topFd, F_DUPFD_CLOEXEC, 0));
    if (!top.fd.isValid())
        return std::error_code(errno, std::generic_category());
    top.identity = DirIdentity::of(top.fd.get());
    frames.push_back(std::move(top));
    std::string failedName;
    if (const std::error_code error =
            visitor.enter(frames.back().fd.get(), std::string(), frames.back().subdirs, failedName))
        return fail(error, failedName);
    while (!frames.empty()) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::make_error_code(std::errc::operation_canceled);
        Frame& here = frames.back();
        if (here.next < here.subdirs.size()) {
            const std::string name = std::move(here.subdirs[here.next++]);
            UniqueFd child(::openat(here.fd.get(), name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.isValid()) {
                if (errno == ENOENT)
                    continue; // gone meanwhile
                return fail(std::error_code(errno, std::generic_category()), name);
            }
            if (isMountPoint(child.get(), device))
                return fail(Errc::HoldsMountPoint, name);
            Frame next;
            next.name = name;
            next.identity = DirIdentity::of(child.get());
            next.fd = std::move(child);
            frames.push_back(std::move(next));
            // Only the directories near the bottom keep their descriptors.
            if (frames.size() > kSubtreeOpen)
                frames[frames.size() - 1 - kSubtreeOpen].fd.reset();
            failedName.clear();
            if (const std::error_code error = visitor.enter(
                    frames.back().fd.get(), frames.back().name, frames.back().subdirs, failedName))
                return fail(error, failedName);
            continue;
        }
        // Done with this one: back up to its parent, through ".." when the
        // parent's descriptor was let go of.
        Frame done = std::move(frames.back());
        frames.pop_back();
        if (frames.empty())
            break;
        Frame& parent = frames.back();
        if (!parent.fd.isValid()) {
            UniqueFd up(
                ::openat(done.fd.get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!up.isValid() || DirIdentity::of(up.get()) != parent.identity)
                return fail(Errc::FolderReplaced, std::string());
            parent.fd = std::move(up);
        }
        done.fd.reset();
        if (const std::error_code error = visitor.leave(parent.fd.get(), done.name))
            return fail(error, done.name);
    }
    return {};
}

std::error_code checkEnterableDirectory(const std::string& path) {
    const auto system = [](int code) { return std::error_code(code, std::generic_category()); };
    // The system would read such a path only up to the NUL: another directory.
    if (path.find('\0') != std::string::npos)
        return system(ENOENT);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return system(errno);
    if (!S_ISDIR(st.st_mode))
        return system(ENOTDIR);
    if (access(path.c_str(), X_OK) != 0)
        return system(errno);
    return {};
}

std::string currentDirectory() {
    std::vector<char> buf(PATH_MAX);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return std::string();
        buf.resize(buf.size() * 2);
    }
    // Linux marks a directory that was removed with "(unreachable)".
    if (buf[0] != '/')
        return std::string();
    return std::string(buf.data());
}

namespace {
// path made absolute against the current directory, as written; empty for
// a relative path when there is no current directory (a relative path then
// names nothing, and must not be read from "/" instead).
std::string absolute(std::string_view path) {
    std::string full;
    if (path.empty() || path[0] != '/') {
        full = currentDirectory();
        if (full.empty())
            return full;
        full += '/';
    }
    full.append(path);
    return full;
}

// Calls visit with each component of path, leaving out empty ones and ".".
template <typename F> void forEachComponent(std::string_view path, const F& visit) {
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!part.empty() && part != ".")
            visit(part);
    }
}
} // namespace

std::string currentDirectoryAsReached() {
    // Through Qt's guarded access: getenv is not safe while another thread
    // changes the environment.
    std::string pwd = qgetenv("PWD").toStdString();
    struct stat here, there;
    if (!pwd.empty() && pwd[0] == '/' && ::stat(".", &here) == 0 &&
        ::stat(pwd.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
        here.st_ino == there.st_ino)
        return pwd;
    return currentDirectory();
}

std::string expandFileName(std::string_view path) {
    std::string full = absolute(path);
    if (full.empty())
        return full;
    std::vector<std::string_view> parts;
    forEachComponent(full, [&parts](std::string_view part) {
        if (part != "..")
            parts.push_back(part);
        else if (!parts.empty())
            parts.pop_back();
    });
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out.append(p);
    }
    if (out.empty() || (full.size() > 1 && full.back() == '/'))
        out += '/';
    return out;
}

std::string resolvedPath(std::string_view path) {
    if (path.find("..") == std::string_view::npos)
        return expandFileName(path);
    std::string full = absolute(path);
    if (full.empty())
        return full;
    // Component by component: a ".." after a symbolic link leaves the
    // link's target, as the system reads it, not the link's own directory.
    std::string cur;
    forEachComponent(full, [&cur](std::string_view part) {
        if (part != "..") {
            cur += '/';
            cur.append(part);
            return;
        }
        struct stat st;
        if (!cur.empty() && lstat(cur.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (char* real = realpath(cur.c_str(), nullptr)) {
                cur = real;
                std::free(real);
            }
        }
        const size_t last = cur.rfind('/');
        cur.resize(last == std::string::npos ? 0 : last);
    });
    return expandFileName(cur.empty() ? std::string("/") : cur + (full.back() == '/' ? "/" : ""));
}

std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string pathOfDirectory(int fd, const std::string& opened) {
#ifdef __linux__
    (void)opened;
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf || buf[0] != '/')
        return {};
    std::string path(buf, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    // Where the kernel can only say it was removed, nobody can tell.
    if (path.size() >= kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        return {};
    return path;
#else
    (void)fd;
    return realPath(opened);
#endif
}

std::error_code readWholeFile(int dirFd, const char* name, bool followLink, size_t limit,
                              std::string& contents, const std::atomic<bool>* cancel) {
    contents.clear();
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const UniqueFd fd(::openat(
        dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW)));
    if (!fd.isValid())
        return std::error_code(errno, std::generic_category());
    struct stat st;
    if (fstat(fd.get(), &st) != 0)
        return std::error_code(errno, std::generic_category());
    if (S_ISDIR(st.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    // The null device reads as an empty file without waiting: Git's own
    // documentation names it for "no such file" (GIT_CONFIG_GLOBAL=/dev/null).
    static const dev_t nullDevice = [] {
        struct stat null;
        return ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) ? null.st_rdev : dev_t(-1);
    }();
    if (S_ISCHR(st.st_mode) && st.st_rdev == nullDevice)
        return {};
    if (!S_ISREG(st.st_mode))
        return Errc::NotRegularFile;
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return std::make_error_code(std::errc::file_too_large);
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        // A large file on a slow disk is given up at once when the run is.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::make_error_code(std::errc::operation_canceled);
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::error_code(errno, std::generic_category());
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(n) > limit)
            return std::make_error_code(std::errc::file_too_large);
        text.append(buf, static_cast<size_t>(n));
    }
    contents = std::move(text);
    return {};
}

} // namespace Varnolt
