// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/treewalker.h"

#include "errors.h"
#include "logging.h"
#include "search/projectfinder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace Varnolt {

namespace {

// Whether error is the system's code. Compared by value, without asking
// the category: this runs when the process may be out of descriptors.
bool isErrno(std::error_code error, int code) {
    return error.value() == code && &error.category() == &std::generic_category();
}

// Errors after which the rest of the walk cannot be trusted to see what is
// there: the walk fails rather than report a tree it could not read.
bool isFatal(std::error_code error) {
    return isErrno(error, EMFILE) || isErrno(error, ENFILE) || isErrno(error, ENOMEM);
}

// The directories still to be searched, shared by the walk's threads. Taken
// from the back, with a directory's subdirectories put back in reverse: on
// one thread, the walk goes depth-first in pre-order and listing order.
struct WorkQueue {
    std::mutex mutex;
    std::condition_variable changed;
    // A directory to search and what the judge knows of the one above it.
    struct Pending {
        std::string dir;
        std::shared_ptr<const WalkJudge::Place> parent;
        // A mask may list it for what it holds; a hidden one is read for
        // that alone.
        bool probe = false;
        bool hidden = false;
        // The nearest folder above it that holds a project's own file
        // (relative to the start directory); none when none below the start.
        std::shared_ptr<const std::string> project;
    };
    std::vector<Pending> pending;
    int searching = 0;
    bool stop = false;
    std::error_code failure;
};

FileFacts factsOf(int dirFd, const char* name) {
    FileFacts facts;
    struct statx sx;
    // The change time is asked for too: once it has been read, the kernel
    // stamps the file's next change with a clock finer than its tick, so a
    // change made just after the search always looks later than it.
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
              STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) == 0) {
        facts.size = static_cast<std::int64_t>(sx.stx_size);
        facts.modified = sx.stx_mtime.tv_sec;
    }
    return facts;
}

// A directory listed whole: its files and their sizes, counted without
// following links, never into another file system (which fails with
// HoldsMountPoint: such a directory is not listed), with a bounded number
// of descriptors however wide or deep it is. The lane that found it sums
// it; while its reads wait on the disk, helpers are added (as the budget
// allows) and take the subfolders it hands out, so that a single large
// folder keeps several reads in flight.
class FolderSum {
public:
    FolderSum(int topFd, std::uint64_t device, bool sizes, const std::atomic<bool>& cancel,
              ThreadBudget* budget, WaitPolicy growth)
        : m_topFd(topFd), m_device(device), m_sizes(sizes), m_cancel(cancel), m_budget(budget),
          m_growth(growth) {}
    FolderSum(const FolderSum&) = delete;
    FolderSum& operator=(const FolderSum&) = delete;

    // Sums on this thread and on the helpers it adds; adds the files, their
    // bytes and the newest time to facts.
    std::error_code run(WaitGauge& gauge, FileFacts& facts, std::int64_t& newest) {
        Totals totals;
        m_busy = 1;
        {
            // The top's subfolders are handed out at once, for whichever
            // thread is free.
            Part top(*this, gauge, totals, std::string());
            top.handOutAll();
            finish(walkSubtree(m_topFd, m_device, top, nullptr, &m_stop));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
            m_changed.notify_all();
        }
        help(gauge, totals, false);
        for (std::thread& helper : m_helpers)
            helper.join();
        for (const Totals& t : m_helperTotals)
            totals.add(t);
        facts.size += totals.size;
        facts.files += totals.files;
        newest = std::max(newest, totals.newest);
        return m_failure;
    }

private:
    struct Totals {
        std::int64_t size = 0, files = 0, newest = 0;
        void add(const Totals& other) {
            size += other.size;
            files += other.files;
            newest = std::max(newest, other.newest);
        }
    };

