// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tree walk of Build List: every directory below a start directory
// read once, from its descriptor, with every name matched against all the
// masks of a file type in the same pass. Directories are opened below the
// start directory without following any link (a directory swapped for a
// link is never entered), hidden ones are never entered, and names are
// raw bytes. A directory that a mask lists for what is inside it is read
// as any other, and listed whole once its names show it qualifies (one
// named by its CMakeCache.txt once CMake's own files show a build folder
// made apart from its sources); a hidden one is read for that alone. Directories are shared out
// between up to one thread per core through a work queue; what is found and counted does not depend
// on how many threads there are.

#include "filesystem.h"
#include "git/vcsrecords.h"
#include "search/cmakebuildfolder.h"
#include "search/filemask.h"
#include "threadbudget.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace Varnolt {

// Whether an entry can be listed as a file: a file or a link (a link is a
// file here, whatever it points to), never version control's own records
// (a linked work tree's ".git" file). Directories are entered or listed
// whole by directory masks; devices, pipes and sockets are never listed.
// Hidden names are the masks' affair.
inline bool isListable(std::string_view name, EntryKind kind) {
    return !name.empty() && (kind == EntryKind::File || kind == EntryKind::Symlink) &&
           !isVersionControlRecord(name);
}

// What the walk tells of a match: a file's size and modification time (of
// the entry itself, never of what a link points to); a directory's size
// and number of files all together, the time of the newest of them (its
// own when it holds none), and its identity.
struct FileFacts {
    std::int64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
    bool directory = false;
    std::int64_t files = 0;
    DirIdentity identity;
    // The place, in the list the masks were made from, of the first mask
    // that matched (-1: the judge listed it by itself).
    int mask = -1;
    // The project it lies in: the nearest folder at or above the one it
    // is in that holds a project's own file (search/projectfinder.h), relative to
    // the start directory ("" for it); nullptr when there is none up to
    // the start directory. Valid during the call that reports it.
    const std::string* project = nullptr;
    // A directory with version control's records (".git", ...) somewhere
    // inside: never listed whole, and not summed up further.
    bool holdsRepository = false;
};

// Where the walk reports. Calls come from the walk's threads, several at a
// time; lane (0 to threads - 1) tells which thread calls, one call at a
// time per lane. Dir is relative to the start directory ("" for itself,
// no leading or trailing "/").
// What keeps an entry the walk leaves out: the system whose records keep
// it, and what it tracks inside a directory (a whole path; "" for a file
// kept itself, or where that cannot be told).
struct KeptBy {
    std::string path;
    VersionSystem system = VersionSystem::Git;
};

class WalkSink {
public:
    virtual ~WalkSink() = default;
    // A directory is about to be searched (counted even when it then
    // cannot be read).
    virtual void entered(int lane, std::string_view dir) = 0;
    // A file (or a link: a link is a file here, whatever it points to)
    // whose name matches, or a directory that a directory mask names (never
    // entered further).
    virtual void found(int lane, std::string_view dir, std::string_view name,
                       const FileFacts& facts) = 0;
    // A directory that could not be opened or read, with why. A directory
    // that vanished during the walk is not reported.
    virtual void unreadable(int lane, std::string_view dir, std::error_code error) = 0;
    // Between two steps of the walk: after each directory and each file.
    virtual void step() {}
    // A match (name in dir; a directory when directory is set) left out
    // because version control keeps it: the judge's verdict, or a directory
    // with a repository inside. keptBy.path is what is kept: a whole path
    // inside it, or empty for a file kept itself and a directory holding a
    // repository.
    virtual void spared(int lane, std::string_view dir, std::string_view name, bool directory,
                        const KeptBy& keptBy) {
        (void)lane, (void)dir, (void)name, (void)directory, (void)keptBy;
    }
    // Whether the sink lists by age (and so asks listedAtAge of each match
    // spared): a spared match is reported only when it would otherwise
    // have been listed. Its time is read only then.
    virtual bool listsByAge() const { return false; }
    // Whether a match last changed at modified (a folder: its newest file)
    // is old enough to be listed.
    virtual bool listedAtAge(std::int64_t modified) const {
        (void)modified;
        return true;
    }
    // A match left out because the judge cannot tell whether version
    // control keeps it (a repository that cannot be read).
    virtual void undecided(int lane) { (void)lane; }
    // A folder (name in dir) that a mask would list whole for the
    // CMakeCache.txt it holds, left out because CMake's own files do not
    // show it to be a build folder made apart from its sources: why.
    virtual void notBuildFolder(int lane, std::string_view dir, std::string_view name,
                                const CMakeBuildFolder::Verdict& why) {
        (void)lane, (void)dir, (void)name, (void)why;
    }
    // A folder searched held names entries (files, links, folders and
    // anything else, version control's records aside): what the walk met,
    // for how much of it a list takes.
    virtual void met(int lane, std::int64_t names) { (void)lane, (void)names; }
};

