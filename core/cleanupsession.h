// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Build List, Delete All and Remove From List as plain logic: the walk, the
// counters, the result list and what it was built from, the Match rule, the
// order and words of questions and the removal bookkeeping.
//
// A run (a search or a deletion) either runs on the caller's thread
// (buildList, deleteAll: the command line) or on a thread of its own
// (startBuildList, startDeleteAll: the window, whose thread then only shows
// progress and answers questions). Both run the same code; the session's
// own thread is the only one that touches the result list.

#include "core/catalogue.h"
#include "core/filesystem.h"
#include "core/gitindex.h"
#include "core/resultlistmodel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Varnolt {

// What the user answers while Delete All runs. The session words every
// question; an implementation only shows it and returns the answer.
class DeletionQuestions {
public:
    enum class Answer { Yes, No, Cancel, All };
    enum class AfterFailure { GoOn, SkipAll, Stop };
    virtual ~DeletionQuestions() = default;

    // Once, before anything is deleted, when files are not confirmed one by
    // one (confirmAllText): whether to go on.
    virtual bool confirmAll(const QString& Text) = 0;
    // Before the first per-file question, when the list was not built from
    // what the window shows now or is incomplete (deletionNotices).
    virtual void inform(const QString& Text) = 0;
    // For each file to be deleted while files are confirmed one by one
    // (confirmFileText). All stands for Yes to this file and every later one.
    virtual Answer confirmFile(const QByteArray& Path, const QString& Text) = 0;
    // Path could not be deleted (failureText). SkipAll goes on without
    // asking again; the skipped failures are listed at the end.
    virtual AfterFailure failed(const QByteArray& Path, std::error_code Error,
                                const QString& Text) = 0;
    // The start directory is no longer the one the list was built in
    // (folderChangedText); nothing is deleted.
    virtual void folderChanged(const QString& Text) = 0;
};

// What a list was built from.
struct ListFacts {
    QByteArray startDir;
    QString fileType; // the file type's description (or the masks given)
    bool includeSubdirs = false;
    // The search ran to its end; a cancelled or failed one did not.
    bool complete = false;
    // The start directory as it was then; none when it could not be opened.
    std::optional<DirIdentity> root;
    // What Git ignored: what it tracks by the time of deleting stays, as
    // Git itself never removes a tracked file.
    bool gitIgnored = false;
};

// What the window shows while the user deletes: questions say so when the
// list was built elsewhere. Empty members are not compared (the command
// line shows nothing).
struct ShownNow {
    QByteArray directory;
    QString fileType;
};

struct DeleteSummary {
    int deleted = 0;
    int keptWithoutSource = 0; // spared by the Match rule
    int failed = 0;
    std::int64_t bytesFreed = 0;
    int keptTracked = 0; // tracked by Git since the list was built
    // Kept because Git could not tell, just before, whether it keeps them
    // (a repository that cannot be read).
    int keptUndecided = 0;
    // A failure that stopped the run before its end (out of memory, ...),
    // with what it said where it is not one the program knows.
    std::error_code stoppedBy;
    std::string stoppedDetail;
};

struct SkippedFailure {
    QByteArray path;
    std::error_code error;
};

// A folder the search could not read, and why.
struct UnreadableFolder {
    QByteArray path;
    std::error_code error;
};

// "12,403 files", "5 folders", "2 files and 5 folders"
QString entriesText(const ListTally& Tally);
// "12,403 files, 1.2 GB", "5 folders with 1,234 files, 3.1 MB"
QString tallyText(const ListTally& Tally);
// A run that a failure stopped before its end (DeleteSummary::stoppedBy):
// why, and that what is left stays listed.
QString deletionStoppedText(bool ToTrash, const DeleteSummary& Summary);
// The lines that come before a deletion's questions when the list was not
// built from what the window shows now.
QStringList deletionNotices(const ListFacts& Facts, const ShownNow& Shown);
// The texts of the questions, for deleting or (ToTrash) for moving to the
// trash. Sizes are in the units the desktop shows.
QString confirmAllText(bool ToTrash, const ListTally& Tally, const ListFacts& Facts,
                       const QStringList& Notices);
