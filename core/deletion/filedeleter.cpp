// SPDX-License-Identifier: GPL-3.0-or-later
#include "deletion/filedeleter.h"

#include "deletion/trash.h"
#include "errors.h"
#include "git/vcsrecords.h"
#include "search/filemask.h"
#include "texts.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Varnolt {

namespace {
std::error_code SystemError(int Code) {
    return {Code, std::generic_category()};
}
} // namespace

FileDeleter::FileDeleter(const RootDir& Root, Trash* ToTrash)
    : m_root(Root), m_trash(ToTrash), m_cursor(Root.fd(), O_PATH, DirCursor::ResolveEachTime),
      m_rootInRecords(inRecordsAt(pathOfDirectory(Root.fd(), Root.path()))) {}

int FileDeleter::openParent(const std::string& Path, std::string& Name, std::error_code& Error) {
    const std::string& root = m_root.path();
    if (Path.size() <= root.size() || Path.compare(0, root.size(), root) != 0) {
        Error = Errc::OutsideFolder;
        return -1;
    }
    // Nothing in version control's records, whatever the list says.
    if (m_rootInRecords || inVersionControlRecord(std::string_view(Path).substr(root.size()))) {
        Error = Errc::VersionControlRecords;
        return -1;
    }
    const size_t slash = Path.rfind('/');
    if (slash + 1 == Path.size()) {
        Error = SystemError(EINVAL);
        return -1;
    }
    Name = Path.substr(slash + 1);
    const size_t relEnd = slash + 1 > root.size() ? slash : root.size();
    return m_cursor.open(std::string_view(Path).substr(root.size(), relEnd - root.size()), Error);
}

std::error_code FileDeleter::remove(const std::string& Path, std::int64_t* Freed,
                                    const DirIdentity* Expected, std::string* FailedAt) {
    if (!Path.empty() && Path.back() == '/')
        return removeDirectory(Path, Expected, Freed, FailedAt);
    std::string name;
    std::error_code error;
    const int fd = openParent(Path, name, error);
    if (fd < 0)
        return error;
    // Nor in a Git repository's own folder, whatever its name; asked once
    // for all the files of a folder.
    const std::string_view folder(Path.data(), Path.rfind('/'));
    if (folder != m_lastFolder) {
        m_lastFolder = std::string(folder);
        m_lastFolderIsGit = isGitFolder(fd);
    }
    if (m_lastFolderIsGit)
        return Errc::VersionControlRecords;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SystemError(errno);
    if (S_ISDIR(st.st_mode))
        return SystemError(EISDIR);
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return Errc::MarkedReadOnly;
    if (m_trash) {
        // Renamed from the directory reached above, never looked up again.
        const std::string dir = Path.substr(0, Path.rfind('/'));
        if (const std::error_code error = m_trash->moveToTrash(fd, dir.empty() ? "/" : dir, name))
            return error;
    } else if (unlinkat(fd, name.c_str(), 0) != 0) {
        // Without AT_REMOVEDIR unlinkat never removes a directory, even one
        // that took the name's place since the check above.
        return SystemError(errno);
    }
    if (Freed)
        *Freed = static_cast<std::int64_t>(st.st_size);
    return {};
}

namespace {
// Empties a directory, deepest first: each directory's files as it is
// reached, each directory once all below it is gone. Every entry is reached
// from its own directory's descriptor, never by a path and never through a
// link, with a bounded number of descriptors however wide or deep the
// directory is.
class Emptying final : public SubtreeVisitor {
public:
    std::int64_t freed = 0;