    // One thread's walk of one subfolder (rel, relative to the top).
    class Part final : public SubtreeVisitor {
    public:
        Part(FolderSum& sum, WaitGauge& gauge, Totals& totals, std::string rel)
            : m_sum(sum), m_gauge(gauge), m_totals(totals), m_rel(std::move(rel)) {}
        std::error_code enter(int fd, const std::string& name, std::vector<std::string>& subdirs,
                              std::string&) override {
            if (m_sum.m_cancel.load(std::memory_order_relaxed))
                return std::make_error_code(std::errc::operation_canceled);
            if (!name.empty())
                m_path.push_back(name);
            m_gauge.start();
            GitFolderSigns signs;
            bool records = false;
            const std::error_code error = forEachEntry(fd, [&](std::string_view n, EntryKind k) {
                if (isVersionControlRecord(n)) {
                    records = true;
                    return false; // it is not listed whole: nothing more to count
                }
                signs.note(n, k == EntryKind::Directory, k == EntryKind::Symlink);
                if (k == EntryKind::Directory) {
                    subdirs.emplace_back(n);
                } else {
                    if (m_sum.m_sizes) {
                        const FileFacts file = factsOf(fd, n.data());
                        m_totals.size += file.size;
                        m_totals.newest = std::max(m_totals.newest, file.modified);
                    }
                    ++m_totals.files;
                }
                return true;
            });
            if (error)
                return error;
            // A repository inside ends the summing: such a directory never
            // goes whole.
            if (records || signs.isGitFolder())
                return Errc::VersionControlRecords;
            if (m_gauge.waited() && !subdirs.empty())
                m_sum.addHelper();
            if (subdirs.empty())
                return {};
            // While a helper waits for work, the subfolders go to it rather
            // than down this walk, all but the one this walk goes on into
            // (a deep chain of folders is never handed out link by link).
            if (subdirs.size() > 1 && ((m_handOutAll && name.empty()) ||
                                       m_sum.m_waiting.load(std::memory_order_relaxed) > 0)) {
                std::string here = m_rel;
                for (const std::string& p : m_path)
                    here.append(here.empty() ? "" : "/").append(p);
                m_sum.handOut(here, subdirs.begin(), subdirs.end() - 1);
                subdirs.erase(subdirs.begin(), subdirs.end() - 1);
            }
            return {};
        }
        void handOutAll() { m_handOutAll = true; }
        std::error_code leave(int, const std::string&) override {
            m_path.pop_back();
            return {};
        }

    private:
        FolderSum& m_sum;
        WaitGauge& m_gauge;
        Totals& m_totals;
        std::string m_rel;
        std::vector<std::string> m_path; // below m_rel, down to the one entered
        bool m_handOutAll = false;
    };

    void finish(std::error_code error) {
        if (!error)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once stopped, the others end with ECANCELED: the first failure
        // tells.
        if (!m_failure)
            m_failure = error;
        m_stop = true;
        m_changed.notify_all();
    }