QString confirmFileText(bool ToTrash, const QByteArray& Path, std::int64_t Bytes);
QString failureText(bool ToTrash, const QByteArray& Path, std::error_code Error);
QString folderChangedText(const QByteArray& StartDir);
// The failures a run skipped with Skip All: one line each, at most 100.
QString skippedFailuresText(bool ToTrash, const std::vector<SkippedFailure>& Failures);
// "3 folders could not be read", and each of them with why (at most 100
// lines, then how many more).
QString unreadableSummaryText(size_t Folders);
QString unreadableFoldersText(const std::vector<UnreadableFolder>& Folders);
// Why a folder could not be read, in plain words.
std::string folderReadFailureReason(std::error_code Error);
// A search that could not go on (out of file handles, out of memory, a
// failure the program did not expect, with what it said of itself).
QString searchFailedText(std::error_code Error, const std::string& Detail = std::string());
// "Spared: 3 tracked", the counters row's note; with Undecided, the matches
// kept because Git could not tell.
QString sparedText(int Tracked, int Undecided = 0);
// A Git repository that cannot be read (or a folder whose ignore rules
// cannot be), found at Path: one line, saying that nothing in it is listed.
QString gitProblemText(const QByteArray& Path, const GitProblem& Problem);
// "Git could not be read in 2 folders: nothing in them is listed".
QString gitProblemsSummaryText(size_t Folders);
// The line under a list of what Git ignores built outside any work tree.
QString outsideGitText();
// What a run did, in one line: "3 deleted, 1 kept (no .pas), 0 failed,
// 2.0 kB freed" (moved to the trash: "3 moved to the trash, ..., 2.0 kB
// moved").
QString deleteSummaryText(bool ToTrash, const DeleteSummary& Summary);
// The result group's caption: "Results: 308 files in /src (Editor backup
// files)", ", incomplete" after a cancelled search; Dir is the directory as
// it is to be shown (shortened to fit).
QString resultsCaption(const ListTally& Tally, const QString& Dir, const ListFacts& Facts,
                       bool Searching);

struct DeleteOptions {
    bool confirmEach = true; // one question per file, else one for all
    bool matchUnits = true;  // spare compiled units without their source
    bool toTrash = false;    // move to the desktop's trash instead
    // Checks before each entry that Git does not track it by now.
    bool spareTracked = false;
    // Nobody can stop the run once the one question is answered: every
    // failure is only reported and the run goes on (a script). Files are
    // then deleted on several threads; what is deleted, the failures and
    // the order they are reported in stay those of a run on one thread.
    bool unattended = false;
    ShownNow shown;
};

// The Match rule: a compiled unit (a path ending in ".dcu", letters a to z
// compared without case) is deleted only when its source, the same path
// ending in ".PAS" in any letter case, stands beside it.
bool isCompiledUnit(const QByteArray& Path);

QByteArray sourceOfUnit(const QByteArray& Path);

// The current entry after Remove From List took the Removed rows out of a
// list whose current row was Current: the same entry if it stayed, else the
// first entry after the block it went with (the last entry when the block
// ended the list), so that Delete again goes on from there; nullopt when
// nothing is left or nothing was current.
std::optional<int> currentRowAfterRemoval(int Current, const std::vector<bool>& Removed);

struct SearchRequest {
    QByteArray startDir;
    QStringList masks;
    bool includeSubdirs = true;
    QString fileType; // how the list names it
    // Whether the files' sizes and times are read (the window shows them).
    bool readFacts = true;
    // Shell patterns of folder names never entered.
    QStringList exclude;
    // Files a Git repository tracks are left out of the list.
    bool spareTracked = false;
    // What Git ignores is listed instead of what masks match.
    bool listIgnored = false;

    // A search for the catalogue entry Type in StartDir.
    static SearchRequest forType(const FileType& Type, const QByteArray& StartDir);
};

