// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Deleting listed files inside the directory a list was built in.

#include "filesystem.h"
#include "threadbudget.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

struct stat;

namespace Varnolt {

// Deletes listed files below a root, exactly one directory entry each: never
// version control's records (vcsrecords.h), whatever the path; never
// a directory, never through a symbolic link below the root (a directory on
// the way that was swapped for a link fails with ELOOP or ENOTDIR), and a
// link as the last component is removed itself, never its target. Every
// file's directory is reached from the root anew, so a directory moved out
// of the tree between two files is never acted in. A file without the
// owner's write permission counts as marked read-only and is refused
// (Errc::MarkedReadOnly). Directories on the way are opened without read
// permission, so a directory the user can write and search but not read
// works.
class Trash;

// The rules a list was built by, asked again on the live entry just before
// it goes, through the descriptor it is about to be removed with. An error
// (Errc::ChangedSinceListed, Errc::NewerNow, Errc::NoLongerListed) keeps
// the entry where it is.
class RemovalCheck {
public:
    virtual ~RemovalCheck() = default;
    // A listed entry: name, the last part of rel (its path below the root:
    // "a/b.bak", or "a/node_modules" for a folder listed whole), in the
    // directory open on dirFd, with st its status read there without
    // following a link.
    virtual std::error_code entry(int dirFd, std::string_view rel, bool folder,
                                  const struct stat& st) const = 0;
    // A file, link or directory inside a folder listed whole, as it stands
    // when the removal reaches it: an error keeps it and whatever of the
    // folder is not removed yet.
    virtual std::error_code inside(const struct stat& st) const = 0;
};

class FileDeleter {
public:
    // root, and toTrash where given, must outlive the deleter. With toTrash,
    // files are moved to the trash instead of being deleted, with the same
    // guarantees.
    explicit FileDeleter(const RootDir& root, Trash* toTrash = nullptr);

    // Deletes the file at path; freed receives its size. A path that is not
    // below the root is refused (Errc::OutsideFolder).
    //
    // A path ending in "/" is a directory listed whole, which must still be
    // the directory expected (the search's identity of it; a directory
    // swapped for a link or for another directory fails with
    // Errc::FolderReplaced): it is removed bottom up from its descriptor
    // (or moved to the trash whole). Nothing inside is reached through a
    // link or in another file system; a file marked read-only inside, or
    // any failure, stops that directory and leaves the rest of it in place,
    // and failedAt receives the path that failed.
    std::error_code remove(const std::string& path, std::int64_t* freed = nullptr,
                           const DirIdentity* expected = nullptr, std::string* failedAt = nullptr);
    // Threads a directory's removal may add while it waits on the disk
    // (none without a budget); budget must outlive the deleter.
    // Removing waits on the file system's journal more than on reads.
    static constexpr WaitPolicy kRemovalGrowth{WaitPolicy::Sign::Waits};
    void setThreadBudget(ThreadBudget* budget, WaitPolicy growth = kRemovalGrowth) {
        m_budget = budget;
        m_growth = growth;
    }
    // The rules every entry is checked by just before it goes (none: only
    // the deleter's own); check must outlive the deleter.
    void setCheck(const RemovalCheck* check) { m_check = check; }
    // The run's Cancel: a directory being removed stops between two of its
    // folders, what is left of it stays, and its removal fails with
    // std::errc::operation_canceled. cancel must outlive the deleter.
    void setCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    // Whether a regular, non-hidden file named name in any letter case (a
    // link counts when it leads to a regular file) stands beside path.
    bool hasCompanion(const std::string& path, std::string_view name);

private:
    std::error_code removeDirectory(const std::string& path, const DirIdentity* expected,
                                    std::int64_t* freed, std::string* failedAt);
    // The directory that holds path, and the entry's name in it.
    int openParent(const std::string& path, std::string& name, std::error_code& error);

    const RootDir& m_root;
    Trash* m_trash;
    const RemovalCheck* m_check = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    ThreadBudget* m_budget = nullptr;
    WaitPolicy m_growth = kRemovalGrowth;
    DirCursor m_cursor;
    // The root lies in version control's records (such as .git): nothing
    // below it is ever deleted.
    bool m_rootInRecords;
    // The folder of the file deleted last, and whether it is a Git
    // repository's own folder.
    std::string m_lastFolder = std::string(1, '\0'); // none yet
    bool m_lastFolderIsGit = false;
    // The companions of the directory read last: runs over sorted lists
    // read each directory once.
    std::string m_companionDir;
    std::unordered_set<std::u32string> m_companions; // folded
    bool m_companionsRead = false;
};

// Why a file could not be deleted, in plain words: "It no longer exists.",
// "Its folder is write-protected.", ...; the system's own text for anything
// else. The read-only refusal has its own text where it is shown.
std::string deleteFailureReason(std::error_code error);

} // namespace Varnolt
