// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/deleterun.h"

#include "deletion/filedeleter.h"
#include "deletion/trash.h"
#include "deletion/trashundo.h"
#include "errors.h"
#include "git/versioncontrol.h"
#include "list/listjudge.h"
#include "list/runthread.h"
#include "list/runwording.h"
#include "logging.h"
#include "texts.h"
#include "threadbudget.h"
#include "workpool.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace Varnolt {

bool isCompiledUnit(const QByteArray& path) {
    return path.size() >= 4 && path.right(4).compare(".dcu", Qt::CaseInsensitive) == 0;
}

QByteArray sourceOfUnit(const QByteArray& path) {
    return path.left(path.size() - 4) + ".PAS";
}

namespace {
// Threads a deletion works on, for its questions' sizes and its removals
// alike: one per core, at most four.
int deletionThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Runs Work(Out, from, to) over [0, count) split in contiguous parts, one
// thread per core (at most four); out holds one result per index.
// A part that fails (an exception) stops the parts not yet begun; once
// all threads have ended, the first failure goes on to the caller. Parts
// that get no thread of their own run on this one.
template <typename Result, typename Work>
std::vector<Result> forEachInParallel(int count, const Work& work) {
    std::vector<Result> out(static_cast<size_t>(count));
    const int threads = deletionThreads();
    WorkPoolBase::Options options;
    options.startThreads = threads;
    options.mostThreads = threads;
    WorkPool<int> pool(options);
    std::vector<int> parts(static_cast<size_t>(threads));
    std::iota(parts.begin(), parts.end(), 0);
    // The first part is taken first.
    pool.handOut(parts.rbegin(), parts.rend(), [](int t) { return t; });
    pool.run([&](WorkLane& lane) {
        int t = 0;
        while (pool.take(lane, t))
            work(out, int(std::int64_t(count) * t / threads),
                 int(std::int64_t(count) * (t + 1) / threads));
    });
    return out;
}

// Whether a removal's error is the list's rules keeping the entry.
bool isKeptByJudge(std::error_code error) {
    return error == Errc::ChangedSinceListed || error == Errc::NewerNow ||
           error == Errc::NoLongerListed;
}

// What became of one entry: deleted, kept by the Match rule, or why it
// failed.
struct Outcome {
    bool kept = false;
    TrackedNow::Answer git = TrackedNow::Answer::Untracked; // what Git keeps, by now
    std::error_code failure;
    std::int64_t freed = 0;
    std::string failedAt; // inside a directory listed whole
};

// Removes the count entries of the list on several lanes, each taking the
// next entries in turn, and counts them with Account on this thread in the
// list's order, as a run on one thread would. A failure holds every lane
// before any entry after it until Account has asked about it, so that Stop
// stops there. Visit and step (after each entry) are called on the lanes.
// False when no lane could be started (nothing was done then).
template <typename Visit, typename Account>
bool removeOnLanes(const RootDir& root, const RemovalCheck& judge,
                   const std::vector<std::string>& gitElsewhere, int count, const Visit& visit,
                   const Account& account, const bool& stop, const std::atomic<bool>& cancelled,
                   const std::function<void()>& step) {
    // Runs of entries: lanes work in folders far apart (two lanes in one
    // folder wait for each other in the kernel; 256 entries at a time was
    // 15% faster than 32), and the lock is taken about once per run.
    constexpr size_t kBatch = 256;
    const size_t total = static_cast<size_t>(count);
    // Under the pool's lock. Failures not yet answered, by position; no
    // entry after the first of them is begun.
    std::set<size_t> unanswered;
    std::atomic<size_t> holdAfter{SIZE_MAX};
    // What the lanes did, by position, until it is counted (nothing for an
    // entry passed over).
    using Done = std::map<size_t, std::optional<Outcome>>;
    Done done;
    // The lanes, and the helpers a folder's removal adds beside its lane
    // while it waits on the disk. Each may hold a cursor's directories.
    ThreadBudget budget(
        ThreadBudget::fitting(ThreadBudget::kMostThreads, long(DirCursor::kMaxOpen) + 2));
    WorkPoolBase::Options options;
    options.startThreads = deletionThreads();
    options.mostThreads = options.startThreads;
    options.budget = &budget;
    options.cancel = &cancelled;
    // Declared after what its threads use: it ends them first.
    WorkPool<size_t> pool(options);
    std::vector<size_t> runs;
    for (size_t from = 0; from < total; from += kBatch)
        runs.push_back(from);
    // In the list's order.
    pool.handOut(runs.rbegin(), runs.rend(), [](size_t from) { return from; });
    const auto lane = [&](WorkLane& workLane) {
        std::vector<std::pair<size_t, std::optional<Outcome>>> finished;
        // Under the pool's lock.
        const auto publish = [&] {
            for (auto& f : finished)
                done.emplace(f.first, std::move(f.second));
            finished.clear();
        };
        // What the lane did is counted, however it ends.
        using PublishFn = decltype(publish);
        struct Publish {
            WorkPool<size_t>& pool;
            const PublishFn& fn;
            ~Publish() { pool.update(fn); }
        } atEnd{pool, publish};
        FileDeleter deleter(root);
        deleter.setCheck(&judge);
        deleter.setThreadBudget(&budget);
        deleter.setCancel(&cancelled);
        TrackedNow tracked(root, gitElsewhere, &cancelled);
        size_t from = 0;
        while (pool.take(workLane, from)) {
            const size_t to = std::min(total, from + kBatch);
            for (size_t p = from; p < to && !pool.stopped(); ++p) {
                if (p > holdAfter) {
                    pool.update(publish);
                    if (!pool.waitFor([&] { return p < holdAfter; }))
                        break;
                }
                std::optional<Outcome> o = visit(deleter, tracked, static_cast<int>(p));
                const bool failed = o && o->failure;
                finished.emplace_back(p, std::move(o));
                if (failed)
                    pool.update([&] {
                        unanswered.insert(p);
                        holdAfter = *unanswered.begin();
                        publish();
                    });
                step();
            }
            pool.update(publish);
        }
    };
    if (pool.start(lane) == 0)
        return false;
    // In order while lanes run; once all have ended (done, stopped or
    // cancelled), whatever they did, gaps and all. An account that throws
    // leaves the lanes to the pool, which ends them.
    size_t accounted = 0;
    for (;;) {
        Done::node_type node;
        pool.waitFor(
            [&] {
                const bool ended = pool.runningLocked() == 0;
                if (!done.empty() && (done.begin()->first == accounted || ended))
                    node = done.extract(done.begin());
                return !node.empty() || ended;
            },
            true);
        if (node.empty())
            break;
        accounted = node.key() + 1;
        if (node.mapped())
            account(static_cast<int>(node.key()), *node.mapped());
        // Stopped before the lanes held by an answer go on: they end.
        if (stop)
            pool.stop();
        if (node.mapped() && node.mapped()->failure)
            pool.update([&] {
                unanswered.erase(node.key());
                holdAfter = unanswered.empty() ? SIZE_MAX : *unanswered.begin();
            });
    }
    pool.finish();
    return true;
}

} // namespace

