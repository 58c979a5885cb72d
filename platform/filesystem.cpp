#include "platform/filesystem.h"

#include "platform/errors.h"
#include "platform/filemask.h"

#include <algorithm>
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
        Rec.FExamined = false;
        return 0;
    }
    return -1;
}

void TSearchRec::Examine() const {
    if (FExamined)
        return;
    FExamined = true;
    FAttr = FListedAttr;
    FTime = FSize = 0;
    if (FListedAttr & faDirectory)
        return;
    const std::string path = (FDir ? *FDir : std::string()) + Name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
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

std::shared_ptr<TDirListing> TDirListing::Read(const std::string& Dir, bool FollowLink) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!FollowLink)
        flags |= O_NOFOLLOW;
    // A trailing "/" would make the kernel follow a link in the last
    // component even with O_NOFOLLOW.
    std::string path = Dir.empty() ? std::string(".") : Dir;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const int fd = ::open(path.c_str(), flags);
    return FromFd(fd, fd < 0 ? errno : 0, Dir);
}

std::shared_ptr<TDirListing> TDirListing::ReadBelow(int RootFd, const std::string& Root,
                                                    const std::string& Dir) {
    if (Dir.compare(0, Root.size(), Root) != 0)
        return Read(Dir, false);
    const int fd = OpenDirBeneath(RootFd, std::string_view(Dir).substr(Root.size()));
    return FromFd(fd < 0 ? -1 : fd, fd < 0 ? -fd : 0, Dir);
}

std::shared_ptr<TDirListing> TDirListing::FromFd(int Fd, int Error, const std::string& Dir) {
    std::shared_ptr<TDirListing> l(new TDirListing());
    l->FDir = std::make_shared<const std::string>(Dir);
    if (Fd < 0) {
        l->FError = Error;
        return l;
    }
    DIR* d = fdopendir(Fd); // owns Fd from here on
    if (!d) {
        l->FError = errno;
        ::close(Fd);
        return l;
    }
    const int fd = dirfd(d);
    while (dirent* de = readdir(d)) {
        const char* n = de->d_name;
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

int OpenDirBeneath(int RootFd, std::string_view Rel) {
    while (!Rel.empty() && Rel.front() == '/')
        Rel.remove_prefix(1);
    while (!Rel.empty() && Rel.back() == '/')
        Rel.remove_suffix(1);
    const std::string rel = Rel.empty() ? std::string(".") : std::string(Rel);
#if defined(__linux__) && defined(SYS_openat2)
    // One call that refuses every link and every way out of the root.
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long r = syscall(SYS_openat2, RootFd, rel.c_str(), &how, sizeof how);
    if (r >= 0)
        return static_cast<int>(r);
    if (errno != ENOSYS && errno != EPERM)
        return -errno;
#endif
    // Elsewhere: one component at a time, none of them a link.
    int fd = ::openat(RootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    size_t pos = 0;
    while (pos < rel.size()) {
        const size_t end = std::min(rel.find('/', pos), rel.size());
        const std::string part = rel.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            ::close(fd);
            return -EXDEV; // never above the root
        }
        const int next =
            ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(fd);
        if (next < 0)
            return -err;
        fd = next;
    }
    return fd;
}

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

void SplitPath(std::string_view Path, std::string& Dir, std::string& Name) {
    size_t i = Path.size();
    while (i > 0 && !IsDirDelimiter(Path[i - 1]))
        --i;
    Dir.assign(Path.substr(0, i));
    Name.assign(Path.substr(i));
}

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
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            throw EInOutError::FromErrno(errno);
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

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
    if (out.empty() || trailing)
        out += '/';
    return out;
}

std::string ErrorText(int Code) {
    if (Code == ENOENT || Code == ENOTDIR)
        return "Invalid filename";
    char buf[32];
    std::snprintf(buf, sizeof buf, "I/O error %d", Code);
    return buf;
}

} // namespace platform

namespace platform {

TFileDeleter::TFileDeleter(std::string Root) : FRoot(std::move(Root)) {
    while (FRoot.size() > 1 && FRoot.back() == '/')
        FRoot.pop_back();
    FRootFd = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FRootError = FRootFd < 0 ? errno : 0;
}

TFileDeleter::~TFileDeleter() {
    if (FCachedFd >= 0)
        ::close(FCachedFd);
    if (FRootFd >= 0)
        ::close(FRootFd);
}

int TFileDeleter::OpenDir(const std::string& Dir) {
    if (FCachedFd >= 0 && Dir == FCachedDir)
        return FCachedFd;
    if (FCachedFd >= 0) {
        ::close(FCachedFd);
        FCachedFd = -1;
        FCachedDir.clear();
    }
    // Start at the root of the walk (links there were the user's choice) and
    // go down without following any link.
    const bool underRoot = FRoot == "/" ? (!Dir.empty() && Dir[0] == '/')
                                        : (Dir == FRoot || Dir.rfind(FRoot + "/", 0) == 0);
    int fd;
    if (underRoot) {
        if (FRootFd < 0)
            return -FRootError;
        fd = OpenDirBeneath(FRootFd, std::string_view(Dir).substr(FRoot.size()));
    } else {
        const int top = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (top < 0)
            return -errno;
        fd = OpenDirBeneath(top, Dir);
        ::close(top);
    }
    if (fd < 0)
        return fd;
    FCachedFd = fd;
    FCachedDir = Dir;
    return fd;
}

int TFileDeleter::Delete(const std::string& Path) {
    const size_t slash = Path.rfind('/');
    if (slash == std::string::npos || slash + 1 == Path.size())
        return EINVAL;
    const std::string dir = slash == 0 ? std::string("/") : Path.substr(0, slash);
    const std::string name = Path.substr(slash + 1);
    const int fd = OpenDir(dir);
    if (fd < 0)
        return -fd;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return EACCES;
    // Without AT_REMOVEDIR unlinkat never removes a directory, even one
    // that took the name's place since the check above.
    if (unlinkat(fd, name.c_str(), 0) != 0)
        return errno;
    return 0;
}

bool TCompanionFinder::Exists(const std::string& Dir, std::string_view Name) {
    if (!FRead || Dir != FDir) {
        FDir = Dir;
        FRead = true;
        FNames.clear();
        const auto listing = TDirListing::Read(Dir, true);
        for (const TDirEntry& e : listing->Entries())
            if (e.Kind == EntryKind::File && !e.Hidden())
                FNames.insert(FoldName(e.Name));
    }
    return FNames.count(FoldName(Name)) > 0;
}

} // namespace platform
