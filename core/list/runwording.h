// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words of Build List and Delete All: the questions, the summaries, the
// captions and the reasons, in the user's language. Only wording: what a
// run does lives in buildrun and deleterun.

#include "deletion/trashundo.h"
#include "git/gitindex.h"
#include "list/resultlistmodel.h"
#include "list/runresults.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace Varnolt {

// "12,403 files", "5 folders", "2 files and 5 folders"
QString entriesText(const ListTally& tally);
// "12,403 files, 1.2 GB", "5 folders with 1,234 files, 3.1 MB"
QString tallyText(const ListTally& tally);
// The counters' captions, the same in the window and in the printout:
// "Total Dirs:" (folders searched), "Entries Found:" (files and folders
// listed whole, a folder counting once, however many files it holds) and
// "Listed:" (what the list holds, as tallyText words it).
enum class Counter { TotalDirs, EntriesFound, Listed };
QString countersCaption(Counter counter);
// A counter's number as the user's language writes it: "1,374", "1.374".
QString counterText(std::int64_t count);
// A run that a failure stopped before its end (DeleteSummary::stoppedBy):
// why, and that what is left stays listed.
QString deletionStoppedText(bool toTrash, const DeleteSummary& summary);
// The filters a list was built with, in one line: "with subfolders, any
// age, no skipped folders, tracked files spared" (the same words in the
// caption's tooltip, the questions, --verbose and the dry run).
QString filtersText(const ListFilters& filters);
// The lines that come before a deletion's questions when the list was not
// built from what the window shows now.
QStringList deletionNotices(const ListFacts& facts, const ShownNow& shown);
// The texts of the questions, for deleting or (toTrash) for moving to the
// trash. Sizes are in the units the desktop shows. The overall question
// names what it takes: the files in the list, or the selected ones (tally
// counts those alone).
QString confirmAllText(bool toTrash, const ListTally& tally, const ListFacts& facts,
                       const QStringList& notices, DeleteScope scope = DeleteScope::All);
QString confirmFileText(bool toTrash, const QByteArray& path, std::int64_t bytes);
// The brake's second question (DeletionBrake): how much of what the search
// met the deletion takes.
QString brakeText(bool toTrash, const ListTally& tally, const ListFacts& facts);
// Why an entry was kept just before it went (KeptEntry), for a list built
// as facts say: "changed since the list was built", "newer than 30 days
// now", "tracked by version control now"; and the same after the entry's path.
QString keptReasonText(std::error_code reason, const ListFacts& facts);
QString keptEntryText(const KeptEntry& entry, const ListFacts& facts);
QString failureText(bool toTrash, const QByteArray& path, std::error_code error);
QString folderChangedText(const QByteArray& startDir);
// The failures a run skipped with Skip All: one line each, at most 100.
QString skippedFailuresText(bool toTrash, const std::vector<SkippedFailure>& failures);
// "3 folders could not be read", and each of them with why (at most 100
// lines, then how many more).
QString unreadableSummaryText(size_t folders);
QString unreadableFoldersText(const std::vector<UnreadableFolder>& folders);
// Why a folder could not be read, in plain words.
std::string folderReadFailureReason(std::error_code error);
// A search that could not go on (out of file handles, out of memory, a
// failure the program did not expect, with what it said of itself).
QString searchFailedText(std::error_code error, const std::string& detail = std::string());
// "Spared: 3 tracked", the counters row's note; with undecided, the matches
// kept because version control could not tell, and with notBuildFolders, the folders
// named by their CMakeCache.txt that may hold sources ("Spared: 1 tracked,
// 2 folders that may hold sources").
QString sparedText(int tracked, int undecided = 0, int notBuildFolders = 0);
// Why a folder named by its CMakeCache.txt was kept: "CMake was configured
// here from /p, but main.c was there before".
QString notBuildFolderText(const CMakeBuildFolder::Verdict& why);
// Why one entry was spared: "Git tracks /a/b/x.js", "it holds the
// Mercurial work tree /a/lib", "it is a Git work tree", "Subversion tracks
// it", "it holds a repository", or what
// notBuildFolderText says.
QString sparedReasonText(const SparedEntry& entry);
// The same with the entry: "spared /a/node_modules/: Git tracks
// /a/node_modules/x.js".
QString sparedEntryText(const SparedEntry& entry);
// A work tree whose records cannot be read (or a folder whose Git ignore rules
// cannot be), found at path: one line, saying that nothing in it is listed.
QString recordsProblemText(const QByteArray& path, const RecordsProblem& problem);
// "Git could not be read in 2 folders: nothing in them is listed", a part
// for each system whose records could not be read.
QString
recordsProblemsSummaryText(const std::vector<std::pair<QByteArray, RecordsProblem>>& problems);
// The line under a list of what Git ignores built outside any work tree.
QString outsideGitText();
// What a run did, in one line: "3 deleted, 1 kept (no .pas), 0 failed,
// 2.0 kB freed" (moved to the trash: "3 moved to the trash, ..., 2.0 kB
// moved").
QString deleteSummaryText(bool toTrash, const DeleteSummary& summary);

// Undo of the last clean-up: the question ("Put back 3 files and 1 folder,
// 2.9 kB, moved to the trash on 12/14/26 10:00?"), why it cannot be done,
// what came back and what did not (one line per entry not put back).
QString undoQuestionText(const UndoRecord& record);
QString undoUnavailableText(const UndoRecord& record, std::error_code error);
QString restoreSummaryText(const RestoreOutcome& outcome);
// After Undo: that the entries put back in the list's folder are not in
// the list, and how to list them.
QString putBackNotListedText(int entries);
QString notRestoredText(const NotRestored& entry);
// The result group's caption: "Results: 308 files in /src (Editor backup
// files)", with the filters that leave entries out (", older than 30 days,
// skipping vendor"), ", incomplete" after a cancelled search; dir is the
// directory as it is to be shown (shortened to fit).
QString resultsCaption(const ListTally& tally, const QString& dir, const ListFacts& facts,
                       bool searching);

} // namespace Varnolt
