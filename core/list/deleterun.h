// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One deletion, Delete All or Delete Selected: deletes (or moves to the
// trash) the entries of a copy of the list, or of its selected rows, taken
// as it stood when the user confirmed, inside the very directory it was
// built in, asking the user's questions as the options say. It runs on the
// caller's thread (run(): the command line) or on a thread of its own
// (start(): the window); either way its outcome is one value, returned or
// sent with finished() once its thread has ended.

#include "list/resultlistmodel.h"
#include "list/runresults.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
    // What a confirmed deletion does: moves to the trash, where it can be
    // undone, or removes for good (asked with a warning).
    enum class Gravity { Recoverable, Permanent };
    virtual ~DeletionQuestions() = default;

    // Once, before anything is deleted, when files are not confirmed one by
    // one (confirmAllText): whether to go on.
    virtual bool confirmAll(const QString& text, Gravity gravity) = 0;
    // Before the first per-file question, when the list was not built from
    // what the window shows now or is incomplete (deletionNotices).
    virtual void inform(const QString& text) = 0;
    // For each file to be deleted while files are confirmed one by one
    // (confirmFileText). All stands for Yes to this file and every later one.
    virtual Answer confirmFile(const QByteArray& path, const QString& text, Gravity gravity) = 0;
    // path could not be deleted (failureText). SkipAll goes on without
    // asking again; the skipped failures are listed at the end.
    virtual AfterFailure failed(const QByteArray& path, std::error_code error,
                                const QString& text) = 0;
    // The start directory is no longer the one the list was built in
    // (folderChangedText); nothing is deleted.
    virtual void folderChanged(const QString& text) = 0;
    // After the overall question (or before the first per-file one), when
    // what is to go takes most of what the search met (DeletionBrake,
    // brakeText): whether to go on all the same. Nothing is deleted without
    // a yes.
    virtual bool confirmMost(const QString& text, Gravity gravity) = 0;
};

// The brake on a deletion that takes most of a tree: masks that list nearly
// every name ("*[!~]", or "*/%*.*", which lists every folder holding a file
// with a dot) are not refused by the browse-only rule, so a deletion that
// takes more than half of the entries the search met (files and folders,
// counting a folder listed whole once), and at least kEntries of them, is
// asked about a second time; the command line refuses it without
// --allow-most.
struct DeletionBrake {
    static constexpr int kPercent = 50;
    static constexpr std::int64_t kEntries = 100;
    static bool applies(std::int64_t taken, std::int64_t met) {
        return taken >= kEntries && taken * 100 > met * kPercent;
    }
};

struct DeleteOptions {
    bool confirmEach = true; // one question per file, else one for all
    bool matchUnits = true;  // spare compiled units without their source
    bool toTrash = false;    // move to the desktop's trash instead
    // Checks before each entry that Git does not track it by now (as
    // well as when the list was built sparing what Git tracks).
    bool spareTracked = false;
    // Nobody can stop the run once the one question is answered: every
    // failure is only reported and the run goes on (a script).
    bool unattended = false;
    ShownNow shown;
    // Where the run records what it moved to the trash, for Undo (or that
    // it deleted for good); empty: nowhere.
    std::string undoRecordPath;
    // Set from outside the run (a termination signal's handler): the run
    // stops after the entries it is at, as Cancel does. Must outlive the
    // run.
    const std::atomic<bool>* stopRequested = nullptr;
};

// The Match rule: a compiled unit (a path ending in ".dcu", letters a to z
// compared without case) is deleted only when its source, the same path
// ending in ".PAS" in any letter case, stands beside it.
bool isCompiledUnit(const QByteArray& path);

QByteArray sourceOfUnit(const QByteArray& path);

class DeleteRun : public QObject {
    Q_OBJECT
public:
    // Deletes the entries of list, a list built as facts say (or scope's
    // part of it, which its overall question names), asking questions on
    // the run's thread (which must live until the run ends).
    // Confirmed as a whole, entries are removed on several lanes; they are
    // counted and failures asked about in the list's order, and a failure
    // holds every entry after it until it is answered. stepHook, if any, is
    // called after each entry visited, on the lane that visited it (tests
    // pause there, or change the tree).
    DeleteRun(DeleteOptions options, DeleteScope scope, ListFacts facts,
              std::shared_ptr<const ListSnapshot> list, DeletionQuestions& questions,
              std::function<void()> stepHook, QObject* parent = nullptr);
    // A run still going is stopped after its current entry and waited for;
    // finished() is not sent.
    ~DeleteRun() override;

    // The whole deletion on this thread.
    DeleteOutcome run();
    // The same on a thread of its own; finished() follows on this thread.
    void start();
    // Stops after the current entry.
    void cancel() { m_stop = true; }

    const DeleteOptions& options() const { return m_options; }
    // The entries the run may visit, and how many of them are deleted so
    // far.
    int total() const { return m_list->count(); }
    int deletedSoFar() const { return m_deletedSoFar; }
    // The entries deleted since the last call, by their index in the run's
    // list (not by the rows they stand in now).
    std::vector<int> takeDeleted();

signals:
    void finished(const Varnolt::DeleteOutcome& outcome);

private:
    // Counts into result as it goes: a run that fails part way keeps what
    // it counted.
    void deleteEntries(DeleteOutcome& result);
    DeleteOutcome runCaught();
    void step();

    DeleteOptions m_options;
    const DeleteScope m_scope;
    const ListFacts m_facts;
    const QStringList m_notices;
    const std::shared_ptr<const ListSnapshot> m_list;
    DeletionQuestions& m_questions;
    const std::function<void()> m_stepHook;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_deletedSoFar{0};
    std::mutex m_mutex;
    std::vector<int> m_deleted; // since takeDeleted() last took them
    std::thread m_thread;
};

} // namespace Varnolt
