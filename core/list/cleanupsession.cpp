// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/cleanupsession.h"

#include "errors.h"
#include "filesystem.h"
#include "git/versioncontrol.h"
#include "list/runthread.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>

namespace Varnolt {

std::optional<int> currentRowAfterRemoval(int current, const std::vector<bool>& removed) {
    int left = 0, before = 0;
    for (size_t i = 0; i < removed.size(); ++i) {
        if (removed[i])
            continue;
        ++left;
        if (static_cast<int>(i) < current)
            ++before;
    }
    if (left == 0 || current < 0)
        return std::nullopt;
    // The rows before the current one that stay come first; the next row is
    // the one after it (after its block, when it went), or the last.
    return std::min(before, left - 1);
}

// Where a run's thread waits for the answers the session's thread gives:
// woken by an answer, and at once when the session gives up on them
// (Cancel, or the session going away).
struct CleanupSession::Answers {
    std::mutex mutex;
    std::condition_variable changed;
    bool abandoned = false;

    void abandon() {
        std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
        changed.notify_all();
    }
};

// The run's questions, asked on the session's thread with the list brought
// up to date first, so the user sees what is left. A run on the session's
// own thread asks directly.
class CleanupSession::AskOnSessionThread final : public DeletionQuestions {
public:
    AskOnSessionThread(CleanupSession& session, DeletionQuestions& target,
                       std::shared_ptr<Answers> answers)
        : m_session(session), m_target(target), m_answers(std::move(answers)) {}