class CleanupSession : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Searching, Deleting };

    explicit CleanupSession(QObject* Parent = nullptr);
    // A run still going is stopped after its current file, and any question
    // it waits on is abandoned.
    ~CleanupSession() override;

    ResultListModel& results() { return m_results; }
    const ResultListModel& results() const { return m_results; }

    // Walks StartDir once, in the directory opened at the start, and fills
    // the list and the counters, on this thread. Returns why StartDir could
    // not be searched (walkErrorText words it): it cannot be entered, or it
    // lies in version control's records (Errc::VersionControlRecords).
    std::error_code buildList(const SearchRequest& Request);
    // The same on a thread of its own: progress() while it runs, then
    // finished(); lastError() tells how it ended. Nothing happens when a
    // run is going on.
    void startBuildList(const SearchRequest& Request);

    // Deletes the listed files (or moves them to the trash), inside the very
    // directory the list was built in, asking Questions as Options say.
    // Only the entries listed when it starts are ever visited. Deleted
    // entries leave the list.
    DeleteSummary deleteAll(const DeleteOptions& Options, DeletionQuestions& Questions);
    // The same on a thread of its own; Questions are asked on this thread,
    // and must live until finished(). lastSummary() and skippedFailures()
    // tell what it did.
    void startDeleteAll(const DeleteOptions& Options, DeletionQuestions& Questions);

    // Stops a running search or deletion after the current file.
    void cancel();
    State state() const { return m_state; }
    bool isBusy() const { return m_state != State::Idle; }
    bool isSearching() const { return m_state == State::Searching; }
    bool isDeleting() const { return m_state == State::Deleting; }

    // Facts of the last search.
    const ListFacts& facts() const { return m_facts; }
    const QByteArray& startDir() const { return m_facts.startDir; }
    bool searchedSubdirs() const { return m_facts.includeSubdirs; }
    std::int32_t totalDirs() const { return m_totalDirs; }
    std::int32_t filesFound() const { return m_filesFound; }
    // Matches left out because Git tracks them.
    std::int32_t spared() const { return m_spared; }
    // Matches left out because Git could not tell whether it keeps them.
    std::int32_t undecided() const { return m_undecided; }
    // The Git repositories the last search could not read, by path: nothing
    // in them was listed.
    const std::vector<std::pair<QByteArray, GitProblem>>& gitProblems() const {
        return m_gitProblems;
    }
    // The last search listed what Git ignores, and no folder it searched
    // was in a Git work tree.
    bool outsideGit() const { return m_outsideGit; }
    int filesListed() const { return m_results.count(); }

    // How the last run ended: why the search failed (the start directory
    // could not be entered, or the search could not go on), and what an
    // unexpected failure said of itself (searchFailedText words both).
    std::error_code lastError() const { return m_lastError; }
    const std::string& lastErrorDetail() const { return m_failureDetail; }
    // The folders the last search could not read, by path.
    const std::vector<UnreadableFolder>& unreadableFolders() const { return m_unreadable; }
    const DeleteSummary& lastSummary() const { return m_summary; }
    bool lastDeletionToTrash() const { return m_toTrash; }
    const std::vector<SkippedFailure>& skippedFailures() const { return m_skipped; }
    // While deleting: the entries visited and deleted so far, and how many
    // the run started with.
    int deletionTotal() const { return m_deleteTotal; }
    int deletedSoFar() const { return m_deletedSoFar; }

    // Takes the flagged entries out of the list; returns how many. Nothing
    // is taken out while a run is going on.
    int removeRows(const std::vector<bool>& Rows);

    // Called on the run's thread after each directory searched, each file
    // found and each entry visited by a deletion: tests pause there, or
    // change the tree between two steps.
    void setStepHook(std::function<void()> Hook) { m_stepHook = std::move(Hook); }

signals:
    // The list or the counters changed while a run goes on (at most every
    // kRefreshMs, and less often when bringing the list up to date costs).
    void progress();
    // A run ended; the session is idle again.
    void finished();

public:
    static constexpr int kRefreshMs = 40;

private:
    class AskOnSessionThread;
    class SearchSink;
    struct DeletionRun;

    bool prepareSearch(const SearchRequest& Request);
    std::error_code search(const SearchRequest& Request);
    void endSearch(std::error_code Error);
    DeletionRun* prepareDeletion(const DeleteOptions& Options);
    // Counts into Summary as it goes: a run that fails part way keeps what
    // it counted.
    void runDeletion(DeletionRun& Run, DeletionQuestions& Questions, DeleteSummary& Summary);
    void endDeletion(const DeleteSummary& Summary);
    // Brings the list up to date with what the run found or deleted.
    void refresh();
    void applyDeletions();
    void startWorker(std::function<void()> Work);
    void step();

    ResultListModel m_results;
    ListFacts m_facts;
    std::mutex m_unreadableMutex;
    std::vector<UnreadableFolder> m_unreadable;
    std::atomic<std::int32_t> m_totalDirs{0};
    std::atomic<std::int32_t> m_filesFound{0};
    std::atomic<std::int32_t> m_spared{0};
    std::atomic<std::int32_t> m_undecided{0};
    std::vector<std::pair<QByteArray, GitProblem>> m_gitProblems;
    bool m_outsideGit = false;
    std::atomic<int> m_deletedSoFar{0};
    int m_deleteTotal = 0;
    State m_state = State::Idle;
    std::atomic<bool> m_stop{false};
    // The opened start directory, from the search's thread to endSearch.
    std::optional<DirIdentity> m_foundRoot;
    std::error_code m_lastError;
    // A failure of the list's own thread while the run went on, and what an
    // unexpected failure said of itself.
    std::error_code m_refreshFailure;
    std::string m_failureDetail;
    DeleteSummary m_summary;
    bool m_toTrash = false;
    std::vector<SkippedFailure> m_skipped;
    std::unique_ptr<DeletionRun> m_deletion;
    std::function<void()> m_stepHook;
    std::thread m_worker;
    QTimer m_refreshTimer;
    // Set when the session goes away: a question the run waits on is never
    // answered.
    std::shared_ptr<std::atomic<bool>> m_abandoned;
};

} // namespace Varnolt
