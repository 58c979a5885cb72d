// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/cleanupsession.h"

#include "errors.h"
#include "filesystem.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace Varnolt {

std::optional<int> currentRowAfterRemoval(int Current, const std::vector<bool>& Removed) {
    int left = 0, before = 0;
    for (size_t i = 0; i < Removed.size(); ++i) {
        if (Removed[i])
            continue;
        ++left;
        if (static_cast<int>(i) < Current)
            ++before;
    }
    if (left == 0 || Current < 0)
        return std::nullopt;
    // The rows before the current one that stay come first; the next row is
    // the one after it (after its block, when it went), or the last.
    return std::min(before, left - 1);
}

// The run's questions, asked on the session's thread with the list brought
// up to date first, so the user sees what is left. A run on the session's
// own thread asks directly.
class CleanupSession::AskOnSessionThread final : public DeletionQuestions {
public:
    AskOnSessionThread(CleanupSession& Session, DeletionQuestions& Target)
        : m_session(Session), m_target(Target), m_abandoned(Session.m_abandoned) {}

    bool confirmAll(const QString& Text) override {
        return ask<bool>([=] { return m_target.confirmAll(Text); }, false);
    }
    void inform(const QString& Text) override {
        ask<bool>(
            [=] {
                m_target.inform(Text);
                return true;
            },
            true);
    }
    Answer confirmFile(const QByteArray& Path, const QString& Text) override {
        return ask<Answer>([=] { return m_target.confirmFile(Path, Text); }, Answer::Cancel);
    }
    AfterFailure failed(const QByteArray& Path, std::error_code Error,
                        const QString& Text) override {
        return ask<AfterFailure>([=] { return m_target.failed(Path, Error, Text); },
                                 AfterFailure::Stop);
    }
    void folderChanged(const QString& Text) override {
        ask<bool>(
            [=] {
                m_target.folderChanged(Text);
                return true;
            },
            true);
    }

private:
    // Abandoned gives Fallback: the session went away before the answer.
    template <typename R, typename F> R ask(F Question, R Fallback) {
        if (QThread::currentThread() == m_session.thread()) {
            m_session.applyDeletions();
            return Question();
        }
        struct Slot {
            std::mutex mutex;
            std::condition_variable answered;
            std::optional<R> answer;
        };
        auto slot = std::make_shared<Slot>();
        CleanupSession* session = &m_session;
        QMetaObject::invokeMethod(
            &m_session,
            [session, slot, Question] {
                session->applyDeletions();
                const R answer = Question();
                std::lock_guard<std::mutex> lock(slot->mutex);
                slot->answer = answer;
                slot->answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(slot->mutex);
        while (!slot->answer && !m_abandoned->load())
            slot->answered.wait_for(lock, std::chrono::milliseconds(50));
        return slot->answer ? *slot->answer : Fallback;
    }

    CleanupSession& m_session;
    DeletionQuestions& m_target;
    std::shared_ptr<std::atomic<bool>> m_abandoned;
};

CleanupSession::CleanupSession(QObject* Parent)
    : QObject(Parent), m_abandoned(std::make_shared<std::atomic<bool>>(false)) {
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
        // Bringing a long list up to date may cost more than the pace
        // allows: then it is done less often, never more than a fifth of
        // the time.
        m_refreshTimer.start(std::max<qint64>(kRefreshMs, 4 * cost.elapsed()));
    });
}

CleanupSession::~CleanupSession() {
    // A question the deletion waits on is abandoned, then the run is
    // stopped and waited for, before the list and the questions it uses go.
    m_abandoned->store(true);
    m_build.reset();
    m_delete.reset();
    m_asked.reset();
}

void CleanupSession::cancel() {
    if (m_build)
        m_build->cancel();
    if (m_delete)
        m_delete->cancel();
}

void CleanupSession::refresh() {
    if (m_state == State::Searching)
        m_results.flush();
    else if (m_state == State::Deleting)
        applyDeletions();
}

// ---- Build List -------------------------------------------------------------

