/*
 * Reads a directory once into a list of entries, then hands them out through FindFirst, FindNext
 * and FindClose, which filter by attribute bits and a name mask and stat an entry only when its
 * attributes, size or time are asked for. A root directory is opened by descriptor and identified.
 * TDirCursor opens directories below it without following any link or leaving it, keeping
 * descriptors for the leading pieces of very long paths. TFileDeleter uses such a cursor to unlink
 * files strictly inside the root and reports failures as codes, with texts from
 * DeleteFailureReason. Path helpers normalise paths without touching links, and ErrorText gives
 * error texts.
 */
#include "platform/filesystem.h"

#include "platform/errors.h"
#include "platform/filemask.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/openat2.h>
#endif

namespace platform {

// The state of one search, held in TSearchRec::Reserved; the listing is shared, so several
// searches can walk the same entries, and Next is the index of the next entry to look at.
class TFindState {
public:
    std::shared_ptr<TDirListing> Listing;
    std::string Pattern;
    std::uint8_t Attr = 0;
    size_t Next = 0;

    // Fills Rec with the next entry that passes; returns 0 or -1.
    int Advance(TSearchRec& Rec);
};

namespace {

// Sockets, FIFOs and devices all become Other.
EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISLNK(mode))
        return EntryKind::Symlink;
    return EntryKind::Other;
}

} // namespace

// An entry is skipped when it is hidden without faHidden, of kind Other without faSysFile, or a
// directory without faDirectory; files and links pass on attributes alone, then the mask decides.
// For example, with only faDirectory asked, a hidden directory ".cache" is skipped. Only the bits
// known from the listing are filled in here.
int TFindState::Advance(TSearchRec& Rec) {
    const auto& entries = Listing->Entries();
    while (Next < entries.size()) {
        const TDirEntry& e = entries[Next++];
        const bool hidden = e.Hidden();
        if (hidden && !(Attr & faHidden))
            continue;
        if (e.Kind == EntryKind::Other && !(Attr & faSysFile))
            continue;
        if (e.Kind == EntryKind::Directory && !(Attr & faDirectory))
            continue;
        if (!MatchesMask(e.Name, Pattern))
            continue;
        std::uint8_t listed = hidden ? faHidden : 0;
        if (e.Kind == EntryKind::Directory)
            listed |= faDirectory;
        if (e.Kind == EntryKind::Other)
            listed |= faSysFile;
        Rec.Name = e.Name;
        Rec.FDir = Listing->DirPtr();
        Rec.FListedAttr = listed;
        // Cleared so that the next Examine stats this entry, not the one the record held before.
        Rec.FExamined = false;
        return 0;
    }
    return -1;
}

// Runs once per entry, on the first Attr, Time or Size call. Directories keep zero size and time
// without a stat, and a failed lstat leaves the listed bits with zero size and time.
void TSearchRec::Examine() const {
    if (FExamined)
        return;
    FExamined = true;
    FAttr = FListedAttr;
    FTime = FSize = 0;
    if (FListedAttr & faDirectory)
        return;
    // The name is appended to the directory exactly as it was given, with no separator added.
    const std::string path = (FDir ? *FDir : std::string()) + Name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    // Read-only means the owner write bit is clear; a link is never marked, since lstat reports
    // the link's own mode.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        FAttr |= faReadOnly;
    FSize = static_cast<std::int64_t>(st.st_size);
    FTime = static_cast<std::int64_t>(st.st_mtime);
}

std::uint8_t TSearchRec::Attr() const {
    Examine();
    return FAttr;
}

std::int64_t TSearchRec::Time() const {
    Examine();
    return FTime;
}

std::int64_t TSearchRec::Size() const {
    Examine();
    return FSize;
}