DeleteRun::DeleteRun(DeleteOptions options, DeleteScope scope, ListFacts facts,
                     std::shared_ptr<const ListSnapshot> list, DeletionQuestions& questions,
                     std::function<void()> stepHook, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_scope(scope), m_facts(std::move(facts)),
      m_notices(deletionNotices(m_facts, m_options.shown)), m_list(std::move(list)),
      m_questions(questions), m_stepHook(std::move(stepHook)) {
    // Whatever Git tracks by now stays, in a list of what it ignored or
    // that spared what it tracked.
    m_options.spareTracked = m_options.spareTracked || ListJudge(m_facts).asksGit();
}

DeleteRun::~DeleteRun() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void DeleteRun::step() {
    if (m_stepHook)
        m_stepHook();
    if (m_options.stopRequested && m_options.stopRequested->load(std::memory_order_relaxed))
        m_stop = true;
}

std::vector<int> DeleteRun::takeDeleted() {
    std::vector<int> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    out.swap(m_deleted);
    return out;
}

void DeleteRun::deleteEntries(DeleteOutcome& result) {
    DeleteSummary& summary = result.summary;
    const DeleteOptions& options = m_options;
    const ListSnapshot& list = *m_list;
    DeletionQuestions& questions = m_questions;
    // Only inside the very directory the list was built in: a start
    // directory (or a directory above it) swapped since then, for a link or
    // anything else, deletes nothing. The directory opened here is used for
    // the whole run.
    std::error_code error;
    const RootDir root = RootDir::open(m_facts.startDir.toStdString(), RootDir::ForChanging, error);
    if (error || !m_facts.root || root.identity() != *m_facts.root) {
        questions.folderChanged(folderChangedText(m_facts.startDir));
        return;
    }
    // Sizes as the files stand when a question is asked, read inside the
    // tree without following links; a file that has gone counts nothing.
    const auto sizeOf = [&root](DirCursor& cursor, const QByteArray& listed) -> std::int64_t {
        const std::string& top = root.path();
        const std::string_view path(listed.constData(), static_cast<size_t>(listed.size()));
        const size_t slash = path.rfind('/');
        if (path.compare(0, top.size(), top) != 0 || slash + 1 < top.size())
            return 0;
        std::error_code ignored;
        const int dir =
            cursor.open(path.substr(top.size(), std::max(slash, top.size()) - top.size()), ignored);
        struct stat st;
        if (dir < 0 || fstatat(dir, listed.constData() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        return static_cast<std::int64_t>(st.st_size);
    };
    DirCursor sizes(root.fd(), O_PATH, DirCursor::KeepOpen);
    const auto fileSize = [&](const QByteArray& path) { return sizeOf(sizes, path); };
    const DeletionQuestions::Gravity gravity = options.toTrash
                                                   ? DeletionQuestions::Gravity::Recoverable
                                                   : DeletionQuestions::Gravity::Permanent;
    // Stopped from outside before it began: nothing goes.
    if (m_options.stopRequested && m_options.stopRequested->load())
        m_stop = true;
    bool stop = false;
    const ListTally tally = list.tally();
    if (!options.confirmEach) {
        // The sizes the search found, as the list shows them.
        stop = m_stop ||
               !questions.confirmAll(
                   confirmAllText(options.toTrash, tally, m_facts, m_notices, m_scope), gravity);
    } else if (!m_notices.isEmpty() || !m_facts.complete) {
        QStringList lines = m_notices;
        if (!m_facts.complete)
            lines << Texts::tr("The search was cancelled: the list is incomplete.");
        questions.inform(lines.join(QLatin1Char('\n')));
    }
    // Most of the tree is never taken on the usual question alone.
    if (!stop && DeletionBrake::applies(tally.entries(), m_facts.met))
        stop =
            m_stop || !questions.confirmMost(brakeText(options.toTrash, tally, m_facts), gravity);

    std::optional<Trash> trash;
    if (options.toTrash)
        trash.emplace();
    // The rules the list was built by, asked again on each entry just
    // before it goes.
    const ListJudge judge(m_facts);
    FileDeleter deleter(root, trash ? &*trash : nullptr);
    deleter.setCheck(&judge);
    deleter.setCancel(&m_stop);
    // However the run ends, once anything went, what went is recorded for
    // Undo: the entries moved to the trash, or that nothing can be undone.
    struct Recording {
        const DeleteOptions& options;
        DeleteOutcome& result;
        std::optional<Trash>& trash;
        ~Recording() {
            if (options.undoRecordPath.empty() || result.summary.deleted == 0)
                return;
            UndoRecord record;
            record.when = static_cast<std::int64_t>(std::time(nullptr));
            record.permanent = !trash;
            if (trash)
                record.entries = trash->moved();
            result.undoRecordError = record.save(options.undoRecordPath);
        }
    } recording{options, result, trash};

    const auto keptByMatchRule = [&options](FileDeleter& laneDeleter, const QByteArray& path) {
        if (!options.matchUnits || !isCompiledUnit(path))
            return false;
        const QByteArray source = sourceOfUnit(path);
        const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
        return !laneDeleter.hasCompanion(source.toStdString(), name.toStdString());
    };
    // Added to Git's index since the list was built, or in a repository
    // that cannot be read by now: kept too, and nobody is asked about it.
    const auto trackedNow = [&options](TrackedNow& tracked, const QByteArray& path, bool kept) {
        if (kept || !options.spareTracked)
            return TrackedNow::Answer::Untracked;
        return tracked.check(path.toStdString());
    };
    const auto removeEntry = [&list, &trash](FileDeleter& laneDeleter, int i,
                                             const QByteArray& path, bool kept) {
        Outcome o;
        o.kept = kept; // passed over silently
        if (kept)
            return o;
        o.failure = laneDeleter.remove(path.toStdString(), &o.freed, list.directoryIdentity(path),
                                       &o.failedAt);
        // A directory moved to the trash whole frees what the search found.
        if (!o.failure && path.endsWith('/') && o.freed == 0)
            o.freed = list.size(i);
        if (!o.failure && trash && !trash->moved().empty())
            trash->moved().back().bytes = o.freed;
        return o;
    };
    // Every Match rule check comes before any deletion, so that what is kept
    // does not hang on the order the entries are visited in (the list may
    // be sorted by size, and a unit's source be deleted before the unit).
    const int count = list.count();
    std::vector<char> kept(static_cast<size_t>(count), 0);
    for (int k = 0; options.matchUnits && !summary.matchApplied && k < count; ++k)
        summary.matchApplied = isCompiledUnit(list.path(k));
    if (options.matchUnits && !stop) {
        const auto check = [&](std::vector<char>& out, int from, int to) {
            FileDeleter own(root);
            for (int k = from; k < to; ++k)
                out[static_cast<size_t>(k)] = keptByMatchRule(own, list.path(k)) ? 1 : 0;
        };
        kept = forEachInParallel<char>(count, check);
    }
    bool yesToAll = false, skipAll = false;
    // Counts what became of entry i; a failure asks what to do next.
    const auto account = [&](int i, const Outcome& o) {
        if (o.kept) {
            ++summary.keptWithoutSource;
            return;
        }
        if (o.git != TrackedNow::Answer::Untracked)
            qCInfo(lcDelete).noquote()
                << "kept" << QString::fromUtf8(list.path(i)) << "-"
                << (o.git == TrackedNow::Answer::Tracked ? "tracked by Git now"
                                                         : "Git cannot tell now");
        if (o.git == TrackedNow::Answer::Tracked) {
            ++summary.keptTracked;
            result.kept.push_back({list.path(i), Errc::TrackedNow});
            return;
        }
        if (o.git == TrackedNow::Answer::Unknown) {
            ++summary.keptUndecided;
            result.kept.push_back({list.path(i), Errc::UndecidedNow});
            return;
        }
        if (!o.failure) {
            ++summary.deleted;
            summary.bytesFreed += o.freed;
            return;
        }
        summary.bytesFreed += o.freed; // of a directory stopped part way
        // Inside a directory listed whole, the file that failed (or changed)
        // is named.
        const QByteArray path = list.path(i);
        const QByteArray failed = o.failedAt.empty() ? path : QByteArray::fromStdString(o.failedAt);
        qCInfo(lcDelete).noquote()
            << (isKeptByJudge(o.failure) ? "kept" : "failed") << QString::fromUtf8(failed) << "-"
            << QString::fromStdString(errorReason(o.failure));
        if (isKeptByJudge(o.failure)) {
            ++summary.keptChanged;
            result.kept.push_back({failed, o.failure});
            return;
        }
        ++summary.failed;
        // Once stopped or cancelled, what lanes had begun meanwhile (a
        // folder Cancel stopped part way) is only listed.
        if (skipAll || stop || m_stop) {
            result.skipped.push_back({failed, o.failure});
            return;
        }
        const DeletionQuestions::AfterFailure answer =
            questions.failed(failed, o.failure, failureText(options.toTrash, failed, o.failure));
        skipAll = answer == DeletionQuestions::AfterFailure::SkipAll;
        // A list whose every file fails must not take one question per entry.
        stop = answer == DeletionQuestions::AfterFailure::Stop && !options.unattended;
    };
    // What becomes of entry i, asking first when files are confirmed one
    // by one; nothing when the user said no.
    TrackedNow tracked(root, m_facts.gitElsewhere, &m_stop);
    const auto visit = [&](FileDeleter& laneDeleter, TrackedNow& laneTracked,
                           int i) -> std::optional<Outcome> {
        const QByteArray path = list.path(i);
        const bool keep = kept[static_cast<size_t>(i)] != 0;
        Outcome o;
        o.git = trackedNow(laneTracked, path, keep);
        if (o.git != TrackedNow::Answer::Untracked)
            return o;
        if (!keep && options.confirmEach && !yesToAll) {
            const std::int64_t bytes = path.endsWith('/') ? list.size(i) : fileSize(path);
            const DeletionQuestions::Answer answer =
                questions.confirmFile(path, confirmFileText(options.toTrash, path, bytes), gravity);
            yesToAll = answer == DeletionQuestions::Answer::All;
            stop = answer == DeletionQuestions::Answer::Cancel;
            if (answer != DeletionQuestions::Answer::Yes && !yesToAll)
                return std::nullopt;
        }
        o = removeEntry(laneDeleter, i, path, keep);
        // Shown as soon as it is gone, whatever the order it is counted in.
        if (!o.kept && !o.failure) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_deleted.push_back(i);
            ++m_deletedSoFar;
        }
        return o;
    };
    if (stop) {
        summary.cancelled = true;
        return;
    }
    // Once confirmed as a whole, plain deletions run on several lanes.
    if (!options.confirmEach && !trash &&
        removeOnLanes(root, judge, m_facts.gitElsewhere, count, visit, account, stop, m_stop,
                      [this] { step(); })) {
        summary.cancelled = stop || m_stop;
        return;
    }
    for (int i = 0; !stop && !m_stop && i < count; ++i) {
        if (const std::optional<Outcome> o = visit(deleter, tracked, i))
            account(i, *o);
        step();
    }
    summary.cancelled = stop || m_stop;
}

DeleteOutcome DeleteRun::runCaught() {
    DeleteOutcome outcome;
    outcome.toTrash = m_options.toTrash;
    try {
        deleteEntries(outcome);
    } catch (...) {
        // The run ends with what it did, and says why it stopped.
        outcome.summary.stoppedBy =
            errorOfException(std::current_exception(), outcome.summary.stoppedDetail);
    }
    return outcome;
}

DeleteOutcome DeleteRun::run() {
    return runCaught();
}

void DeleteRun::start() {
    startOnThread(
        this, m_thread, [this] { return runCaught(); },
        [this](const DeleteOutcome& outcome) { emit finished(outcome); },
        [this](const std::exception_ptr& failure) {
            // No thread to run on: nothing was deleted, and the run says why.
            DeleteOutcome outcome;
            outcome.toTrash = m_options.toTrash;
            outcome.summary.stoppedBy = errorOfException(failure, outcome.summary.stoppedDetail);
            return outcome;
        });
}

} // namespace Varnolt