bool CleanupSession::prepareSearch(const SearchRequest& Request) {
    if (isBusy())
        return false;
    m_facts = ListFacts();
    m_facts.startDir = Request.startDir;
    m_facts.fileType = Request.fileType;
    m_facts.includeSubdirs = Request.includeSubdirs;
    m_facts.gitIgnored = Request.listIgnored;
    m_search = SearchOutcome();
    m_refreshFailure.clear();
    m_refreshDetail.clear();
    // Entries all begin with the start directory; the list keeps it once.
    QByteArray prefix = QByteArray::fromStdString(expandFileName(Request.startDir.toStdString()));
    if (!prefix.endsWith('/'))
        prefix += '/';
    m_results.clear(prefix, BuildRun::lanesFor(Request, bool(m_stepHook)));
    m_build = std::make_unique<BuildRun>(Request, m_results.collector(), m_stepHook, this);
    m_state = State::Searching;
    return true;
}

void CleanupSession::endSearch(SearchOutcome Outcome) {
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
    if (!Outcome.error && m_refreshFailure) {
        Outcome.error = m_refreshFailure;
        Outcome.errorDetail = m_refreshDetail;
    }
    m_facts.root = Outcome.root;
    m_facts.complete = !Outcome.error && !Outcome.cancelled;
    m_search = std::move(Outcome);
    m_state = State::Idle;
    emit finished();
}

std::error_code CleanupSession::buildList(const SearchRequest& Request) {
    if (!prepareSearch(Request))
        return std::make_error_code(std::errc::device_or_resource_busy);
    endSearch(m_build->run());
    return m_search.error;
}

void CleanupSession::startBuildList(const SearchRequest& Request) {
    if (!prepareSearch(Request))
        return;
    connect(m_build.get(), &BuildRun::finished, this,
            [this](const SearchOutcome& Outcome) { endSearch(Outcome); });
    m_refreshTimer.start(kRefreshMs);
    m_build->start();
}

// ---- Delete All -------------------------------------------------------------

DeleteRun* CleanupSession::prepareDeletion(const DeleteOptions& Options,
                                           DeletionQuestions& Questions) {
    if (isBusy())
        return nullptr;
    m_asked = std::make_unique<AskOnSessionThread>(*this, Questions);
    // What the question counts is what may be deleted: found entries still
    // on their way into the list are not among them.
    std::shared_ptr<const ListSnapshot> list = m_results.snapshot();
    m_deleteTotal = list->count();
    m_taken.assign(static_cast<size_t>(list->count()), false);
    m_deletion = DeleteOutcome();
    m_deletion.toTrash = Options.toTrash;
    m_delete =
        std::make_unique<DeleteRun>(Options, m_facts, std::move(list), *m_asked, m_stepHook, this);
    m_state = State::Deleting;
    return m_delete.get();
}

void CleanupSession::applyDeletions() {
    if (!m_delete)
        return;
    const std::vector<int> gone = m_delete->takeDeleted();
    if (gone.empty())
        return;
    // The list holds the run's entries not taken out yet, in their order.
    std::vector<bool> now(m_taken.size(), false);
    for (const int i : gone)
        now[static_cast<size_t>(i)] = true;
    std::vector<bool> rows;
    rows.reserve(static_cast<size_t>(m_results.count()));
    for (size_t i = 0; i < m_taken.size(); ++i) {
        if (m_taken[i])
            continue;
        rows.push_back(now[i]);
        m_taken[i] = m_taken[i] || now[i];
    }
    m_results.removeFlagged(rows);
}

void CleanupSession::endDeletion(DeleteOutcome Outcome) {
    m_refreshTimer.stop();
    applyDeletions();
    m_delete.release()->deleteLater();
    m_asked.reset();
    m_deletion = std::move(Outcome);
    m_state = State::Idle;
    emit finished();
}

DeleteSummary CleanupSession::deleteAll(const DeleteOptions& Options,
                                        DeletionQuestions& Questions) {
    DeleteRun* run = prepareDeletion(Options, Questions);
    if (!run)
        return {};
    endDeletion(run->run());
    return m_deletion.summary;
}

void CleanupSession::startDeleteAll(const DeleteOptions& Options, DeletionQuestions& Questions) {
    DeleteRun* run = prepareDeletion(Options, Questions);
    if (!run)
        return;
    connect(run, &DeleteRun::finished, this,
            [this](const DeleteOutcome& Outcome) { endDeletion(Outcome); });
    m_refreshTimer.start(kRefreshMs);
    run->start();
}

int CleanupSession::removeRows(const std::vector<bool>& Rows) {
    if (isBusy())
        return 0;
    int removed = 0;
    for (size_t i = 0; i < Rows.size() && i < static_cast<size_t>(m_results.count()); ++i)
        removed += Rows[i] ? 1 : 0;
    if (removed > 0)
        m_results.removeFlagged(Rows);
    return removed;
}

} // namespace Varnolt