    using Names = std::vector<std::string>;
    void handOut(const std::string& here, Names::iterator from, Names::iterator to) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (; from != to; ++from)
            m_pending.push_back(here.empty() ? std::move(*from) : here + "/" + *from);
        m_changed.notify_all();
    }

    void addHelper() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop || !m_budget || !m_budget->take())
            return;
        try {
            m_helperTotals.emplace_back();
            Totals& totals = m_helperTotals.back();
            m_helpers.emplace_back([this, &totals] {
                ThreadBudget::yieldToOthers();
                WaitGauge gauge(m_growth);
                help(gauge, totals, true);
                m_budget->giveBack();
            });
        } catch (const std::system_error&) {
            m_helperTotals.pop_back();
            m_budget->giveBack();
        }
    }

    // Takes the subfolders handed out until there are none and nobody is
    // left to hand out more.
    // A helper (added) ends once its reads no longer wait.
    void help(WaitGauge& gauge, Totals& totals, bool added) {
        // Each handed-out folder is reached from the top again, no link
        // followed on the way; nothing stays open between them.
        DirCursor cursor(m_topFd, O_RDONLY, DirCursor::ResolveEachTime);
        for (;;) {
            std::string rel;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_waiting;
                m_changed.wait(lock, [&] { return m_stop || !m_pending.empty() || m_busy == 0; });
                --m_waiting;
                if (m_stop || m_pending.empty())
                    return;
                rel = std::move(m_pending.back());
                m_pending.pop_back();
                ++m_busy;
            }
            std::error_code error;
            const int fd = cursor.open(rel, error);
            if (fd >= 0) {
                if (isMountPoint(fd, m_device)) {
                    error = Errc::HoldsMountPoint;
                } else {
                    Part part(*this, gauge, totals, rel);
                    error = walkSubtree(fd, m_device, part, nullptr, &m_stop);
                }
            } else if (isErrno(error, ENOENT)) {
                error.clear(); // gone meanwhile
            }
            finish(error);
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
            m_changed.notify_all();
            if (added && gauge.ranFreely())
                return;
        }
    }

    const int m_topFd;
    const std::uint64_t m_device;
    const bool m_sizes;
    const std::atomic<bool>& m_cancel;
    ThreadBudget* const m_budget;
    const WaitPolicy m_growth;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_waiting{0}; // threads waiting for a folder handed out
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_pending;
    int m_busy = 0;
    std::error_code m_failure;
    std::list<std::thread> m_helpers;
    std::list<Totals> m_helperTotals;
};

std::error_code summarize(int parentFd, const char* name, bool sizes,
                          const std::atomic<bool>& cancel, ThreadBudget* budget, WaitGauge& gauge,
                          FileFacts& facts) {
    facts = FileFacts();
    facts.directory = true;
    UniqueFd top(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!top.isValid())
        return std::error_code(errno, std::generic_category());
    facts.identity = DirIdentity::of(top.get());
    if (isMountPoint(top.get(), DirIdentity::of(parentFd).device))
        return Errc::HoldsMountPoint;
    facts.modified = factsOf(parentFd, name).modified;
    std::int64_t newest = 0;
    FolderSum sum(top.get(), facts.identity.device, sizes, cancel, budget, gauge.policy());
    const std::error_code error = sum.run(gauge, facts, newest);
    if (newest > 0)
        facts.modified = newest;
    if (error == Errc::VersionControlRecords) {
        facts.holdsRepository = true;
        return {};
    }
    return error;
}

std::string_view baseName(std::string_view dir) {
    const size_t slash = dir.rfind('/');
    return slash == std::string_view::npos ? dir : dir.substr(slash + 1);
}

std::string_view parentOf(std::string_view dir) {
    const size_t slash = dir.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : dir.substr(0, slash);
}

} // namespace

int TreeWalker::threadsFor(const Options& options) {
    if (!options.includeSubdirs)
        return 1;
    const int asked = std::clamp(options.threads, 0, kMaxThreads);
    const int most = options.mostThreads > 0 ? std::clamp(options.mostThreads, asked, kMaxThreads)
                     : asked > 0             ? asked
                                             : kMaxThreads;
    // Each thread may hold a cursor's directories and a folder being
    // summed open at once; the threads asked for are there in any case.
    return std::max(asked, ThreadBudget::fitting(most, long(DirCursor::kMaxOpen + kSubtreeOpen)));
}

namespace {
// The threads a walk starts with: one per core, or as many as asked for.
int startThreads(const TreeWalker::Options& options) {
    if (!options.includeSubdirs)
        return 1;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(options.threads > 0 ? options.threads : cores, 1, TreeWalker::kMaxThreads);
}
} // namespace

TreeWalker::TreeWalker(const RootDir& root, const MaskSet& masks, Options options)
    : m_root(root), m_masks(masks), m_options(options), m_threads(threadsFor(options)),
      m_startThreads(std::min(startThreads(options), m_threads)) {}

