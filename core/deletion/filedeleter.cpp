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

namespace {} // namespace

FileDeleter::FileDeleter(const RootDir& root, Trash* toTrash)
    : m_root(root), m_trash(toTrash), m_cursor(root.fd(), O_PATH, DirCursor::ResolveEachTime),
      m_rootInRecords(inRecordsAt(pathOfDirectory(root.fd(), root.path()))) {}

int FileDeleter::openParent(const std::string& path, std::string& name, std::error_code& error) {
    const std::string& root = m_root.path();
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) {
        error = Errc::OutsideFolder;
        return -1;
    }
    // Nothing in version control's records, whatever the list says.
    if (m_rootInRecords || inVersionControlRecord(std::string_view(path).substr(root.size()))) {
        error = Errc::VersionControlRecords;
        return -1;
    }
    const size_t slash = path.rfind('/');
    if (slash + 1 == path.size()) {
        error = systemError(EINVAL);
        return -1;
    }
    name = path.substr(slash + 1);
    const size_t relEnd = slash + 1 > root.size() ? slash : root.size();
    return m_cursor.open(std::string_view(path).substr(root.size(), relEnd - root.size()), error);
}

std::error_code FileDeleter::remove(const std::string& path, std::int64_t* freed,
                                    const DirIdentity* expected, std::string* failedAt) {
    if (!path.empty() && path.back() == '/')
        return removeDirectory(path, expected, freed, failedAt);
    std::string name;
    std::error_code error;
    const int fd = openParent(path, name, error);
    if (fd < 0)
        return error;
    // Nor in a Git repository's own folder, whatever its name; asked once
    // for all the files of a folder.
    const std::string_view folder(path.data(), path.rfind('/'));
    if (folder != m_lastFolder) {
        m_lastFolder = std::string(folder);
        m_lastFolderIsGit = isGitFolder(fd);
    }
    if (m_lastFolderIsGit)
        return Errc::VersionControlRecords;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemError(errno);
    if (S_ISDIR(st.st_mode))
        return systemError(EISDIR);
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return Errc::MarkedReadOnly;
    if (m_trash) {
        // Renamed from the directory reached above, never looked up again.
        const std::string dir = path.substr(0, path.rfind('/'));
        if (const std::error_code error = m_trash->moveToTrash(fd, dir.empty() ? "/" : dir, name))
            return error;
    } else if (unlinkat(fd, name.c_str(), 0) != 0) {
        // Without AT_REMOVEDIR unlinkat never removes a directory, even one
        // that took the name's place since the check above.
        return systemError(errno);
    }
    if (freed)
        *freed = static_cast<std::int64_t>(st.st_size);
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

    std::error_code enter(int fd, const std::string&, std::vector<std::string>& subdirs,
                          std::string& failedName) override {
        // The names are read first: a directory is not changed while it is
        // read. One that holds version control's records (come since the
        // search) is left whole, before anything in it goes.
        std::vector<std::string> files;
        std::string records;
        GitFolderSigns signs;
        if (const std::error_code error = forEachEntry(fd, [&](std::string_view n, EntryKind k) {
                if (isVersionControlRecord(n))
                    records = n;
                signs.note(n, k == EntryKind::Directory, k == EntryKind::Symlink);
                (k == EntryKind::Directory ? subdirs : files).emplace_back(n);
                return true;
            }))
            return error;
        if (!records.empty() || signs.isGitFolder()) {
            failedName = records;
            return Errc::VersionControlRecords;
        }
        for (const std::string& name : files) {
            const auto fail = [&](std::error_code error) {
                failedName = name;
                return error;
            };
            struct stat st;
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue; // gone meanwhile
                return fail(systemError(errno));
            }
            if (S_ISDIR(st.st_mode)) {
                subdirs.push_back(name); // one that took a file's name meanwhile
                continue;
            }
            if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
                return fail(Errc::MarkedReadOnly);
            // Without AT_REMOVEDIR a directory that took the name meanwhile
            // is never removed.
            if (unlinkat(fd, name.c_str(), 0) != 0)
                return fail(systemError(errno));
            freed += static_cast<std::int64_t>(st.st_size);
        }
        return {};
    }

    std::error_code leave(int parentFd, const std::string& name) override {
        if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0)
            return systemError(errno);
        return {};
    }
};

} // namespace

