// SPDX-License-Identifier: GPL-3.0-or-later
#include "deletion/filedeleter.h"

#include "deletion/trash.h"
#include "errors.h"
#include "git/vcsrecords.h"
#include "logging.h"
#include "search/filemask.h"
#include "texts.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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
                  const RemovalCheck* check)
        : m_topFd(topFd), m_device(device), m_budget(budget), m_growth(growth), m_check(check) {}
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;
    ~FolderRemoval() {
        for (Dir* d : m_live)
            delete d;
    }

    // Everything inside the top; the top itself is left, empty. failedAt
    // receives where a failure was met, relative to the top.
    std::error_code run(std::int64_t& freed, std::string& failedAt) {
        Dir* top = newDir(nullptr, std::string());
        top->identity = DirIdentity::of(m_topFd);
        UniqueFd fd(::fcntl(m_topFd, F_DUPFD_CLOEXEC, 0));
        if (!fd.isValid())
            return systemError(errno);
        m_busy = 1;
        std::int64_t mine = 0;
        work(top, std::move(fd), mine, false);
        for (std::thread& helper : m_helpers)
            helper.join();
        freed = mine;
        for (const std::int64_t f : m_helperFreed)
            freed += f;
        failedAt = m_failedAt;
        return m_failure;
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

    // Under m_mutex, or before any helper.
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
    // A helper (added) ends once its removals no longer wait.
    void work(Dir* dir, UniqueFd fd, std::int64_t& freed, bool added) {
        DirCursor cursor(m_topFd, O_RDONLY, DirCursor::ResolveEachTime);
        WaitGauge gauge(m_growth);
        std::vector<std::string> subdirs;
        for (;;) {
            if (!dir && !take(cursor, dir, fd, added && gauge.ranFreely()))
                return;
            gauge.start();
            subdirs.clear();
            std::string failedName;
            std::error_code error;
            if (isMountPoint(fd.get(), m_device))
                error = Errc::HoldsMountPoint;
            else
                error = emptyOne(fd.get(), subdirs, failedName, freed, m_check);
            const bool waited = gauge.waited();
            if (error) {
                end(error, dir, failedName);
                return;
            }
            if (subdirs.empty()) {
                // Gone: so are the directories above it that this empties.
                if (!removeUp(dir, std::move(fd)))
                    return;
                dir = nullptr;
                continue;
            }
            Dir* next;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                dir->children = subdirs.size();
                next = newDir(dir, std::move(subdirs.back()));
                subdirs.pop_back();
                for (std::string& name : subdirs)
                    m_pending.push_back(newDir(dir, std::move(name)));
                if (waited && !m_pending.empty())
                    addHelper();
                m_changed.notify_all();
            }
            UniqueFd child(::openat(fd.get(), next->name.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.isValid()) {
                if (errno != ENOENT) {
                    end(systemError(errno), next, std::string());
                    return;
                }
                // Gone meanwhile.
                if (!gone(next, std::move(fd)))
                    return;
                dir = nullptr;
                continue;
            }
            next->identity = DirIdentity::of(child.get());
            dir = next;
            fd = std::move(child);
        }
    }

    // The next directory handed out, open on fd; false when there is none
    // and nobody is left to hand out more, when the removal stopped, or
    // when this thread is ending.
    bool take(DirCursor& cursor, Dir*& dir, UniqueFd& fd, bool ending) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                --m_busy;
                m_changed.notify_all();
                if (ending)
                    return false;
                m_changed.wait(lock, [&] { return m_stop || !m_pending.empty() || m_busy == 0; });
                if (m_stop || m_pending.empty())
                    return false;
                dir = m_pending.back();
                m_pending.pop_back();
                ++m_busy;
            }
            std::error_code error;
            const int at = cursor.open(relOf(dir), error);
            if (at >= 0) {
                fd.reset(::fcntl(at, F_DUPFD_CLOEXEC, 0));
                if (!fd.isValid()) {
                    end(systemError(errno), dir, std::string());
                    return false;
                }
                dir->identity = DirIdentity::of(fd.get());
                return true;
            }
            if (error != std::errc::no_such_file_or_directory) {
                end(error, dir, std::string());
                return false;
            }
            // Gone meanwhile: its parent may be done now.
            Dir* parent = dir->parent;
            const int parentAt = cursor.open(relOf(parent), error);
            UniqueFd parentFd(parentAt < 0 ? -1 : ::fcntl(parentAt, F_DUPFD_CLOEXEC, 0));
            if (!parentFd.isValid() || DirIdentity::of(parentFd.get()) != parent->identity) {
                end(parentFd.isValid() ? std::error_code(Errc::FolderReplaced) : error, parent,
                    std::string());
                return false;
            }
            if (!gone(dir, std::move(parentFd)))
                return false;
        }
    }

    // The directory child is gone from its parent, open on parentFd; the
    // parent goes too when that was its last. False after a failure.
    bool gone(Dir* child, UniqueFd parentFd) {
        Dir* parent = child->parent;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            forget(child);
            if (--parent->children > 0)
                return true;
        }
        return removeUp(parent, std::move(parentFd));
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
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                forget(dir);
                if (--parent->children > 0)
                    return true;
            }
            dir = parent;
            fd = std::move(up);
        }
        return true;
    }

    // Under m_mutex.
    void forget(Dir* d) {
        m_live.erase(d);
        delete d;
    }

    // The removal stops at the first failure, met in dir.
    void end(std::error_code error, const Dir* dir, const std::string& name) {
        const std::string rel = relOf(dir);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failure) {
            m_failure = error;
            m_failedAt = rel;
            if (!name.empty())
                m_failedAt.append(rel.empty() ? "" : "/").append(name);
        }
        m_stop = true;
        --m_busy;
        m_changed.notify_all();
    }

    // Under m_mutex.
    void addHelper() {
        if (m_stop || !m_budget || !m_budget->take())
            return;
        try {
            m_helperFreed.emplace_back(0);
            std::int64_t& freed = m_helperFreed.back();
            ++m_busy; // until it has looked for work
            m_helpers.emplace_back([this, &freed] {
                ThreadBudget::yieldToOthers();
                work(nullptr, UniqueFd(), freed, true);
                m_budget->giveBack();
            });
        } catch (const std::system_error&) {
            --m_busy;
            m_helperFreed.pop_back();
            m_budget->giveBack();
        }
    }

    const int m_topFd;
    const std::uint64_t m_device;
    ThreadBudget* const m_budget;
    const WaitPolicy m_growth;
    const RemovalCheck* const m_check;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Dir*> m_pending;
    std::unordered_set<Dir*> m_live;
    int m_busy = 0; // threads with a directory, or about to look for one
    bool m_stop = false;
    std::error_code m_failure;
    std::string m_failedAt;
    std::list<std::thread> m_helpers;
    std::list<std::int64_t> m_helperFreed;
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
        std::string records;
        GitFolderSigns signs;
        if (const std::error_code unread =
                forEachEntry(dir.get(), [&](std::string_view n, EntryKind k) {
                    if (isVersionControlRecord(n))
                        records = n;
                    signs.note(n, k == EntryKind::Directory, k == EntryKind::Symlink);
                    return records.empty();
                }))
            return unread;
        if (!records.empty() || signs.isGitFolder()) {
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
    FolderRemoval removal(dir.get(), expected->device, m_budget, m_growth, m_check);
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