std::error_code TreeWalker::run(WalkSink& sink, const std::atomic<bool>& cancel) {
    WorkQueue queue;
    queue.pending.emplace_back();
    WalkJudge* const judge = m_options.judge;
    const bool byJudge = judge && judge->listsByItself();
    // Every thread of the walk, lanes and helpers alike, is taken from the
    // budget; lanes beyond the first ones are added while reads wait on
    // the disk.
    ThreadBudget budget(m_threads);
    budget.take(); // this thread's lane
    std::function<void()> grow;
    std::function<bool(int)> retire;
    const auto work = [&](int lane) {
        // Each thread reaches its directories from the start directory on
        // its own, never through a link.
        DirCursor cursor(m_root.fd(), O_RDONLY, DirCursor::KeepOpen);
        WaitGauge gauge(m_options.growth);
        std::vector<std::string> candidates, siblings, files, contents, probes;
        // The folders to search next, each with whether it is a probe, and
        // whether it is read for that alone.
        std::vector<WorkQueue::Pending> subdirs;
        const bool needsSiblings = m_masks.needsSiblings();
        const bool markers = !byJudge && m_masks.hasMarkerMasks();
        WorkQueue::Pending item;
        // A directory a mask lists whole (name in parentDir, open on
        // parentFd, whose place the judge knows as parentPlace): summed up
        // and reported. Returns whether it holds a repository that the
        // judge has entered instead.
        const auto listWhole = [&](int parentFd, const std::string& rel, std::string_view name,
                                   const WalkJudge::Place* parentPlace, int mask,
                                   const std::string* project, std::error_code& error,
                                   bool& cancelled) {
            FileFacts facts;
            const std::string nameText(name);
            const std::error_code failed = summarize(
                parentFd, nameText.c_str(), m_options.readFacts, cancel, &budget, gauge, facts);
            facts.mask = mask;
            facts.project = project;
            bool enter = false;
            if (isFatal(failed))
                error = failed;
            else if (failed && !isErrno(failed, ENOENT) && !isErrno(failed, ECANCELED))
                sink.unreadable(lane, rel, failed);
            else if (!failed && !facts.holdsRepository)
                sink.found(lane, parentOf(rel), name, facts);
            else if (!failed) {
                // What a repository inside keeps is for the judge: such a
                // directory never goes whole.
                const WalkJudge::DirVerdict v = judge && parentPlace
                                                    ? judge->holdsRepository(*parentPlace, name)
                                                    : WalkJudge::DirVerdict::Spared;
                if (v == WalkJudge::DirVerdict::Enter)
                    enter = true;
                else if (v == WalkJudge::DirVerdict::Undecided)
                    sink.undecided(lane);
                else
                    sink.spared(lane, parentOf(rel), name, true, std::string_view());
            }
            sink.step();
            cancelled = cancel.load(std::memory_order_relaxed);
            return enter;
        };
        // The mask that lists the folder name (in parentDir, open on fd)
        // for what it holds, its files read into contents (-1: none). One
        // a mask names by its CMakeCache.txt that is not a build folder
        // made apart from its sources is reported with why.
        const auto markerMatch = [&](int fd, std::string_view parentDir, std::string_view name) {
            std::optional<CMakeBuildFolder::Verdict> cmake;
            const int mask = m_masks.markerMatch(
                name,
                [&](const Glob& g) {
                    return std::any_of(contents.begin(), contents.end(),
                                       [&](const std::string& c) { return g.matches(c); });
                },
                [&] {
                    if (!cmake)
                        cmake = CMakeBuildFolder::check(fd);
                    return cmake->isBuildFolder();
                });
            if (mask < 0 && cmake && !cmake->isBuildFolder())
                sink.notBuildFolder(lane, parentDir, name, *cmake);
            return mask;
        };
        // What the judge makes of a directory a mask names: whole tells
        // whether it is listed whole, enter whether it is entered.
        const auto judged = [&](const WalkJudge::Place* here, std::string_view hereDir, int fd,
                                std::string_view name, bool& whole, bool& enter) {
            if (!judge)
                return;
            if (!here) {
                // Nothing is known of the place: a match is left out.
                if (whole)
                    sink.undecided(lane);
                whole = enter = false;
                return;
            }
            switch (judge->directory(*here, fd, name, whole)) {
            case WalkJudge::DirVerdict::AsUsual:
                break;
            case WalkJudge::DirVerdict::Enter:
                whole = false;
                enter = true;
                break;
            case WalkJudge::DirVerdict::ListWhole:
                whole = true;
                enter = false;
                break;
            case WalkJudge::DirVerdict::Spared:
                sink.spared(lane, hereDir, name, true, judge->keptIn(*here, fd, hereDir, name));
                whole = enter = false;
                break;
            case WalkJudge::DirVerdict::Undecided:
                sink.undecided(lane);
                [[fallthrough]];
            case WalkJudge::DirVerdict::Skip:
                whole = enter = false;
                break;
            }
        };
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(queue.mutex);
                queue.changed.wait(lock, [&] {
                    return queue.stop || !queue.pending.empty() || queue.searching == 0;
                });
                if (queue.stop || queue.pending.empty())
                    return; // stopped, or nothing left and nobody to find more
                item = std::move(queue.pending.back());
                queue.pending.pop_back();
                ++queue.searching;
            }
            const std::string& dir = item.dir;
            subdirs.clear();
            std::error_code error;
            bool cancelled = false;
            std::shared_ptr<const WalkJudge::Place> place;
            // The project of what this folder holds: itself, once its
            // names show a project's own file, else the one above.
            std::shared_ptr<const std::string> project = item.project;
            bool projectHere = false;
            // A hidden folder read only for what it holds is not searched.
            if (!item.hidden)
                sink.entered(lane, dir);
            gauge.start();
            int fd = cursor.open(dir, error);
            if (fd >= 0) {
                candidates.clear();
                siblings.clear();
                files.clear();
                contents.clear();
                bool hasGit = false;
                std::int64_t names = 0;
                // A file: listed as the masks, and the judge, say.
                const auto consider = [&](std::string_view name, bool matched) {
                    if (judge) {
                        const WalkJudge::FileVerdict v = judge->file(*place, name, matched);
                        if (v == WalkJudge::FileVerdict::Spared)
                            sink.spared(lane, dir, name, false, std::string_view());
                        else if (v == WalkJudge::FileVerdict::Undecided)
                            sink.undecided(lane);
                        if (v != WalkJudge::FileVerdict::Listed)
                            return true;
                    } else if (!matched) {
                        return true;
                    }
                    // Name ends in a NUL: it is the directory record's, or
                    // a std::string's.
                    FileFacts facts = m_options.readFacts ? factsOf(fd, name.data()) : FileFacts();
                    facts.mask = matched ? m_masks.fileMatch(name) : -1;
                    facts.project = project.get();
                    sink.found(lane, dir, name, facts);
                    sink.step();
                    cancelled = cancel.load(std::memory_order_relaxed);
                    return !cancelled;
                };
                GitFolderSigns signs;
                error = forEachEntry(fd, [&](std::string_view name, EntryKind kind) {
                    // A ".git" of any kind makes this the top of a work
                    // tree, or of one that cannot be read (in any letter
                    // case: a file system that ignores case finds it so).
                    hasGit = hasGit || isGitName(name);
                    projectHere = projectHere || isProjectFile(name);
                    names += !isVersionControlRecord(name);
                    signs.note(name, kind == EntryKind::Directory, kind == EntryKind::Symlink);
                    if (kind == EntryKind::Directory) {
                        candidates.emplace_back(name);
                        return true;
                    }
                    if (!isListable(name, kind))
                        return true;
                    if (needsSiblings)
                        siblings.emplace_back(name);
                    if (item.probe)
                        contents.emplace_back(name);
                    // The names to list wait until the directory is known:
                    // its place in version control, and whether it is a Git
                    // repository's own folder.
                    if (byJudge || m_masks.matches(name))
                        files.emplace_back(name);
                    return true;
                });
                if (projectHere)
                    project = std::make_shared<const std::string>(dir);
                // A read that waited on the disk: another thread keeps
                // more reads in flight.
                if (gauge.waited())
                    grow();
                bool searched = !item.hidden;
                if (item.probe && !error && !signs.isGitFolder()) {
                    // A folder listed for what it holds goes whole; the
                    // rest of it is then not searched here.
                    const std::string_view name = baseName(dir);
                    const int mask = markerMatch(fd, parentOf(dir), name);
                    if (mask >= 0) {
                        const std::string parentDir(parentOf(dir));
                        const int parentFd = cursor.open(parentDir, error);
                        bool whole = true, enter = false;
                        if (parentFd >= 0)
                            judged(item.parent.get(), parentDir, parentFd, name, whole, enter);
                        if (parentFd < 0)
                            searched = false;
                        else if (whole)
                            searched = listWhole(parentFd, dir, name, item.parent.get(), mask,
                                                 item.project.get(), error, cancelled) &&
                                       !item.hidden;
                        else
                            searched = enter && !item.hidden;
                        // The folder is read again from the start for what
                        // goes on.
                        if (searched)
                            fd = cursor.open(dir, error);
                        searched = searched && fd >= 0;
                    }
                }
                if (searched && !signs.isGitFolder())
                    sink.met(lane, names);
                if (!searched || signs.isGitFolder()) {
                    // Nothing of it is listed, and nothing in it entered.
                    files.clear();
                    candidates.clear();
                } else if (judge && !isFatal(error)) {
                    place = judge->enter(item.parent.get(), dir, fd, hasGit);
                }
                if (!judge || place)
                    for (const std::string& name : files)
                        if (!consider(name, !byJudge))
                            break;
                // The directories: excluded ones and hidden ones are never
                // entered; one that a directory mask names is listed whole.
                probes.clear();
                for (const std::string& name : candidates) {
                    if (cancelled || isFatal(error))
                        break;
                    // Version control's records: never entered, never listed.
                    if (isVersionControlRecord(name))
                        continue;
                    if (m_options.exclude && m_options.exclude->matches(name))
                        continue;
                    const std::string rel = dir.empty() ? name : dir + '/' + name;
                    const int mask = byJudge || !m_masks.hasDirectoryMasks()
                                         ? -1
                                         : m_masks.directoryMatch(name, [&](const Glob& g) {
                                               return std::any_of(siblings.begin(), siblings.end(),
                                                                  [&](const std::string& s) {
                                                                      return g.matches(s);
                                                                  });
                                           });
                    bool whole = mask >= 0;
                    bool enter = !whole && name[0] != '.';
                    judged(place.get(), dir, fd, name, whole, enter);
                    if (whole) {
                        if (listWhole(fd, rel, name, place.get(), mask, project.get(), error,
                                      cancelled) &&
                            m_options.includeSubdirs)
                            subdirs.push_back({rel, nullptr, false, false, project});
                        continue;
                    }
                    // A folder a mask may list for what it holds is read to
                    // see; one that is entered anyway is looked at then.
                    const bool probe = markers && m_masks.mayHoldMarker(name);
                    if (!m_options.includeSubdirs) {
                        if (probe)
                            probes.push_back(rel);
                    } else if (enter || probe) {
                        subdirs.push_back({rel, nullptr, probe, !enter, project});
                    }
                }
                // Without subfolders, a folder listed for what it holds is
                // still found here, one level down.
                if (!m_options.includeSubdirs)
                    for (const std::string& rel : probes) {
                        if (cancelled || isFatal(error))
                            break;
                        std::error_code probeError;
                        const int childFd = cursor.open(rel, probeError);
                        contents.clear();
                        if (childFd < 0 ||
                            forEachEntry(childFd, [&](std::string_view n, EntryKind k) {
                                if (isListable(n, k))
                                    contents.emplace_back(n);
                                return true;
                            }))
                            continue;
                        const std::string_view name = baseName(rel);
                        const int mask = markerMatch(childFd, dir, name);
                        if (mask < 0)
                            continue;
                        const int parentFd = cursor.open(dir, error);
                        if (parentFd < 0)
                            break;
                        bool whole = true, enter = false;
                        judged(place.get(), dir, parentFd, name, whole, enter);
                        if (whole)
                            listWhole(parentFd, rel, name, place.get(), mask, project.get(), error,
                                      cancelled);
                    }
            }
            // A directory that vanished meanwhile had nothing to list; running
            // out of descriptors fails the whole walk instead.
            if (error && !isErrno(error, ENOENT) && !isFatal(error))
                sink.unreadable(lane, dir, error);
            sink.step();
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                --queue.searching;
                for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it) {
                    it->parent = place;
                    queue.pending.push_back(std::move(*it));
                }
                if (isFatal(error) && !queue.failure)
                    queue.failure = error;
                if (cancelled || cancel.load() || queue.failure)
                    queue.stop = true;
                queue.changed.notify_all();
            }
            // A lane added while reads waited ends once they no longer do.
            if (lane >= m_startThreads && gauge.ranFreely() && retire(lane))
                return;
        }
    };
    // A lane that fails (out of memory, a sink that throws) stops the
    // others; the walk ends once every lane has, and its failure goes on to
    // the caller from there.
    std::exception_ptr thrown;
    const auto lane = [&](int laneIndex) {
        if (laneIndex >= m_startThreads)
            ThreadBudget::yieldToOthers();
        try {
            work(laneIndex);
        } catch (...) {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (!thrown)
                thrown = std::current_exception();
            queue.stop = true;
            queue.changed.notify_all();
        }
    };
    std::mutex lanesMutex;
    std::list<std::thread> helpers;
    int lanes = 1;         // lane numbers handed out
    std::vector<int> idle; // those of lanes that have ended, for new ones
    bool closed = false;
    const auto add = [&] {
        // Under lanesMutex.
        if (!budget.take())
            return false;
        try {
            if (idle.empty()) {
                helpers.emplace_back(lane, lanes);
                ++lanes;
            } else {
                helpers.emplace_back(lane, idle.back());
                idle.pop_back();
            }
            qCDebug(lcWalk) << "a thread added:" << helpers.size() + 1 << "now";
            return true;
        } catch (const std::system_error&) {
            // No more threads: the ones there share the work.
            budget.giveBack();
            closed = true;
            return false;
        }
    };
    grow = [&] {
        std::lock_guard<std::mutex> lock(lanesMutex);
        if (closed || (lanes >= m_threads && idle.empty()))
            return;
        {
            // Only while there is more to read than threads to read it.
            std::lock_guard<std::mutex> queued(queue.mutex);
            if (queue.pending.empty())
                return;
        }
        add();
    };
    retire = [&](int ending) {
        std::lock_guard<std::mutex> lock(lanesMutex);
        if (closed)
            return false;
        idle.push_back(ending);
        budget.giveBack();
        return true;
    };
    {
        std::lock_guard<std::mutex> lock(lanesMutex);
        while (!closed && lanes < m_startThreads && add()) {
        }
    }
    lane(0);
    // Once the first lane is through, the walk is: no thread is added, and
    // those there end.
    for (;;) {
        std::thread next;
        {
            std::lock_guard<std::mutex> lock(lanesMutex);
            closed = true;
            if (helpers.empty())
                break;
            next = std::move(helpers.front());
            helpers.pop_front();
        }
        next.join();
    }
    m_peakThreads = budget.peak();
    if (thrown)
        std::rethrow_exception(thrown);
    return queue.failure;
}

} // namespace Varnolt