// A failure to open is kept in the returned listing as its error, not thrown.
std::shared_ptr<TDirListing> TDirListing::Read(const std::string& Dir, bool FollowLink) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!FollowLink)
        flags |= O_NOFOLLOW;
    // A trailing "/" would make the kernel follow a link in the last
    // component even with O_NOFOLLOW.
    std::string path = Dir.empty() ? std::string(".") : Dir;
    // Strips every trailing slash but keeps a lone "/": "a//" becomes "a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const int fd = ::open(path.c_str(), flags);
    // errno is read here, before FromFd can call anything that changes it.
    return FromFd(fd, fd < 0 ? errno : 0, Dir);
}

// A listing with no entries and Error as its error.
std::shared_ptr<TDirListing> TDirListing::Failed(int Error, const std::string& Dir) {
    std::shared_ptr<TDirListing> l(new TDirListing());
    l->FDir = std::make_shared<const std::string>(Dir);
    l->FError = Error;
    return l;
}

// The descriptor is duplicated, so the caller's stays open and closedir closes only the copy; a
// negative Fd gives EBADF.
std::shared_ptr<TDirListing> TDirListing::ReadFd(int Fd, const std::string& Dir) {
    const int own = Fd < 0 ? -1 : ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
    return FromFd(own, own < 0 ? (Fd < 0 ? EBADF : errno) : 0, Dir);
}

