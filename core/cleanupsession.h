// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Build List, Delete All and Remove From List as plain logic: the walk, the
// counters, the result list, the Match rule, the order of questions and the
// removal bookkeeping. The main window shows the session and answers its
// questions with message boxes; the command line and tests answer directly.

#include "core/fileiterator.h"
#include "core/filesystem.h"
#include "core/messagepump.h"
#include "core/resultlistmodel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace Varnolt {

// What the user answers while Delete All runs.
class DeletionQuestions {
public:
    enum class Answer { Yes, No, Cancel, All };
    virtual ~DeletionQuestions() = default;

    // Once, before anything is deleted, when files are not confirmed one by
    // one: whether to go on with Files listed files of Bytes() in all
    // (confirmAllText). Bytes reads every file's size, which takes a while
    // on a long list: only a question that shows the size calls it.
    virtual bool confirmAll(int Files, const std::function<std::int64_t()>& Bytes) = 0;
    // For each file to be deleted while files are confirmed one by one
    // (confirmFileText). All stands for Yes to this file and every later one.
    virtual Answer confirmFile(const QByteArray& Path, std::int64_t Bytes) = 0;
    // Path could not be deleted (failureText); false stops the run.
    virtual bool continueAfterFailure(const QByteArray& Path, std::error_code Error) = 0;
    // The start directory is no longer the one the list was built in
    // (folderChangedText); nothing is deleted.
    virtual void folderChanged(const QByteArray& StartDir) = 0;
};

// The texts of those questions, for deleting or (ToTrash) for moving to the
// trash. Sizes are in the units the desktop shows.
QString confirmAllText(bool ToTrash, int Files, std::int64_t Bytes);
QString confirmFileText(bool ToTrash, const QByteArray& Path, std::int64_t Bytes);
QString failureText(bool ToTrash, const QByteArray& Path, std::error_code Error);
QString folderChangedText(const QByteArray& StartDir);
// "12,403 files, 1.2 GB"
QString filesAndSize(int Files, std::int64_t Bytes);
struct DeleteSummary;
// What a run did, in one line: "3 deleted, 1 kept (no .pas), 0 failed,
// 2.0 kB freed" (moved to the trash: "3 moved to the trash, ..., 2.0 kB
// moved").
QString deleteSummaryText(bool ToTrash, const DeleteSummary& Summary);

struct DeleteOptions {
    bool confirmEach = true; // one question per file, else one for all
    bool matchUnits = true;  // spare compiled units without their source
    bool toTrash = false;    // move to the desktop's trash instead
    // Nobody can stop the run once the one question is answered: every
    // failure is only reported and the run goes on (a script). Files are
    // then deleted on several threads; what is deleted, the failures and
    // the order they are reported in stay those of a run on one thread.
    bool unattended = false;
};

struct DeleteSummary {
    int deleted = 0;
    int keptWithoutSource = 0; // spared by the Match rule
    int failed = 0;
    std::int64_t bytesFreed = 0;
};

// The Match rule: a compiled unit (a path ending in ".dcu", letters a to z
// compared without case) is deleted only when its source, the same path
// ending in ".PAS" in any letter case, stands beside it.
bool isCompiledUnit(const QByteArray& Path);

QByteArray sourceOfUnit(const QByteArray& Path);

// The current entry after Remove From List took entries out of a list whose
// current entry was Remembered and which has Left entries now: the
// remembered one if it is still there, else the last; nullopt when the
// current entry is left as it is.
std::optional<int> currentRowAfterRemoval(int Remembered, int Left);

class CleanupSession : public QObject {
    Q_OBJECT
public:
    explicit CleanupSession(QObject* Parent = nullptr);
    ~CleanupSession() override;

    ResultListModel& results() { return m_results; }
    const ResultListModel& results() const { return m_results; }

    // Where input is let in while a search or a deletion runs: by default a
    // throttled pump that also brings the list up to date and emits
    // progress(); tests may want every chance taken.
    void setMessagePump(MessagePump* Pump);

    // Walks StartDir once per mask, each walk in the directory opened at the
    // start, and fills the list and the counters. Returns why StartDir could
    // not be entered (walkErrorText words it); what was found stays listed.
    std::error_code buildList(const QByteArray& StartDir, const QStringList& Masks,
                              bool IncludeSubdirs);
    // Stops a running search or deletion after the current file.
    void cancel();
    bool isSearching() const { return m_searching; }
    bool isDeleting() const { return m_deleting; }

    // Facts of the last search.
    const QByteArray& startDir() const { return m_startDir; }
    bool searchedSubdirs() const { return m_searchedSubdirs; }
    std::int32_t totalDirs() const { return m_totalDirs; }
    std::int32_t filesFound() const { return m_filesFound; }
    int filesListed() const { return m_results.count(); }

    // Deletes the listed files (or moves them to the trash), inside the very
    // directory the list was built in, asking Questions as Options say.
    // Deleted entries leave the list.
    DeleteSummary deleteAll(const DeleteOptions& Options, DeletionQuestions& Questions);

    // Takes the flagged entries out of the list; returns how many.
    int removeRows(const std::vector<bool>& Rows);

signals:
    // The list or the counters changed while a search or deletion runs.
    void progress();

private:
    void refresh();

    ResultListModel m_results;
    FileIterator m_walker;
    std::unique_ptr<MessagePump> m_ownPump;
    MessagePump* m_pump = nullptr;
    QByteArray m_startDir;
    bool m_searchedSubdirs = false;
    // The start directory the list was built in, as it was then.
    std::optional<DirIdentity> m_listRoot;
    std::int32_t m_totalDirs = 0;
    std::int32_t m_filesFound = 0;
    bool m_searching = false;
    bool m_deleting = false;
    bool m_stop = false;
    // While deleting: brings the list up to date with what is gone.
    std::function<void()> m_applyRemovals;
};

} // namespace Varnolt
