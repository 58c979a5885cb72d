// SPDX-License-Identifier: GPL-3.0-or-later
#include "deletion/filedeleter.h"

#include "deletion/trash.h"
#include "errors.h"
#include "git/vcsrecords.h"
#include "logging.h"
#include "search/filemask.h"
#include "texts.h"
#include "workpool.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace Varnolt {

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
    // The list's rules, asked again on the entry as it stands now.
    if (m_check)
        if (const std::error_code kept =
                m_check->entry(fd, std::string_view(path).substr(m_root.path().size()), false, st))
            return kept;
    if (m_trash) {
        // Renamed from the directory reached above, never looked up again.
        const std::string dir = path.substr(0, path.rfind('/'));
        if (const std::error_code moved = m_trash->moveToTrash(fd, dir.empty() ? "/" : dir, name)) {
            qCInfo(lcTrash).noquote() << "not moved to the trash:" << QString::fromStdString(path)
                                      << "-" << QString::fromStdString(errorReason(moved));
            return moved;
        }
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
// Removes the files of the directory open on fd and puts the names of its
// subdirectories in subdirs; freed grows by the bytes removed. The names
// are read first: a directory is not changed while it is read. One that
// holds version control's records (come since the search) is left whole,
// before anything in it goes.
std::error_code emptyOne(int fd, std::vector<std::string>& subdirs, std::string& failedName,
                         std::int64_t& freed, const RemovalCheck* check) {
    // The directory itself: a name added, removed or renamed in it since
    // the list was built changed it.
    if (check) {
        struct stat self;
        if (fstat(fd, &self) != 0)
            return systemError(errno);
        if (const std::error_code kept = check->inside(self))
            return kept;
    }
    std::vector<std::string> files;
    RepositorySigns repository;
    if (const std::error_code error = forEachEntry(fd, [&](std::string_view n, EntryKind k) {
            if (!repository.note(n, k == EntryKind::Directory, k == EntryKind::Symlink))
                return false;
            (k == EntryKind::Directory ? subdirs : files).emplace_back(n);
            return true;
        }))
        return error;
    if (repository.holdsRepository()) {
        failedName = repository.records();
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
        if (check)
            if (const std::error_code kept = check->inside(st))
                return fail(kept);
        // Without AT_REMOVEDIR a directory that took the name meanwhile is
        // never removed.
        if (unlinkat(fd, name.c_str(), 0) != 0)
            return fail(systemError(errno));
        freed += static_cast<std::int64_t>(st.st_size);
    }
    return {};
}

// Empties a directory, deepest first: each directory's files as it is
// reached, each directory once all below it is gone. A thread goes on from
// a directory into one of its subdirectories through its descriptor and
// comes back up through "..", which must be the very directory it left
// (else Errc::FolderReplaced); the other subdirectories are handed out,
// each reached again from the top. No link is followed, nothing outside
// the top and nothing in another file system is touched, and a thread
// holds two descriptors at most, however wide or deep the directory is.
// Removing waits on the disk far more than it uses a core: while it does,
// helpers are added (as the budget allows) to take what is handed out, so
// that a single large folder goes as fast as the disk allows.
class FolderRemoval {
public:
    FolderRemoval(int topFd, std::uint64_t device, ThreadBudget* budget, WaitPolicy growth,
                  const RemovalCheck* check, const std::atomic<bool>* cancel)
        : m_topFd(topFd), m_device(device), m_check(check),
          m_pool(poolOptions(budget, growth, cancel)) {}
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;
    ~FolderRemoval() {
        // Every thread has ended with run().
        for (Dir* d : m_live)
            delete d;
    }

    // Everything inside the top; the top itself is left, empty. failedAt
    // receives where a failure was met, relative to the top.
    std::error_code run(std::int64_t& freed, std::string& failedAt) {
        Dir* top = newDir(nullptr, std::string());
        top->identity = DirIdentity::of(m_topFd);
        UniqueFd topFd(::fcntl(m_topFd, F_DUPFD_CLOEXEC, 0));
        if (!topFd.isValid())
            return systemError(errno);
        m_pool.run([&](WorkLane& lane) {
            std::int64_t mine = 0;
            // Counted into the whole even when the lane fails part way.
            struct Add {
                FolderRemoval& removal;
                const std::int64_t& mine;
                ~Add() {
                    removal.m_pool.underLock([this] { removal.m_freed += mine; });
                }
            } add{*this, mine};
            // This thread starts on the top; helpers on what is handed out.
            if (lane.isCaller())
                work(lane, top, UniqueFd(topFd.release()), mine);
            else
                work(lane, nullptr, UniqueFd(), mine);
        });
        freed = m_freed;
        failedAt = m_failedAt;
        return m_pool.failure();
    }

private:
    // A directory being emptied: children counts those handed out or gone
    // into and not yet removed.
    struct Dir {
        Dir* parent;
        std::string name;
        DirIdentity identity;
        size_t children = 0;
    };

    static WorkPoolBase::Options poolOptions(ThreadBudget* budget, WaitPolicy growth,
                                             const std::atomic<bool>* cancel) {
        WorkPoolBase::Options options;
        options.cancel = cancel;
        // Without a budget, nothing is added.
        options.budget = budget;
        options.grows = budget != nullptr;
        options.mostThreads = budget ? ThreadBudget::kMostThreads : 1;
        options.growth = growth;
        options.log = &lcDelete();
        return options;
    }

    // Under the pool's lock, or before any helper.
    Dir* newDir(Dir* parent, std::string name) {
        Dir* d = new Dir{parent, std::move(name), DirIdentity(), 0};
        m_live.insert(d);
        return d;
    }

    static std::string relOf(const Dir* d) {
        std::vector<const std::string*> names;
        for (; d && d->parent; d = d->parent)
            names.push_back(&d->name);
        std::string rel;
        for (auto n = names.rbegin(); n != names.rend(); ++n)
            rel.append(rel.empty() ? "" : "/").append(**n);
        return rel;
    }

    // Empties dir, open on fd, and goes on as long as there is something
    // to do: into a subdirectory, or else into what was handed out.
    void work(WorkLane& lane, Dir* dir, UniqueFd fd, std::int64_t& freed) {
        DirCursor cursor(m_topFd, O_RDONLY, DirCursor::ResolveEachTime);
        std::vector<std::string> subdirs;
        for (;;) {
            // Cancel: what is not yet emptied stays.
            if (m_pool.stopped())
                return;
            if (!dir) {
                fd = take(lane, cursor, dir);
                if (!dir)
                    return;
            }
            lane.startPiece();
            subdirs.clear();
            std::string failedName;
            std::error_code error;
            if (isMountPoint(fd.get(), m_device))
                error = Errc::HoldsMountPoint;
            else
                error = emptyOne(fd.get(), subdirs, failedName, freed, m_check);
            if (error) {
                end(error, dir, failedName);
                return;
            }
            if (subdirs.empty()) {
                // The window closes here too; a helper is added only where
                // this thread hands work out.
                lane.gauge().waited();
                // Gone: so are the directories above it that this empties.
                if (!removeUp(dir, UniqueFd(fd.release())))
                    return;
                dir = nullptr;
                continue;
            }
            // One subdirectory is gone into here; the others are handed out.
            Dir* next = nullptr;
            m_pool.underLock([&] {
                dir->children = subdirs.size();
                next = newDir(dir, std::move(subdirs.back()));
            });
            subdirs.pop_back();
            m_pool.handOut(subdirs.begin(), subdirs.end(), [&](std::string& name) {
                // Under the pool's lock.
                return newDir(dir, std::move(name));
            });
            // Removing waited on the disk: a helper takes what is handed out.
            lane.endPiece();
            UniqueFd child(::openat(fd.get(), next->name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.isValid()) {
                if (errno != ENOENT) {
                    end(systemError(errno), next, std::string());
                    return;
                }
                // Gone meanwhile.
                if (!gone(next, UniqueFd(fd.release())))
                    return;
                dir = nullptr;
                continue;
            }
            next->identity = DirIdentity::of(child.get());
            dir = next;
            fd = std::move(child);
        }
    }

    // The next directory handed out (dir), and its descriptor; dir stays
    // null when there is none and nobody is left to hand out more, when the
    // removal stopped, or when this thread is ending.
    UniqueFd take(WorkLane& lane, DirCursor& cursor, Dir*& dir) {
        Dir* next = nullptr;
        while (m_pool.take(lane, next)) {
            std::error_code error;
            const int at = cursor.open(relOf(next), error);
            if (at >= 0) {
                UniqueFd fd(::fcntl(at, F_DUPFD_CLOEXEC, 0));
                if (!fd.isValid()) {
                    end(systemError(errno), next, std::string());
                    return UniqueFd();
                }
                next->identity = DirIdentity::of(fd.get());
                dir = next;
                return fd;
            }
            if (error != std::errc::no_such_file_or_directory) {
                end(error, next, std::string());
                return UniqueFd();
            }
            // Gone meanwhile: its parent may be done now.
            Dir* parent = next->parent;
            const int parentAt = cursor.open(relOf(parent), error);
            UniqueFd parentFd(parentAt < 0 ? -1 : ::fcntl(parentAt, F_DUPFD_CLOEXEC, 0));
            if (!parentFd.isValid() || DirIdentity::of(parentFd.get()) != parent->identity) {
                end(parentFd.isValid() ? std::error_code(Errc::FolderReplaced) : error, parent,
                    std::string());
                return UniqueFd();
            }
            if (!gone(next, std::move(parentFd)))
                return UniqueFd();
        }
        return UniqueFd();
    }

    // The directory child is gone from its parent, open on parentFd; the
    // parent goes too when that was its last. False after a failure.
    bool gone(Dir* child, UniqueFd parentFd) {
        Dir* parent = child->parent;
        bool last = false;
        m_pool.underLock([&] {
            forget(child);
            last = --parent->children == 0;
        });
        return !last || removeUp(parent, std::move(parentFd));
    }

    // Removes the emptied directory dir, open on fd, then each directory
    // above it that this empties (all but the top, which the caller
    // removes). False after a failure.
    bool removeUp(Dir* dir, UniqueFd fd) {
        while (dir->parent) {
            UniqueFd up(::openat(fd.get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!up.isValid() || DirIdentity::of(up.get()) != dir->parent->identity) {
                end(Errc::FolderReplaced, dir, std::string());
                return false;
            }
            fd.reset();
            if (unlinkat(up.get(), dir->name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                end(systemError(errno), dir, std::string());
                return false;
            }
            Dir* parent = dir->parent;
            bool last = false;
            m_pool.underLock([&] {
                forget(dir);
                last = --parent->children == 0;
            });
            if (!last)
                return true;
            dir = parent;
            fd = std::move(up);
        }
        return true;
    }

    // Under the pool's lock.
    void forget(Dir* d) {
        m_live.erase(d);
        delete d;
    }

    // The removal stops at the first failure, met in dir.
    void end(std::error_code error, const Dir* dir, const std::string& name) {
        std::string rel = relOf(dir);
        if (!name.empty())
            rel.append(rel.empty() ? "" : "/").append(name);
        m_pool.fail(error, [&] { m_failedAt = std::move(rel); });
    }

    const int m_topFd;
    const std::uint64_t m_device;
    const RemovalCheck* const m_check;
    // Under the pool's lock.
    std::unordered_set<Dir*> m_live;
    std::int64_t m_freed = 0;
    std::string m_failedAt;
    WorkPool<Dir*> m_pool;
};

// Goes through a folder and asks the check about everything in it, the
// folder itself included; the first entry it keeps stops the walk.
class UnchangedInside final : public SubtreeVisitor {
public:
    explicit UnchangedInside(const RemovalCheck& check) : m_check(check) {}
    std::error_code enter(int fd, const std::string&, std::vector<std::string>& subdirs,
                          std::string& failedName) override {
        struct stat st;
        if (fstat(fd, &st) != 0)
            return systemError(errno);
        if (const std::error_code kept = m_check.inside(st))
            return kept;
        // Read from its start, whoever read it through this descriptor
        // before.
        if (lseek(fd, 0, SEEK_SET) != 0)
            return systemError(errno);
        std::error_code kept;
        const std::error_code error = forEachEntry(fd, [&](std::string_view n, EntryKind k) {
            if (k == EntryKind::Directory) {
                subdirs.emplace_back(n);
                return true;
            }
            // Name ends in a NUL: it is the directory record's.
            if (fstatat(fd, n.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    return true; // gone meanwhile
                kept = systemError(errno);
            } else if (S_ISDIR(st.st_mode)) {
                subdirs.emplace_back(n); // one that took a file's name meanwhile
                return true;
            } else {
                kept = m_check.inside(st);
            }
            if (kept)
                failedName = n;
            return !kept;
        });
        return error ? error : kept;
    }

private:
    const RemovalCheck& m_check;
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
    if (m_check) {
        struct stat st;
        if (fstat(dir.get(), &st) != 0)
            return systemError(errno);
        const std::string_view rel = std::string_view(dirPath).substr(m_root.path().size());
        if (const std::error_code kept = m_check->entry(parent, rel, true, st))
            return kept;
    }
    if (m_trash) {
        // Moved whole, it is not looked through: its top at least must not
        // hold a repository come since the search.
        RepositorySigns repository;
        if (const std::error_code unread =
                forEachEntry(dir.get(), [&](std::string_view n, EntryKind k) {
                    return repository.note(n, k == EntryKind::Directory, k == EntryKind::Symlink);
                }))
            return unread;
        if (repository.holdsRepository()) {
            const std::string& records = repository.records();
            if (failedAt)
                *failedAt = records.empty() ? dirPath : dirPath + "/" + records;
            return Errc::VersionControlRecords;
        }
        // Nothing in it may have changed since the list was built: the
        // trash takes it whole, unseen.
        if (m_check) {
            UnchangedInside unchanged(*m_check);
            std::string inside;
            if (const std::error_code kept =
                    walkSubtree(dir.get(), expected->device, unchanged, &inside)) {
                if (failedAt)
                    *failedAt = inside.empty() ? dirPath : dirPath + "/" + inside;
                return kept;
            }
        }
        const std::string where = dirPath.substr(0, dirPath.rfind('/'));
        return m_trash->moveToTrash(parent, where.empty() ? "/" : where, name);
    }
    FolderRemoval removal(dir.get(), expected->device, m_budget, m_growth, m_check, m_cancel);
    std::string failedName;
    std::int64_t removed = 0;
    error = removal.run(removed, failedName);
    if (freed)
        *freed = removed;
    if (error) {
        if (failedAt)
            *failedAt = failedName.empty() ? dirPath : dirPath + "/" + failedName;
        return error;
    }
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
        // Cancel stopped the removal part way: the rest of it stays.
        if (errno == ENOTEMPTY && m_cancel && m_cancel->load())
            return std::make_error_code(std::errc::operation_canceled);
        return systemError(errno);
    }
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