std::shared_ptr<TDirListing> TDirListing::FromFd(int Fd, int Error, const std::string& Dir) {
    if (Fd < 0)
        return Failed(Error, Dir);
    std::shared_ptr<TDirListing> l(new TDirListing());
    l->FDir = std::make_shared<const std::string>(Dir);
    DIR* d = fdopendir(Fd); // owns Fd from here on
    // When fdopendir fails, Fd is still ours and is closed here.
    if (!d) {
        l->FError = errno;
        ::close(Fd);
        return l;
    }
    // A descriptor shared with a caller may have been read before.
    rewinddir(d);
    // Used to stat, relative to the directory, entries whose type readdir does not report.
    const int fd = dirfd(d);
    while (dirent* de = readdir(d)) {
        const char* n = de->d_name;
        // "." and ".." are never listed.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        EntryKind kind;
        switch (de->d_type) {
        case DT_REG:
            kind = EntryKind::File;
            break;
        case DT_DIR:
            kind = EntryKind::Directory;
            break;
        case DT_LNK:
            kind = EntryKind::Symlink;
            break;
        // The file system gave no type: the entry is stat'ed without following a link, and one
        // gone by now is left out.
        case DT_UNKNOWN: {
            struct stat st;
            if (fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            kind = KindOfMode(st.st_mode);
            break;
        }
        default:
            kind = EntryKind::Other;
        }
        l->FEntries.push_back(TDirEntry{std::string(n), kind});
    }
    closedir(d);
    return l;
}

void TUniqueFd::Reset(int Fd) {
    if (FFd >= 0)
        ::close(FFd);
    FFd = Fd;
}

// Device and inode, plus the birth time when statx reports it; a fields that cannot be read keep
// TDirIdentity's defaults.
TDirIdentity TDirIdentity::Of(int Fd) {
    TDirIdentity id;
#ifdef STATX_BTIME
    struct statx sx;
    if (statx(Fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO | STATX_BTIME, &sx) == 0) {
        // The major number fills the high 32 bits, the minor number the low ones.
        id.Device = (std::uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
        id.Inode = sx.stx_ino;
        if (sx.stx_mask & STATX_BTIME) {
            id.BirthSec = sx.stx_btime.tv_sec;
            id.BirthNsec = sx.stx_btime.tv_nsec;
        }
        return id;
    }
#endif
    struct stat st;
    if (fstat(Fd, &st) == 0) {
        id.Device = static_cast<std::uint64_t>(st.st_dev);
        id.Inode = static_cast<std::uint64_t>(st.st_ino);
    }
    return id;
}

// The path is made absolute and ends in "/", must be an enterable directory (else it throws), and
// is opened for reading or with O_PATH only.
TRootDir TRootDir::Open(const std::string& Path, Access Mode) {
    TRootDir r;
    r.FPath = ExpandFileName(Path);
    // ExpandFileName never returns an empty string, so back() is always valid.
    if (!IsDirDelimiter(r.FPath.back()))
        r.FPath += PathSep;
    CheckEnterableDirectory(r.FPath);
    const int flags = (Mode == ForReading ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC;
    r.FFd.Reset(::open(r.FPath.c_str(), flags));
    if (!r.FFd.Valid())
        throw EInOutError::FromErrno(errno);
    r.FIdentity = TDirIdentity::Of(r.FFd.Get());
    return r;
}

namespace {

// Opens Rel (no leading or trailing "/", never empty) below Base without
// following any link and without leaving Base; the descriptor or -errno.
int OpenBeneath(int Base, std::string_view Rel, int Flags) {
    // openat2 refuses a link in any component and any escape from Base; only ENOSYS or EPERM fall
    // through to the walk below, other errors are returned.
    const std::string rel(Rel);
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    how.flags = static_cast<std::uint64_t>(Flags | O_DIRECTORY | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long r = syscall(SYS_openat2, Base, rel.c_str(), &how, sizeof how);
    if (r >= 0)
        return static_cast<int>(r);
    if (errno != ENOSYS && errno != EPERM)
        return -errno;
#endif
    // Elsewhere: one component at a time, none of them a link.
    TUniqueFd fd;
    int at = Base;
    size_t pos = 0;
    // Splits on "/", skipping empty and "." parts; ".." is refused. Inner parts are opened with
    // O_PATH and only the last with Flags: "a/b" opens "a" as a path and "b" with Flags.
    while (pos <= rel.size()) {
        const size_t end = std::min(rel.find('/', pos), rel.size());
        const std::string part = rel.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return -EXDEV; // never above the base
        // True once the part ran to the end of Rel.
        const bool last = pos > rel.size();
        const int next = ::openat(at, part.c_str(),
                                  (last ? Flags : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -errno;
        // Closes the previous inner descriptor; the next part is opened relative to this one.
        fd.Reset(next);
        at = next;
    }
    // Every part was skipped (Rel was only "." parts), so Base itself is reopened with Flags.
    if (!fd.Valid()) {
        const int self = ::openat(Base, ".", Flags | O_DIRECTORY | O_CLOEXEC);
        return self < 0 ? -errno : self;
    }
    return fd.Release();
}

// The most a single open is handed: well below the system's path limit.
constexpr size_t kPieceBytes = 2048;

// True only when Prefix is a whole leading directory of Rel: "ab" leads to "ab/c", but not to
// "abc/d" or to "ab" itself.
bool IsPrefixDir(std::string_view Prefix, std::string_view Rel) {
    return Rel.size() > Prefix.size() && Rel.compare(0, Prefix.size(), Prefix) == 0 &&
           Rel[Prefix.size()] == '/';
}

} // namespace

TDirCursor::TDirCursor(int RootFd, int Flags) : FRootFd(RootFd), FFlags(Flags) {}

// Returns a descriptor owned by the cursor, valid until the next Open, or -errno; asking again for
// the same Rel returns the kept one.
int TDirCursor::Open(std::string_view Rel) {
    if (FLast.Valid() && Rel == FLastRel)
        return FLast.Get();
    FLast.Reset();
    FLastRel.clear();
    // An empty Rel is the root itself.
    if (Rel.empty()) {
        const int fd = ::openat(FRootFd, ".", FFlags | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -errno;
        FLast.Reset(fd);
        return fd;
    }
    // Start from the deepest piece kept that leads to Rel.
    while (!FPieces.empty() && !IsPrefixDir(FPieces.back().Rel, Rel))
        FPieces.pop_back();
    // Kept pieces that do not lead to Rel were popped above, so the walk resumes after the deepest
    // one that does.
    int base = FPieces.empty() ? FRootFd : FPieces.back().Fd.Get();
    size_t done = FPieces.empty() ? 0 : FPieces.back().Rel.size() + 1;
    // While more than kPieceBytes remain, cuts at the last "/" within the next kPieceBytes: a
    // 5000-byte Rel is opened as pieces of at most 2048 bytes each. A component with no "/" in
    // reach gives ENAMETOOLONG.
    while (Rel.size() - done > kPieceBytes) {
        const size_t cut = Rel.rfind('/', done + kPieceBytes);
        if (cut == std::string_view::npos || cut <= done)
            return -ENAMETOOLONG;
        const int fd = OpenBeneath(base, Rel.substr(done, cut - done), O_PATH);
        if (fd < 0)
            return fd;
        // Keeps at most kMaxOpen - 2 pieces open.
        if (FPieces.size() + 2 >= kMaxOpen)
            FPieces.erase(FPieces.begin()); // the shallowest goes; the deep ones are needed next
        FPieces.push_back({std::string(Rel.substr(0, cut)), TUniqueFd(fd)});
        base = fd;
        done = cut + 1;
    }
    // Only a successful final open is remembered for reuse.
    const int fd = OpenBeneath(base, Rel.substr(done), FFlags);
    if (fd < 0)
        return fd;
    FLast.Reset(fd);
    FLastRel.assign(Rel);
    return fd;
}

// Reserved is set even when the listing failed, so FindClose always releases it. Returns 0, the
// listing's error negated, or -ENOENT when no entry passes.
int FindFirst(std::shared_ptr<TDirListing> Listing, std::string_view Pattern, std::uint8_t Attr,
              TSearchRec& Rec) {
    auto state = std::make_shared<TFindState>();
    state->Listing = std::move(Listing);
    state->Pattern = std::string(Pattern);
    state->Attr = Attr;
    Rec.Reserved = state;
    if (state->Listing->Error() != 0)
        return -state->Listing->Error();
    return state->Advance(Rec) == 0 ? 0 : -ENOENT;
}

// Without a FindFirst before it, this returns -EINVAL.
int FindNext(TSearchRec& Rec) {
    if (!Rec.Reserved)
        return -EINVAL;
    return Rec.Reserved->Advance(Rec) == 0 ? 0 : -ENOENT;
}

void FindClose(TSearchRec& Rec) {
    Rec.Reserved.reset();
}

bool IsDirDelimiter(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// Dir keeps its trailing delimiter: "/a/b" gives "/a/" and "b", and "b" gives "" and "b".
void SplitPath(std::string_view Path, std::string& Dir, std::string& Name) {
    size_t i = Path.size();
    while (i > 0 && !IsDirDelimiter(Path[i - 1]))
        --i;
    Dir.assign(Path.substr(0, i));
    Name.assign(Path.substr(i));
}

// stat follows links; the path must be a directory the process may search (X_OK).
void CheckEnterableDirectory(const std::string& Path) {
    // The system would read such a path only up to the NUL: another directory.
    if (Path.find('\0') != std::string::npos)
        throw EInOutError::FromErrno(ENOENT);
    struct stat st;
    if (stat(Path.c_str(), &st) != 0)
        throw EInOutError::FromErrno(errno);
    if (!S_ISDIR(st.st_mode))
        throw EInOutError::FromErrno(ENOTDIR);
    if (access(Path.c_str(), X_OK) != 0)
        throw EInOutError::FromErrno(errno);
}

std::string GetCurrentDir() {
    std::vector<char> buf(PATH_MAX);
    // The buffer doubles on each ERANGE until the path fits.
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            throw EInOutError::FromErrno(errno);
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

// Purely textual: relative paths are joined to the current directory, empty and "." parts dropped,
// and ".." removes the part before it without resolving links. "/a/./b/../c/" gives "/a/c/".
std::string ExpandFileName(std::string_view Path) {
    std::string full;
    if (Path.empty() || Path[0] != '/') {
        full = GetCurrentDir();
        full += '/';
    }
    full.append(Path);
    const bool trailing = full.size() > 1 && full.back() == '/';
    std::vector<std::string_view> parts;
    std::string_view rest(full);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the top stays at "/".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out.append(p);
    }
    // No parts left gives "/"; a trailing "/" on the input is kept.
    if (out.empty() || trailing)
        out += '/';
    return out;
}

// ENOENT and ENOTDIR share one text; any other code gives "I/O error" and its number.
std::string ErrorText(int Code) {
    if (Code == ENOENT || Code == ENOTDIR)
        return "Invalid filename";
    char buf[32];
    std::snprintf(buf, sizeof buf, "I/O error %d", Code);
    return buf;
}

} // namespace platform

namespace platform {

// The cursor opens parent directories with O_PATH only: enough to stat and unlink through.
TFileDeleter::TFileDeleter(const TRootDir& Root) : FRoot(Root), FCursor(Root.Fd(), O_PATH) {}

// Path must lie strictly below the root (whose path ends in "/") and must not end in "/". With
// root "/r/", "/r/a/b" opens "a" and names "b", while "/r/x" opens the root itself and names "x".
int TFileDeleter::OpenParent(const std::string& Path, std::string& Name) {
    const std::string& root = FRoot.Path();
    if (Path.size() <= root.size() || Path.compare(0, root.size(), root) != 0)
        return -EXDEV;
    const size_t slash = Path.rfind('/');
    if (slash + 1 == Path.size())
        return -EINVAL;
    Name = Path.substr(slash + 1);
    const size_t relEnd = slash + 1 > root.size() ? slash : root.size();
    return FCursor.Open(std::string_view(Path).substr(root.size(), relEnd - root.size()));
}

// Returns 0 or a positive code, never throws: errno values, EISDIR for a directory, or
// kMarkedReadOnly when the owner write bit is clear on anything but a link.
int TFileDeleter::Delete(const std::string& Path) {
    std::string name;
    const int fd = OpenParent(Path, name);
    if (fd < 0)
        return -fd;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return kMarkedReadOnly;
    // Without AT_REMOVEDIR unlinkat never removes a directory, even one
    // that took the name's place since the check above.
    if (unlinkat(fd, name.c_str(), 0) != 0)
        return errno;
    return 0;
}

// Codes without their own text use the system's message, capitalised and ended with ".".
std::string DeleteFailureReason(int Code) {
    switch (Code) {
    case ENOENT:
        return "It no longer exists.";
    case EACCES:
        return "Its folder is write-protected.";
    case EPERM:
        return "The system protects it from being deleted.";
    case EISDIR:
        return "It is now a directory.";
    case ELOOP:
    case ENOTDIR:
        return "A folder on its path has been replaced (by a link or a file).";
    case EROFS:
        return "It is on a disk that cannot be written.";
    case EBUSY:
        return "It is in use.";
    case EXDEV:
        return "It is not inside the folder the list was built in.";
    default: {
        std::string text = std::strerror(Code);
        if (!text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text + ".";
    }
    }
}

// Reads the directory once per directory asked in a row, noting the visible regular files and
// links to them. A failed read still counts as read, so later calls for the same directory return
// false without trying again.
bool TFileDeleter::HasCompanion(const std::string& Path, std::string_view Name) {
    std::string ignored;
    const size_t slash = Path.rfind('/');
    const std::string dir = Path.substr(0, slash == std::string::npos ? 0 : slash);
    if (!FCompanionsRead || dir != FCompanionDir) {
        FCompanionDir = dir;
        FCompanionsRead = true;
        FCompanions.clear();
        const int at = OpenParent(Path, ignored);
        if (at < 0)
            return false;
        // The cursor's O_PATH descriptor cannot be listed, so the directory is reopened for
        // reading.
        TUniqueFd readable(::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!readable.Valid())
            return false;
        const auto listing = TDirListing::ReadFd(readable.Get(), dir);
        for (const TDirEntry& e : listing->Entries()) {
            if (e.Hidden())
                continue;
            struct stat st;
            // A link counts when it leads to a regular file.
            const bool file =
                e.Kind == EntryKind::File ||
                (e.Kind == EntryKind::Symlink &&
                 fstatat(readable.Get(), e.Name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode));
            if (file)
                FCompanions.insert(FoldName(e.Name));
        }
    }
    // Both sides go through FoldName before they are compared.
    return FCompanions.count(FoldName(Name)) > 0;
}

} // namespace platform
