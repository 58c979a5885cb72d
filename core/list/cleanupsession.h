// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result list and the runs on it: Build List fills it (buildrun),
// Delete All empties it and Delete Selected deletes its selected rows
// (deleterun), Remove From List takes entries out.
// The session owns the list, what it was built from, the run going on and
// the outcome of the last one of each kind; only its own thread touches the
// list. A run goes on the caller's thread (buildList, deleteAll: the
// command line) or on a thread of its own (startBuildList, startDeleteAll,
// startDeleteSelected: the window, whose thread then only shows progress
// and answers questions).

#include "deletion/trashundo.h"
#include "list/buildrun.h"
#include "list/deleterun.h"
#include "list/resultlistmodel.h"
#include "list/runresults.h"
#include "list/runwording.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Varnolt {

// The current entry after Remove From List took the removed rows out of a
// list whose current row was current: the same entry if it stayed, else the
// first entry after the block it went with (the last entry when the block
// ended the list), so that Delete again goes on from there; nullopt when
// nothing is left or nothing was current.
std::optional<int> currentRowAfterRemoval(int current, const std::vector<bool>& removed);

class CleanupSession : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Searching, Deleting, Restoring };

    explicit CleanupSession(QObject* parent = nullptr);
    // A run still going is stopped after its current file, and any question
    // it waits on is abandoned.
    ~CleanupSession() override;

    ResultListModel& results() { return m_results; }
    const ResultListModel& results() const { return m_results; }

    // Walks the request's folder once, every mask in the same pass, from
    // the directory opened at the start, and fills the list and the
    // counters, on this thread. Returns why the folder could not be searched (walkErrorText words
    // it): it cannot be entered, or it lies in version control's records
    // (Errc::VersionControlRecords).
    std::error_code buildList(const SearchRequest& request);
    // The same on a thread of its own: progress() while it runs, then
    // finished(); lastError() tells how it ended. Nothing happens when a
    // run is going on.
    void startBuildList(const SearchRequest& request);

    // Deletes the listed files (or moves them to the trash), inside the very
    // directory the list was built in, asking questions as options say.
    // Only the entries listed when it starts are ever visited. Deleted
    // entries leave the list.
    DeleteSummary deleteAll(const DeleteOptions& options, DeletionQuestions& questions);
    // The same on a thread of its own; questions are asked on this thread,
    // and must live until finished(). lastSummary() and skippedFailures()
    // tell what it did.
    void startDeleteAll(const DeleteOptions& options, DeletionQuestions& questions);
    // Delete All of the given rows alone (each once, in any order; rows not
    // listed are passed over), visited in the list's order: the overall
    // question counts them, and only their entries as they were when it
    // starts are ever visited, wherever a sort or a change moves them in the
    // list meanwhile. Deleted entries leave the list; every other row
    // stays. Nothing happens without a row.
    DeleteSummary deleteSelected(const std::vector<int>& rows, const DeleteOptions& options,
                                 DeletionQuestions& questions);
    void startDeleteSelected(const std::vector<int>& rows, const DeleteOptions& options,
                             DeletionQuestions& questions);

    // Where deletions record what Undo puts back: a file beside the
    // settings (UndoRecord::pathBeside); empty: nowhere, and nothing can be
    // undone.
    void setUndoRecordPath(std::string path) { m_undoRecordPath = std::move(path); }
    const std::string& undoRecordPath() const { return m_undoRecordPath; }
    // The last clean-up as recorded; error tells a record that cannot be
    // read.
    UndoRecord lastCleanUp(std::error_code& error) const;
    // Puts back what the last clean-up moved to the trash (restoreFromTrash),
    // on this thread: what agreed holds, when given (the record the user
    // was asked about; undoRecordedCleanUp), and no more. It stops before
    // the next entry once stop (when given) is set.
    RestoreOutcome undoLastCleanUp(const UndoRecord* agreed = nullptr,
                                   const std::atomic<bool>* stop = nullptr);
    // The same on a thread of its own; finished() follows, and
    // lastRestore() tells what came back. cancel() stops it before the next
    // entry. Nothing happens while a run goes on.
    void startUndo(std::optional<UndoRecord> agreed = std::nullopt);
    const RestoreOutcome& lastRestore() const { return m_restore; }
    // How many of the entries the last Undo put back lie below the folder
    // the list was built in: the list does not show them until it is
    // built again.
    int putBackBelowList() const;

    // Stops a running search, deletion or Undo after the current entry; a
    // question the deletion waits on gets the answer that stops it.
    void cancel();
    State state() const { return m_state; }
    bool isBusy() const { return m_state != State::Idle; }
    bool isSearching() const { return m_state == State::Searching; }
    bool isDeleting() const { return m_state == State::Deleting; }

    // Facts of the last search.
    const ListFacts& facts() const { return m_facts; }
    const QByteArray& startDir() const { return m_facts.startDir; }
    bool searchedSubdirs() const { return m_facts.filters.includeSubdirs; }
    // The counters of the search going on, else of the last one.
    std::int32_t totalDirs() const { return m_build ? m_build->totalDirs() : m_search.totalDirs; }
    std::int32_t filesFound() const {
        return m_build ? m_build->filesFound() : m_search.filesFound;
    }
    // Matches left out because Git tracks them.
    std::int32_t spared() const { return m_build ? m_build->spared() : m_search.spared; }
    // What the last search spared (Git's and CMake's), with what kept each.
    const std::vector<SparedEntry>& sparedEntries() const { return m_search.sparedEntries; }
    // Matches left out as no older than the age asked for.
    std::int32_t newer() const { return m_build ? m_build->newer() : m_search.newer; }
    // Matches left out because Git could not tell whether it keeps them.
    std::int32_t undecided() const { return m_build ? m_build->undecided() : m_search.undecided; }
    // Folders named by their CMakeCache.txt left out because CMake's own
    // files do not show a build folder made apart from its sources.
    std::int32_t notBuildFolders() const {
        return m_build ? m_build->notBuildFolders() : m_search.notBuildFolders;
    }
    // The Git repositories the last search could not read, by path: nothing
    // in them was listed.
    const std::vector<std::pair<QByteArray, RecordsProblem>>& recordsProblems() const {
        return m_search.recordsProblems;
    }
    // The last search listed what Git ignores, and no folder it searched
    // was in a Git work tree.
    bool outsideGit() const { return m_search.outsideGit; }
    int filesListed() const { return m_results.count(); }

    // Why the last search failed (the start directory could not be
    // entered, or the search could not go on), and what an unexpected
    // failure said of itself (searchFailedText words both).
    std::error_code lastError() const { return m_search.error; }
    const std::string& lastErrorDetail() const { return m_search.errorDetail; }
    // The folders the last search could not read, by path.
    const std::vector<UnreadableFolder>& unreadableFolders() const { return m_search.unreadable; }
    const DeleteSummary& lastSummary() const { return m_deletion.summary; }
    bool lastDeletionToTrash() const { return m_deletion.toTrash; }
    // The last deletion could not record what Undo would put back.
    std::error_code lastUndoRecordError() const { return m_deletion.undoRecordError; }
    const std::vector<SkippedFailure>& skippedFailures() const { return m_deletion.skipped; }
    // What the list's rules kept in the last deletion, and why.
    const std::vector<KeptEntry>& keptEntries() const { return m_deletion.kept; }
    // While deleting: the entries deleted so far, and how many the run
    // started with.
    int deletionTotal() const { return m_deleteTotal; }
    int deletedSoFar() const {
        return m_delete ? m_delete->deletedSoFar() : m_deletion.summary.deleted;
    }

    // Takes the flagged entries out of the list; returns how many. Nothing
    // is taken out while a run is going on.
    int removeRows(const std::vector<bool>& rows);

    // Called on the run's thread after each directory searched, each file
    // found and each entry visited by a deletion, for the runs started
    // after: tests pause there, or change the tree between two steps. With
    // inOrder a search walks on one thread, so that its steps come in one
    // order; without, on as many as ever (a benchmark holds it there).
    void setStepHook(std::function<void()> hook, bool inOrder = true) {
        m_stepHook = std::move(hook);
        m_stepsInOrder = inOrder;
    }
    // Called on Undo's thread after each entry it tried, for the Undos
    // started after (UndoControl::step).
    void setUndoStepHook(std::function<void()> hook) { m_undoStepHook = std::move(hook); }