// What a directory's place in version control makes of its entries: the
// walk asks a judge, where one is given, about every entry it would list
// and, for a judge that lists by itself (what Git ignores), about every
// entry. Calls come from the walk's threads, several at a time.
class WalkJudge {
public:
    // What the judge knows of one directory, handed down to those below it.
    class Place {
    public:
        virtual ~Place() = default;
    };
    // Undecided: a match left out because what is kept is not known.
    enum class FileVerdict { Listed, NotListed, Spared, Undecided };
    enum class DirVerdict {
        AsUsual,   // entered unless hidden, or listed whole by a directory mask
        Enter,     // entered, hidden or not
        ListWhole, // listed whole
        Spared,    // a match that is left out (it holds what is kept)
        Undecided, // a match that is left out (what it holds is not known)
        Skip,      // neither entered nor listed
    };

    virtual ~WalkJudge() = default;
    // Whether the judge decides what is listed, without the masks.
    virtual bool listsByItself() const = 0;
    // dir (relative to the start directory, "" for it) is about to be read
    // from fd; parent is the place of the directory above it (nullptr for
    // the start directory); hasRecords tells whether it holds version
    // control's records (isVersionControlRecord).
    virtual std::shared_ptr<const Place> enter(const Place* parent, std::string_view dir, int fd,
                                               bool hasRecords) = 0;
    // A file (or link) of the directory at here; matched: the masks match it.
    virtual FileVerdict file(const Place& here, std::string_view name, bool matched) = 0;
    // A directory in the directory at here (open on fd); matched: a
    // directory mask names it.
    virtual DirVerdict directory(const Place& here, int fd, std::string_view name,
                                 bool matched) = 0;
    // A directory about to be listed whole holds a repository (version
    // control's records at any depth): what is then made of it (never
    // ListWhole). Without a judge it is spared.
    virtual DirVerdict holdsRepository(const Place& here, std::string_view name) = 0;
    // What keeps the entry name (in the directory dir at here, open on fd;
    // a directory when directory is set) that the judge spared: whose
    // records keep it and, for a directory, a whole path of something
    // inside it that is kept (empty when that cannot be told).
    virtual KeptBy keptIn(const Place& here, int fd, std::string_view dir, std::string_view name,
                          bool directory) {
        (void)here, (void)fd, (void)dir, (void)name, (void)directory;
        return {};
    }
};

class TreeWalker {
public:
    struct Options {
        bool includeSubdirs = true;
        // The threads a walk starts with; 0: one per core, and more, up to
        // kMaxThreads (within the descriptors the process may open), while
        // reads wait on the disk.
        int threads = 0;
        // With threads set: how many it may grow to (never fewer than
        // threads).
        int mostThreads = 0;
        // When a thread's reads wait (threadbudget.h), it adds a thread,
        // as the budget allows, while there is more to read.
        WaitPolicy growth;
        // Whether found files' facts are read (one more system call each);
        // without, they are reported as zero.
        bool readFacts = true;
        // Directory names never entered (nor listed whole).
        const MaskSet* exclude = nullptr;
        // What version control keeps or ignores, where that matters.
        WalkJudge* judge = nullptr;
    };
    static constexpr int kMaxThreads = ThreadBudget::kMostThreads;

    // root and masks must outlive the walker.
    TreeWalker(const RootDir& root, const MaskSet& masks, Options options);

    // How many threads a walk with options may use (the lanes of the
    // sink); it starts with fewer where it adds threads as reads wait.
    static int threadsFor(const Options& options);
    int threads() const { return m_threads; }
    // The most threads the last run had at once: lanes and the helpers
    // summing a folder beside them.
    int peakThreads() const { return m_peakThreads; }

    // Walks the tree. cancel stops it after the current directory or file.
    // The walk fails, with what is found so far reported, when the system
    // runs out of descriptors or memory (EMFILE, ENFILE, ENOMEM).
    std::error_code run(WalkSink& sink, const std::atomic<bool>& cancel);

private:
    const RootDir& m_root;
    const MaskSet& m_masks;
    Options m_options;
    int m_threads;
    int m_startThreads;
    int m_peakThreads = 0;
};

} // namespace Varnolt