    std::error_code enter(int Fd, const std::string&, std::vector<std::string>& Subdirs,
                          std::string& FailedName) override {
        // The names are read first: a directory is not changed while it is
        // read. One that holds version control's records (come since the
        // search) is left whole, before anything in it goes.
        std::vector<std::string> files;
        std::string records;
        GitFolderSigns signs;
        if (const std::error_code error = forEachEntry(Fd, [&](std::string_view N, EntryKind K) {
                if (isVersionControlRecord(N))
                    records = N;
                signs.note(N, K == EntryKind::Directory, K == EntryKind::Symlink);
                (K == EntryKind::Directory ? Subdirs : files).emplace_back(N);
                return true;
            }))
            return error;
        if (!records.empty() || signs.isGitFolder()) {
            FailedName = records;
            return Errc::VersionControlRecords;
        }
        for (const std::string& name : files) {
            const auto fail = [&](std::error_code Error) {
                FailedName = name;
                return Error;
            };
            struct stat st;
            if (fstatat(Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue; // gone meanwhile
                return fail(SystemError(errno));
            }
            if (S_ISDIR(st.st_mode)) {
                Subdirs.push_back(name); // one that took a file's name meanwhile
                continue;
            }
            if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
                return fail(Errc::MarkedReadOnly);
            // Without AT_REMOVEDIR a directory that took the name meanwhile
            // is never removed.
            if (unlinkat(Fd, name.c_str(), 0) != 0)
                return fail(SystemError(errno));
            freed += static_cast<std::int64_t>(st.st_size);
        }
        return {};
    }

    std::error_code leave(int ParentFd, const std::string& Name) override {
        if (unlinkat(ParentFd, Name.c_str(), AT_REMOVEDIR) != 0)
            return SystemError(errno);
        return {};
    }
};

} // namespace

std::error_code FileDeleter::removeDirectory(const std::string& Path, const DirIdentity* Expected,
                                             std::int64_t* Freed, std::string* FailedAt) {
    const std::string dirPath = Path.substr(0, Path.size() - 1);
    std::string name;
    std::error_code error;
    const int parent = openParent(dirPath, name, error);
    if (parent < 0)
        return error;
    const UniqueFd dir(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isValid())
        return errno == ENOTDIR || errno == ELOOP ? Errc::FolderReplaced : SystemError(errno);
    // The very directory the search summed up, not one that took its name.
    if (!Expected || DirIdentity::of(dir.get()) != *Expected)
        return Errc::FolderReplaced;
    // Mounted on since the search: what is there now belongs to another
    // file system.
    if (isMountPoint(dir.get(), DirIdentity::of(parent).device))
        return Errc::HoldsMountPoint;
    if (m_trash) {
        // Moved whole, it is not looked through: its top at least must not
        // hold a repository come since the search.
        std::string records;
        GitFolderSigns signs;
        if (const std::error_code error =
                forEachEntry(dir.get(), [&](std::string_view N, EntryKind K) {
                    if (isVersionControlRecord(N))
                        records = N;
                    signs.note(N, K == EntryKind::Directory, K == EntryKind::Symlink);
                    return records.empty();
                }))
            return error;
        if (!records.empty() || signs.isGitFolder()) {
            if (FailedAt)
                *FailedAt = records.empty() ? dirPath : dirPath + "/" + records;
            return Errc::VersionControlRecords;
        }
        const std::string where = dirPath.substr(0, dirPath.rfind('/'));
        return m_trash->moveToTrash(parent, where.empty() ? "/" : where, name);
    }
    Emptying emptying;
    std::string failedAt;
    error = walkSubtree(dir.get(), Expected->device, emptying, &failedAt);
    if (Freed)
        *Freed = emptying.freed;
    if (error) {
        if (FailedAt)
            *FailedAt = failedAt.empty() ? dirPath : dirPath + "/" + failedAt;
        return error;
    }
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        return SystemError(errno);
    return {};
}

bool FileDeleter::hasCompanion(const std::string& Path, std::string_view Name) {
    std::string ignored;
    const size_t slash = Path.rfind('/');
    const std::string dir = Path.substr(0, slash == std::string::npos ? 0 : slash);
    if (!m_companionsRead || dir != m_companionDir) {
        m_companionDir = dir;
        m_companionsRead = true;
        m_companions.clear();
        std::error_code error;
        const int at = openParent(Path, ignored, error);
        if (at < 0)
            return false;
        UniqueFd readable(::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!readable.isValid())
            return false;
        const auto listing = DirListing::readFd(readable.get(), dir);
        for (const DirEntry& e : listing->entries()) {
            if (e.isHidden())
                continue;
            struct stat st;
            // A link counts when it leads to a regular file.
            const bool file =
                e.kind == EntryKind::File ||
                (e.kind == EntryKind::Symlink &&
                 fstatat(readable.get(), e.name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode));
            if (file)
                m_companions.insert(foldName(e.name));
        }
    }
    return m_companions.count(foldName(Name)) > 0;
}

std::string deleteFailureReason(std::error_code Error) {
    if (Error == Errc::MarkedReadOnly)
        return Texts::tr("It is marked read-only.").toStdString();
    if (Error == Errc::OutsideFolder)
        return Texts::tr("It is not inside the folder the list was built in.").toStdString();
    if (Error == Errc::NoTrash)
        return Texts::tr("There is no trash it could be moved to.").toStdString();
    if (Error == Errc::FolderReplaced)
        return Texts::tr("It is not the folder that was listed any more.").toStdString();
    if (Error == Errc::HoldsMountPoint)
        return Texts::tr("It holds another file system (a mount point), which is never deleted.")
            .toStdString();
    if (Error == Errc::VersionControlRecords)
        return Texts::tr("It belongs to the records version control keeps (such as .git), which "
                         "are never deleted.")
            .toStdString();
    if (Error.category() != std::generic_category() && Error.category() != std::system_category())
        return errorSentence(Error);
    switch (Error.value()) {
    case ENOENT:
        return Texts::tr("It no longer exists.").toStdString();
    case EACCES:
        return Texts::tr("Its folder is write-protected.").toStdString();
    case EPERM:
        return Texts::tr("The system protects it from being deleted.").toStdString();
    case EISDIR:
        return Texts::tr("It is now a directory.").toStdString();
    case ELOOP:
    case ENOTDIR:
        return Texts::tr("A folder on its path has been replaced (by a link or a file).")
            .toStdString();
    case EROFS:
        return Texts::tr("It is on a disk that cannot be written.").toStdString();
    case EXDEV:
        return Texts::tr("It cannot be moved to the trash of its own disk.").toStdString();
    case EBUSY:
        return Texts::tr("It is in use.").toStdString();
    default:
        return errorSentence(Error);
    }
}

} // namespace Varnolt