signals:
    // The list or the counters changed while a run goes on (at most every
    // kRefreshMs, and less often when bringing the list up to date costs).
    void progress();
    // A run ended; the session is idle again.
    void finished();

public:
    static constexpr int kRefreshMs = 40;

private:
    // The most found entries one refresh brings into the list: merging
    // them into a million costs the window about a frame.
    static constexpr size_t kMostPerRefresh = 32768;

    struct Answers;
    class AskOnSessionThread;

    bool prepareSearch(const SearchRequest& request);
    void endSearch(SearchOutcome outcome);
    // rows: the list's rows to delete, nullptr for all of them.
    DeleteRun* prepareDeletion(const std::vector<int>* rows, const DeleteOptions& options,
                               DeletionQuestions& questions);
    DeleteSummary deleteHere(const std::vector<int>* rows, const DeleteOptions& options,
                             DeletionQuestions& questions);
    void startDeletion(const std::vector<int>* rows, const DeleteOptions& options,
                       DeletionQuestions& questions);
    void endDeletion(DeleteOutcome outcome);
    // Brings the list up to date with what the run found or deleted.
    void refresh();
    void applyDeletions();

    ResultListModel m_results;
    ListFacts m_facts;
    void spareForWorkTreesElsewhere(SearchOutcome& outcome);
    State m_state = State::Idle;
    // The run going on; a run that ended is let go of once its signal is
    // through.
    std::unique_ptr<BuildRun> m_build;
    std::unique_ptr<DeleteRun> m_delete;
    // What the last runs handed back.
    SearchOutcome m_search;
    DeleteOutcome m_deletion;
    int m_deleteTotal = 0;
    // The deletion's entries, and the row each stands in now (kTaken once
    // taken out, kNotListed when the list no longer holds it). A row is
    // only a guess until the entry is found there: one that is not
    // (the list was sorted or changed) has them all found again by path.
    std::shared_ptr<const ListSnapshot> m_deleteList;
    std::vector<int> m_deleteRows;
    static constexpr int kTaken = -1;
    static constexpr int kNotListed = -2;
    // The deletion's questions, asked on this thread.
    std::unique_ptr<AskOnSessionThread> m_asked;
    // A failure of the list's own thread while the run went on, and what
    // an unexpected failure said of itself.
    std::error_code m_refreshFailure;
    std::string m_refreshDetail;
    std::function<void()> m_stepHook, m_undoStepHook;
    bool m_stepsInOrder = true;
    std::string m_undoRecordPath;
    RestoreOutcome m_restore;
    std::thread m_undoThread;
    // Asks the Undo going on to stop; a new one for each run, shared with
    // its thread.
    std::shared_ptr<std::atomic<bool>> m_undoStop;
    QTimer m_refreshTimer;
    // The deletion's answers, shared with its thread: given up on once the
    // run is cancelled or the session goes away.
    std::shared_ptr<Answers> m_answers;
};

} // namespace Varnolt