std::error_code FileDeleter::removeDirectory(const std::string& path, const DirIdentity* expected,
                                             std::int64_t* freed, std::string* failedAt) {
    const std::string dirPath = path.substr(0, path.size() - 1);
    std::string name;
    std::error_code error;
    const int parent = openParent(dirPath, name, error);
    if (parent < 0)
        return error;
    const UniqueFd dir(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isValid())
        return errno == ENOTDIR || errno == ELOOP ? Errc::FolderReplaced : systemError(errno);
    // The very directory the search summed up, not one that took its name.
    if (!expected || DirIdentity::of(dir.get()) != *expected)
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
                forEachEntry(dir.get(), [&](std::string_view n, EntryKind k) {
                    if (isVersionControlRecord(n))
                        records = n;
                    signs.note(n, k == EntryKind::Directory, k == EntryKind::Symlink);
                    return records.empty();
                }))
            return error;
        if (!records.empty() || signs.isGitFolder()) {
            if (failedAt)
                *failedAt = records.empty() ? dirPath : dirPath + "/" + records;
            return Errc::VersionControlRecords;
        }
        const std::string where = dirPath.substr(0, dirPath.rfind('/'));
        return m_trash->moveToTrash(parent, where.empty() ? "/" : where, name);
    }
    Emptying emptying;
    std::string failedName;
    error = walkSubtree(dir.get(), expected->device, emptying, &failedName);
    if (freed)
        *freed = emptying.freed;
    if (error) {
        if (failedAt)
            *failedAt = failedName.empty() ? dirPath : dirPath + "/" + failedName;
        return error;
    }
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        return systemError(errno);
    return {};
}

bool FileDeleter::hasCompanion(const std::string& path, std::string_view name) {
    std::string ignored;
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash == std::string::npos ? 0 : slash);
    if (!m_companionsRead || dir != m_companionDir) {
        m_companionDir = dir;
        m_companionsRead = true;
        m_companions.clear();
        std::error_code error;
        const int at = openParent(path, ignored, error);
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
    return m_companions.count(foldName(name)) > 0;
}

std::string deleteFailureReason(std::error_code error) {
    if (error == Errc::MarkedReadOnly)
        return Texts::tr("It is marked read-only.").toStdString();
    if (error == Errc::OutsideFolder)
        return Texts::tr("It is not inside the folder the list was built in.").toStdString();
    if (error == Errc::NoTrash)
        return Texts::tr("There is no trash it could be moved to.").toStdString();
    if (error == Errc::FolderReplaced)
        return Texts::tr("It is not the folder that was listed any more.").toStdString();
    if (error == Errc::HoldsMountPoint)
        return Texts::tr("It holds another file system (a mount point), which is never deleted.")
            .toStdString();
    if (error == Errc::VersionControlRecords)
        return Texts::tr("It belongs to the records version control keeps (such as .git), which "
                         "are never deleted.")
            .toStdString();
    if (const auto words = ownWords(
            error,
            {{ENOENT, QT_TRANSLATE_NOOP("Texts", "It no longer exists.")},
             {EACCES, QT_TRANSLATE_NOOP("Texts", "Its folder is write-protected.")},
             {EPERM, QT_TRANSLATE_NOOP("Texts", "The system protects it from being deleted.")},
             {EISDIR, QT_TRANSLATE_NOOP("Texts", "It is now a directory.")},
             {ELOOP, QT_TRANSLATE_NOOP(
                         "Texts", "A folder on its path has been replaced (by a link or a file).")},
             {ENOTDIR,
              QT_TRANSLATE_NOOP("Texts",
                                "A folder on its path has been replaced (by a link or a file).")},
             {EROFS, QT_TRANSLATE_NOOP("Texts", "It is on a disk that cannot be written.")},
             {EXDEV,
              QT_TRANSLATE_NOOP("Texts", "It cannot be moved to the trash of its own disk.")},
             {EBUSY, QT_TRANSLATE_NOOP("Texts", "It is in use.")}}))
        return *words;
    return errorSentence(error);
}

} // namespace Varnolt
