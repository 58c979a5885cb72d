// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/treewalker.h"

#include "errors.h"
#include "logging.h"
#include "search/projectfinder.h"
#include "workpool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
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

// A directory to search and what the judge knows of the one above it.
// The walk's threads take them from the back, with a directory's
// subdirectories put back in reverse: on one thread, the walk goes
// depth-first in pre-order and listing order.
struct PendingDir {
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
        : m_topFd(topFd), m_device(device), m_sizes(sizes), m_cancel(cancel),
          m_pool(poolOptions(budget, growth, cancel)) {}
    FolderSum(const FolderSum&) = delete;
    FolderSum& operator=(const FolderSum&) = delete;

    // Sums on this thread (whose gauge is gauge) and on the helpers it
    // adds; adds the files, their bytes and the newest time to facts.
    std::error_code run(WaitGauge& gauge, FileFacts& facts, std::int64_t& newest) {
        m_pool.run([this](WorkLane& lane) { sumOnLane(lane); }, &gauge);
        facts.size += m_totals.size;
        facts.files += m_totals.files;
        newest = std::max(newest, m_totals.newest);
        return m_pool.failure();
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

    static WorkPoolBase::Options poolOptions(ThreadBudget* budget, WaitPolicy growth,
                                             const std::atomic<bool>& cancel) {
        WorkPoolBase::Options options;
        // Without a budget of the walk's, nothing is added.
        options.budget = budget;
        options.grows = budget != nullptr;
        options.mostThreads = budget ? ThreadBudget::kMostThreads : 1;
        options.growth = growth;
        options.cancel = &cancel;
        options.log = &lcWalk();
        return options;
    }

    // One thread's walk of one subfolder (rel, relative to the top).
    class Part final : public SubtreeVisitor {
    public:
        Part(FolderSum& sum, WorkLane& lane, Totals& totals, std::string rel)
            : m_sum(sum), m_lane(lane), m_totals(totals), m_rel(std::move(rel)) {}
        std::error_code enter(int fd, const std::string& name, std::vector<std::string>& subdirs,
                              std::string&) override {
            if (m_sum.m_cancel.load(std::memory_order_relaxed))
                return std::make_error_code(std::errc::operation_canceled);
            if (!name.empty())
                m_path.push_back(name);
            m_lane.startPiece();
            RepositorySigns repository;
            const std::error_code error = forEachEntry(fd, [&](std::string_view n, EntryKind k) {
                // Once a repository shows, nothing more is counted.
                if (!repository.note(n, k == EntryKind::Directory, k == EntryKind::Symlink))
                    return false;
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
            if (repository.holdsRepository())
                return Errc::VersionControlRecords;
            m_lane.endPiece(!subdirs.empty());
            if (subdirs.empty())
                return {};
            // While a helper waits for work, the subfolders go to it rather
            // than down this walk, all but the one this walk goes on into
            // (a deep chain of folders is never handed out link by link).
            if (subdirs.size() > 1 && ((m_handOutAll && name.empty()) || m_sum.m_pool.hasIdle())) {
                std::string here = m_rel;
                for (const std::string& p : m_path)
                    here.append(here.empty() ? "" : "/").append(p);
                m_sum.m_pool.handOut(subdirs.begin(), subdirs.end() - 1, [&here](std::string& sub) {
                    return here.empty() ? std::move(sub) : here + "/" + sub;
                });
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
        WorkLane& m_lane;
        Totals& m_totals;
        std::string m_rel;
        std::vector<std::string> m_path; // below m_rel, down to the one entered
        bool m_handOutAll = false;
    };

    // The top on the caller's lane (its subfolders handed out at once, for
    // whichever thread is free), then the subfolders handed out until there
    // are none and nobody is left to hand out more.
    void sumOnLane(WorkLane& lane) {
        Totals totals;
        // Counted into the whole even when the lane fails part way.
        struct Add {
            FolderSum& sum;
            const Totals& totals;
            ~Add() {
                sum.m_pool.underLock([this] { sum.m_totals.add(totals); });
            }
        } add{*this, totals};
        if (lane.isCaller()) {
            Part top(*this, lane, totals, std::string());
            top.handOutAll();
            m_pool.fail(walkSubtree(m_topFd, m_device, top, nullptr, &m_pool.stopFlag()));
        }
        // Each handed-out folder is reached from the top again, no link
        // followed on the way; nothing stays open between them.
        DirCursor cursor(m_topFd, O_RDONLY, DirCursor::ResolveEachTime);
        std::string rel;
        while (m_pool.take(lane, rel)) {
            std::error_code error;
            const int fd = cursor.open(rel, error);
            if (fd >= 0) {
                if (isMountPoint(fd, m_device)) {
                    error = Errc::HoldsMountPoint;
                } else {
                    Part part(*this, lane, totals, rel);
                    error = walkSubtree(fd, m_device, part, nullptr, &m_pool.stopFlag());
                }
            } else if (isErrno(error, ENOENT)) {
                error.clear(); // gone meanwhile
            }
            m_pool.fail(error);
        }
    }

    const int m_topFd;
    const std::uint64_t m_device;
    const bool m_sizes;
    const std::atomic<bool>& m_cancel;
    Totals m_totals; // under the pool's lock
    WorkPool<std::string> m_pool;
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
    WalkJudge* const judge = m_options.judge;
    const bool byJudge = judge && judge->listsByItself();
    // Every thread of the walk, lanes and helpers alike, is taken from the
    // budget; lanes beyond the first ones are added while reads wait on
    // the disk.
    ThreadBudget budget(m_threads);
    budget.take(); // this thread's lane
    WorkPoolBase::Options poolOptions;
    poolOptions.startThreads = m_startThreads;
    poolOptions.mostThreads = m_threads;
    poolOptions.budget = &budget;
    poolOptions.grows = true;
    poolOptions.growth = m_options.growth;
    poolOptions.cancel = &cancel;
    poolOptions.log = &lcWalk();
    WorkPool<PendingDir> pool(poolOptions);
    pool.handOut(PendingDir());
    const auto work = [&](WorkLane& workLane) {
        const int lane = workLane.index();
        // Each thread reaches its directories from the start directory on
        // its own, never through a link.
        DirCursor cursor(m_root.fd(), O_RDONLY, DirCursor::KeepOpen);
        WaitGauge& gauge = workLane.gauge();
        std::vector<std::string> candidates, siblings, files, contents, probes;
        // The folders to search next, each with whether it is a probe, and
        // whether it is read for that alone.
        std::vector<PendingDir> subdirs;
        const bool needsSiblings = m_masks.needsSiblings();
        const bool markers = !byJudge && m_masks.hasMarkerMasks();
        PendingDir item;
        // Whether a match spared (name in the folder open on parentFd) is
        // one the age would have listed: one whose time cannot be read is.
        const auto sparedAtAge = [&](int parentFd, std::string_view name, bool directory,
                                     const FileFacts* known) {
            if (!sink.listsByAge())
                return true;
            if (known)
                return sink.listedAtAge(known->modified);
            const std::string nameText(name);
            FileFacts facts;
            if (!directory)
                facts = factsOf(parentFd, nameText.c_str());
            else if (summarize(parentFd, nameText.c_str(), false, cancel, &budget, gauge, facts))
                return true;
            return facts.modified == 0 || sink.listedAtAge(facts.modified);
        };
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
                else if (sparedAtAge(parentFd, name, true, &facts))
                    sink.spared(lane, parentOf(rel), name, true, KeptBy{});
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
                if (sparedAtAge(fd, name, true, nullptr))
                    sink.spared(lane, hereDir, name, true,
                                judge->keptIn(*here, fd, hereDir, name, true));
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
        // A folder a mask may list for what it holds (rel, open on fd, its
        // files read into contents): listed whole when a mask does, as the
        // judge of the folder above it (parentPlace, its project
        // parentProject) allows. Whether a mask lists it, whether the
        // folder above could be opened, and whether it is to be entered
        // (the judge's verdict, or a repository inside that the judge
        // enters).
        struct MarkerProbe {
            bool marked = false;
            bool parentOpen = true;
            bool enter = false;
        };
        const auto probeMarker =
            [&](int fd, const std::string& rel, const WalkJudge::Place* parentPlace,
                const std::string* parentProject, std::error_code& error, bool& cancelled) {
                MarkerProbe probe;
                const std::string_view name = baseName(rel);
                const std::string parentDir(parentOf(rel));
                const int mask = markerMatch(fd, parentDir, name);
                if (mask < 0)
                    return probe;
                probe.marked = true;
                const int parentFd = cursor.open(parentDir, error);
                if (parentFd < 0) {
                    probe.parentOpen = false;
                    return probe;
                }
                bool whole = true;
                judged(parentPlace, parentDir, parentFd, name, whole, probe.enter);
                if (whole)
                    probe.enter = listWhole(parentFd, rel, name, parentPlace, mask, parentProject,
                                            error, cancelled);
                return probe;
            };
        while (pool.take(workLane, item)) {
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
            workLane.startPiece();
            int fd = cursor.open(dir, error);
            if (fd >= 0) {
                candidates.clear();
                siblings.clear();
                files.clear();
                contents.clear();
                bool hasRecords = false;
                std::int64_t names = 0;
                // A file: listed as the masks, and the judge, say.
                const auto consider = [&](std::string_view name, bool matched) {
                    if (judge) {
                        const WalkJudge::FileVerdict v = judge->file(*place, name, matched);
                        if (v == WalkJudge::FileVerdict::Spared &&
                            sparedAtAge(fd, name, false, nullptr))
                            sink.spared(lane, dir, name, false,
                                        judge->keptIn(*place, fd, dir, name, false));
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
                    // Version control's records (a ".git" of any kind, a
                    // ".hg", ...) make this the top of a work tree, or of
                    // one that cannot be read.
                    const bool records = isVersionControlRecord(name);
                    hasRecords = hasRecords || records;
                    projectHere = projectHere || isProjectFile(name);
                    names += !records;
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
                workLane.endPiece();
                bool searched = !item.hidden;
                if (item.probe && !error && !signs.isGitFolder()) {
                    // A folder listed for what it holds goes whole; the
                    // rest of it is then not searched here.
                    const MarkerProbe probe = probeMarker(fd, dir, item.parent.get(),
                                                          item.project.get(), error, cancelled);
                    if (probe.marked) {
                        searched = probe.parentOpen && probe.enter && !item.hidden;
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
                    place = judge->enter(item.parent.get(), dir, fd, hasRecords);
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
                    std::string rel = dir;
                    rel.append(dir.empty() ? "" : "/").append(name);
                    const int mask =
                        byJudge || !m_masks.hasDirectoryMasks()
                            ? -1
                            : m_masks.directoryMatch(name, [&](const Glob& g, bool folder) {
                                  // A folder beside: another one than
                                  // this, a real folder, not a link.
                                  const auto& beside = folder ? candidates : siblings;
                                  return std::any_of(
                                      beside.begin(), beside.end(), [&](const std::string& s) {
                                          return (!folder || s != name) && g.matches(s);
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
                        const MarkerProbe probe =
                            probeMarker(childFd, rel, place.get(), project.get(), error, cancelled);
                        if (probe.marked && !probe.parentOpen)
                            break;
                    }
            }
            // A directory that vanished meanwhile had nothing to list; running
            // out of descriptors fails the whole walk instead.
            if (error && !isErrno(error, ENOENT) && !isFatal(error))
                sink.unreadable(lane, dir, error);
            sink.step();
            for (PendingDir& sub : subdirs)
                sub.parent = place;
            pool.handOut(subdirs.rbegin(), subdirs.rend(),
                         [](PendingDir& sub) { return std::move(sub); });
            if (isFatal(error))
                pool.fail(error);
            if (cancelled)
                pool.stop();
            // A lane added while reads waited ends once they no longer do
            // (the pool's rule, at its next take).
        }
    };
    // A lane that fails (out of memory, a sink that throws) stops the
    // others; the walk ends once every lane has, and its failure goes on to
    // the caller from there. Once the first lane is through, the walk is:
    // no thread is added, and those there end.
    try {
        pool.run(work);
    } catch (...) {
        m_peakThreads = budget.peak();
        throw;
    }
    m_peakThreads = budget.peak();
    return pool.failure();
}

} // namespace Varnolt