    bool confirmAll(const QString& text, Gravity gravity) override {
        return ask<bool>([=] { return m_target.confirmAll(text, gravity); }, false);
    }
    void inform(const QString& text) override {
        ask<bool>(
            [=] {
                m_target.inform(text);
                return true;
            },
            true);
    }
    Answer confirmFile(const QByteArray& path, const QString& text, Gravity gravity) override {
        return ask<Answer>([=] { return m_target.confirmFile(path, text, gravity); },
                           Answer::Cancel);
    }
    AfterFailure failed(const QByteArray& path, std::error_code error,
                        const QString& text) override {
        return ask<AfterFailure>([=] { return m_target.failed(path, error, text); },
                                 AfterFailure::Stop);
    }
    bool confirmMost(const QString& text, Gravity gravity) override {
        return ask<bool>([=] { return m_target.confirmMost(text, gravity); }, false);
    }
    void folderChanged(const QString& text) override {
        ask<bool>(
            [=] {
                m_target.folderChanged(text);
                return true;
            },
            true);
    }

private:
    // Abandoned gives fallback, the answer that stops the run: the session
    // gave up on the answer before it came. A question abandoned before the
    // session's thread got to it is never shown.
    template <typename R, typename F> R ask(F question, R fallback) {
        if (QThread::currentThread() == m_session.thread()) {
            m_session.applyDeletions();
            return question();
        }
        auto answer = std::make_shared<std::optional<R>>();
        CleanupSession* session = &m_session;
        QMetaObject::invokeMethod(
            &m_session,
            [session, answers = m_answers, answer, question] {
                {
                    std::lock_guard<std::mutex> lock(answers->mutex);
                    if (answers->abandoned)
                        return;
                }
                session->applyDeletions();
                const R given = question();
                std::lock_guard<std::mutex> lock(answers->mutex);
                *answer = given;
                answers->changed.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(m_answers->mutex);
        m_answers->changed.wait(lock, [&] { return answer->has_value() || m_answers->abandoned; });
        return answer->has_value() ? **answer : fallback;
    }

    CleanupSession& m_session;
    DeletionQuestions& m_target;
    std::shared_ptr<Answers> m_answers;
};

CleanupSession::CleanupSession(QObject* parent) : QObject(parent) {
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        QElapsedTimer cost;
        cost.start();
        // A list that cannot take more (its store full) stops the run, and
        // the run's end says why: nothing escapes into the event loop.
        try {
            refresh();
        } catch (...) {
            m_refreshFailure = errorOfException(std::current_exception(), m_refreshDetail);
            cancel();
        }
        emit progress();
        // Each refresh takes a bounded bite of what was found, so no
        // input waits long; a long list makes a bite cost more, and then
        // refreshes come less often, never taking more than half the time.
        m_refreshTimer.start(
            std::chrono::milliseconds(std::max<qint64>(kRefreshMs, cost.elapsed())));
    });
}

CleanupSession::~CleanupSession() {
    // A question the deletion waits on is abandoned, then the run is
    // stopped and waited for, before the list and the questions it uses go.
    if (m_answers)
        m_answers->abandon();
    m_build.reset();
    m_delete.reset();
    m_asked.reset();
    if (m_undoStop)
        m_undoStop->store(true);
    if (m_undoThread.joinable())
        m_undoThread.join();
}

UndoRecord CleanupSession::lastCleanUp(std::error_code& error) const {
    error.clear();
    if (m_undoRecordPath.empty())
        return {};
    return UndoRecord::load(m_undoRecordPath, error);
}

RestoreOutcome CleanupSession::undoLastCleanUp(const UndoRecord* agreed,
                                               const std::atomic<bool>* stop) {
    if (isBusy() || m_undoRecordPath.empty())
        return {};
    m_restore = undoRecordedCleanUp(m_undoRecordPath, {agreed, stop, m_undoStepHook});
    return m_restore;
}

void CleanupSession::startUndo(std::optional<UndoRecord> agreed) {
    if (isBusy() || m_undoRecordPath.empty())
        return;
    m_state = State::Restoring;
    m_restore = RestoreOutcome();
    m_undoStop = std::make_shared<std::atomic<bool>>(false);
    startOnThread(
        this, m_undoThread,
        [path = m_undoRecordPath, agreed = std::move(agreed), stop = m_undoStop,
         step = m_undoStepHook] {
            return undoRecordedCleanUp(path, {agreed ? &*agreed : nullptr, stop.get(), step});
        },
        [this](const RestoreOutcome& outcome) {
            m_restore = outcome;
            m_state = State::Idle;
            emit finished();
        },
        [](const std::exception_ptr&) {
            RestoreOutcome outcome;
            outcome.error = std::make_error_code(std::errc::resource_unavailable_try_again);
            return outcome;
        });
}

int CleanupSession::putBackBelowList() const {
    const QByteArray& listed = m_results.commonPrefix();
    if (listed.isEmpty())
        return 0;
    // The record holds real paths; the list, the folder as it was asked for.
    std::string real = realPath(listed.toStdString());
    if (!real.empty() && real.back() != '/')
        real += '/';
    const auto below = [](const std::string& path, const std::string& folder) {
        return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
    };
    return static_cast<int>(std::count_if(
        m_restore.putBack.begin(), m_restore.putBack.end(), [&](const std::string& path) {
            return below(path, listed.toStdString()) || below(path, real);
        }));
}

void CleanupSession::cancel() {
    if (m_build)
        m_build->cancel();
    if (m_delete)
        m_delete->cancel();
    // A question the deletion waits on is answered as Escape answers it.
    if (m_answers)
        m_answers->abandon();
    if (m_state == State::Restoring && m_undoStop)
        m_undoStop->store(true);
}

void CleanupSession::refresh() {
    if (m_state == State::Searching)
        m_results.flush(kMostPerRefresh);
    else if (m_state == State::Deleting)
        applyDeletions();
}

// ---- Build List -------------------------------------------------------------

bool CleanupSession::prepareSearch(const SearchRequest& request) {
    if (isBusy())
        return false;
    // Entries all begin with the start directory; the list keeps it once.
    QByteArray prefix = QByteArray::fromStdString(expandFileName(request.startDir.toStdString()));
    if (!prefix.endsWith('/'))
        prefix += '/';
    // A list that a run still feeds is not emptied under it.
    if (!m_results.clear(prefix, BuildRun::lanesFor(request, m_stepHook && m_stepsInOrder)))
        return false;
    m_facts = ListFacts();
    m_facts.startDir = request.startDir;
    m_facts.fileType = request.fileType;
    m_facts.filters = request.filters;
    m_facts.masks = request.masks;
    m_facts.gitIgnored = request.listIgnored;
    m_search = SearchOutcome();
    m_refreshFailure.clear();
    m_refreshDetail.clear();
    m_results.setTypeNames(request.typeNames);
    m_build = std::make_unique<BuildRun>(request, m_results.sharedCollector(), m_stepHook,
                                         m_stepsInOrder, this);
    m_state = State::Searching;
    return true;
}

void CleanupSession::endSearch(SearchOutcome outcome) {
    m_refreshTimer.stop();
    // The run is let go of (it has ended); what it found joins the list.
    m_build.release()->deleteLater();
    try {
        m_results.finishAdding();
    } catch (...) {
        // What could not join the list is let go of; the list keeps what
        // it holds.
        if (!m_refreshFailure)
            m_refreshFailure = errorOfException(std::current_exception(), m_refreshDetail);
        m_results.collector().take();
    }
    if (!outcome.error && m_refreshFailure) {
        outcome.error = m_refreshFailure;
        outcome.errorDetail = m_refreshDetail;
    }
    if (outcome.gitElsewhere)
        spareForWorkTreesElsewhere(outcome);
    m_facts.root = outcome.root;
    m_facts.builtAt = outcome.builtAt;
    m_facts.met = outcome.met;
    m_facts.complete = !outcome.error && !outcome.cancelled;
    m_search = std::move(outcome);
    m_state = State::Idle;
    emit finished();
}

// A repository the walk met may be checked out where the walk had been
// before: what it tracks there, or may keep when it cannot be read, leaves
// the list now, before anybody sees the list finished.
void CleanupSession::spareForWorkTreesElsewhere(SearchOutcome& outcome) {
    const WorkTreesElsewhere& elsewhere = *outcome.gitElsewhere;
    m_facts.gitElsewhere = elsewhere.tops();
    const int count = m_results.count();
    std::vector<bool> leave(static_cast<size_t>(count), false);
    bool any = false;
    std::string rel, keptBy;
    for (int i = 0; i < count; ++i) {
        const auto [prefix, rest] = m_results.pathParts(i);
        rel.assign(prefix);
        rel.append(rest);
        const QByteArray& start = m_results.commonPrefix();
        if (rel.compare(0, size_t(start.size()), start.constData(), size_t(start.size())) != 0)
            continue;
        rel.erase(0, size_t(start.size()));
        switch (elsewhere.judge(rel, keptBy)) {
        case WorkTreesElsewhere::Verdict::Listed:
            continue;
        case WorkTreesElsewhere::Verdict::Spared:
            outcome.sparedEntries.push_back(
                {start + QByteArray::fromStdString(rel), QByteArray::fromStdString(keptBy)});
            ++outcome.spared;
            break;
        case WorkTreesElsewhere::Verdict::Undecided:
            ++outcome.undecided;
            break;
        }
        --outcome.filesFound;
        leave[size_t(i)] = any = true;
    }
    if (!any)
        return;
    m_results.removeFlagged(leave);
    std::sort(outcome.sparedEntries.begin(), outcome.sparedEntries.end(),
              [](const SparedEntry& a, const SparedEntry& b) { return a.path < b.path; });
}

std::error_code CleanupSession::buildList(const SearchRequest& request) {
    if (!prepareSearch(request))
        return std::make_error_code(std::errc::device_or_resource_busy);
    endSearch(m_build->run());
    return m_search.error;
}

void CleanupSession::startBuildList(const SearchRequest& request) {
    if (!prepareSearch(request))
        return;
    connect(m_build.get(), &BuildRun::finished, this,
            [this](const SearchOutcome& outcome) { endSearch(outcome); });
    m_refreshTimer.start(kRefreshMs);
    m_build->start();
}

// ---- Delete All and Delete Selected ----------------------------------------

DeleteRun* CleanupSession::prepareDeletion(const std::vector<int>* rows,
                                           const DeleteOptions& options,
                                           DeletionQuestions& questions) {
    if (isBusy())
        return nullptr;
    // What the question counts is what may be deleted: found entries still
    // on their way into the list are not among them, nor rows not chosen.
    std::vector<int> taken;
    if (rows) {
        // Each listed row once, in the list's order.
        for (const int row : *rows)
            if (row >= 0 && row < m_results.count())
                taken.push_back(row);
        std::sort(taken.begin(), taken.end());
        taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
        if (taken.empty())
            return nullptr;
    } else {
        taken.resize(static_cast<size_t>(m_results.count()));
        std::iota(taken.begin(), taken.end(), 0);
    }
    m_answers = std::make_shared<Answers>();
    m_asked = std::make_unique<AskOnSessionThread>(*this, questions, m_answers);
    std::shared_ptr<const ListSnapshot> list =
        rows ? m_results.snapshot(taken) : m_results.snapshot();
    m_deleteTotal = list->count();
    m_deleteList = list;
    m_deleteRows = std::move(taken);
    m_deletion = DeleteOutcome();
    m_deletion.toTrash = options.toTrash;
    DeleteOptions recorded = options;
    recorded.undoRecordPath = m_undoRecordPath;
    m_delete =
        std::make_unique<DeleteRun>(recorded, rows ? DeleteScope::Selected : DeleteScope::All,
                                    m_facts, std::move(list), *m_asked, m_stepHook, this);
    m_state = State::Deleting;
    return m_delete.get();
}

void CleanupSession::applyDeletions() {
    if (!m_delete)
        return;
    const std::vector<int> gone = m_delete->takeDeleted();
    if (gone.empty())
        return;
    const ListSnapshot& list = *m_deleteList;
    const auto rowOf = [this](int i) -> int& { return m_deleteRows[static_cast<size_t>(i)]; };
    // Each entry is looked for in the row it stood in. One that is not
    // there means the list was sorted or changed meanwhile: every entry not
    // yet taken out is found again by its path, so that no other row ever
    // goes in its place.
    const bool moved = std::any_of(gone.begin(), gone.end(), [&](int i) {
        return rowOf(i) >= 0 && !m_results.holds(rowOf(i), list, i);
    });
    if (moved) {
        std::vector<int> pending;
        for (size_t i = 0; i < m_deleteRows.size(); ++i)
            if (m_deleteRows[i] != kTaken)
                pending.push_back(static_cast<int>(i));
        const std::vector<int> rows = m_results.rowsOf(list, pending);
        for (size_t k = 0; k < pending.size(); ++k)
            rowOf(pending[k]) = rows[k] < 0 ? kNotListed : rows[k];
    }
    const size_t count = static_cast<size_t>(m_results.count());
    std::vector<bool> remove(count, false);
    bool any = false;
    for (const int i : gone) {
        if (rowOf(i) >= 0) {
            remove[static_cast<size_t>(rowOf(i))] = true;
            any = true;
        }
        rowOf(i) = kTaken;
    }
    if (!any)
        return;
    // The rows below those taken out move up by as many as went above them.
    std::vector<int> above(count + 1, 0);
    for (size_t r = 0; r < count; ++r)
        above[r + 1] = above[r] + (remove[r] ? 1 : 0);
    for (int& row : m_deleteRows)
        if (row >= 0)
            row -= above[static_cast<size_t>(row)];
    m_results.removeFlagged(remove);
}

void CleanupSession::endDeletion(DeleteOutcome outcome) {
    m_refreshTimer.stop();
    applyDeletions();
    m_delete.release()->deleteLater();
    m_asked.reset();
    m_deleteList.reset();
    std::vector<int>().swap(m_deleteRows);
    m_deletion = std::move(outcome);
    m_state = State::Idle;
    emit finished();
}

DeleteSummary CleanupSession::deleteHere(const std::vector<int>* rows, const DeleteOptions& options,
                                         DeletionQuestions& questions) {
    DeleteRun* run = prepareDeletion(rows, options, questions);
    if (!run)
        return {};
    endDeletion(run->run());
    return m_deletion.summary;
}

void CleanupSession::startDeletion(const std::vector<int>* rows, const DeleteOptions& options,
                                   DeletionQuestions& questions) {
    DeleteRun* run = prepareDeletion(rows, options, questions);
    if (!run)
        return;
    connect(run, &DeleteRun::finished, this,
            [this](const DeleteOutcome& outcome) { endDeletion(outcome); });
    m_refreshTimer.start(kRefreshMs);
    run->start();
}

DeleteSummary CleanupSession::deleteAll(const DeleteOptions& options,
                                        DeletionQuestions& questions) {
    return deleteHere(nullptr, options, questions);
}

void CleanupSession::startDeleteAll(const DeleteOptions& options, DeletionQuestions& questions) {
    startDeletion(nullptr, options, questions);
}

DeleteSummary CleanupSession::deleteSelected(const std::vector<int>& rows,
                                             const DeleteOptions& options,
                                             DeletionQuestions& questions) {
    return deleteHere(&rows, options, questions);
}

void CleanupSession::startDeleteSelected(const std::vector<int>& rows, const DeleteOptions& options,
                                         DeletionQuestions& questions) {
    startDeletion(&rows, options, questions);
}

int CleanupSession::removeRows(const std::vector<bool>& rows) {
    if (isBusy())
        return 0;
    int removed = 0;
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(m_results.count()); ++i)
        removed += rows[i] ? 1 : 0;
    if (removed > 0)
        m_results.removeFlagged(rows);
    return removed;
}

} // namespace Varnolt
