// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Undo of the last clean-up: what a run moved to the trash, recorded in a
// file beside the settings so that it survives a restart, and put back
// from the trash to where it was, as the desktop's trash is restored from
// (its file back from files/, its info file removed). Only the entries the
// record names are touched, and only while they are the very ones moved
// (the same device and inode): whatever else the trash holds is never
// looked at. An entry is the one moved while its device, inode and status
// change time in the trash are those recorded.
//
// The window and the command line may both change the record at once (a
// clean-up ends while an Undo runs): every change holds its lock, and an
// Undo reads the record again under it, so that no change is lost and no
// entry is put back twice. An entry goes back only through folders that no
// other user can change (see restoreFromTrash).

#include "deletion/trash.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace Varnolt {

struct UndoRecord {
    // When the run ended, in seconds since the epoch; 0 for no run.
    std::int64_t when = 0;
    // The last clean-up deleted for good: nothing can be undone.
    bool permanent = false;
    std::vector<TrashedEntry> entries;

    bool canUndo() const { return !permanent && !entries.empty(); }
    // The entries' bytes together; the largest number held where they add
    // up to more (a record can say anything).
    std::int64_t bytes() const;

    // The largest record read or written: a clean-up of a million entries
    // fits many times over, and nothing larger is taken into memory.
    static constexpr std::int64_t kMaxBytes = std::int64_t{256} * 1000 * 1000;

    // The record's file in the folder of the settings file settingsFile.
    static std::string pathBeside(const std::string& settingsFile);
    // Reads the record at path: none (an empty record) where there is no
    // file; a damaged file (a number out of its range included) is an error
    // (Errc::DamagedRecord) and an empty record, never a guess, and so is
    // anything that is not a regular file (Errc::NotRegularFile, read
    // without waiting on a FIFO) or a file larger than kMaxBytes
    // (Errc::RecordTooLarge). It takes no lock: a record is only ever
    // replaced whole, so a reader sees one or the other, and the window
    // never waits for an Undo to show what can be undone. What acts on
    // the record reads it again under the lock.
    static UndoRecord load(const std::string& path, std::error_code& error);
    // Writes it whole or not at all, under the record's lock (a new file of
    // a name of its own, renamed over the old one); an empty record removes
    // the file.
    std::error_code save(const std::string& path) const;
};

// The lock every change of the record at recordPath holds while it lives: a
// file beside it (the record itself is replaced, so it cannot carry the
// lock), made where it is missing. Waits while another holds it, at most
// wait, and no longer once stop (when given) is set: error() tells a lock
// not had (Errc::RecordBusy, or the system's reason), and stopped() a wait
// given up for stop.
class UndoRecordLock {
public:
    static constexpr std::chrono::milliseconds kWait{10000};

    explicit UndoRecordLock(const std::string& recordPath, const std::atomic<bool>* stop = nullptr,
                            std::chrono::milliseconds wait = kWait);
    std::error_code error() const { return m_error; }
    bool stopped() const { return m_stopped; }

private:
    UniqueFd m_fd;
    std::error_code m_error;
    bool m_stopped = false;
};

// Why an entry was not put back.
enum class RestoreProblem {
    GoneFromTrash, // emptied, restored by another program, or not the entry moved
    PlaceTaken,    // something is at its original path by now; it stays in the trash
    Failed,        // the system refused, or the way is unsafe (error says why); it stays
};

struct NotRestored {
    TrashedEntry entry;
    RestoreProblem problem;
    std::error_code error;
    // The folder on the way that was refused (Errc::FolderOfAnotherUser,
    // Errc::FolderWritableByOthers), else empty.
    std::string folder;
};

struct RestoreOutcome {
    // The record could not be read or written (nothing, or not everything,
    // may have been put back).
    std::error_code error;
    // When the run that is undone ended.
    std::int64_t when = 0;
    int restored = 0;
    // Where the entries put back are again (their original paths).
    std::vector<std::string> putBack;
    // Entries found at their places already, the very ones moved (another
    // program put them back): nothing was left to do for them.
    int alreadyBack = 0;
    // What was put back, in bytes; the largest number held where the
    // record's sizes add up to more.
    std::int64_t bytes = 0;
    std::vector<NotRestored> notRestored;
    // What may still be put back later (the entries kept in the trash, and
    // those not tried when the run was stopped).
    std::vector<TrashedEntry> left;
    // Stopped (Cancel, a termination signal) before every entry was tried.
    bool cancelled = false;
    // Another clean-up was recorded after the question: nothing was put
    // back without a question of its own.
    bool superseded = false;
    bool complete() const { return notRestored.empty() && !cancelled && !superseded; }
};

// How a run of Undo goes.
struct UndoControl {
    // The record the user agreed to put back (the question said what it
    // holds): entries recorded since by another clean-up are never put back
    // on that answer. Null: whatever the record holds.
    const UndoRecord* agreed = nullptr;
    // Asked before each entry and while the record's lock is awaited: the
    // run stops there, and what was not tried stays recorded.
    const std::atomic<bool>* stop = nullptr;
    // Called on the run's thread after each entry (tests hold the run
    // there).
    std::function<void()> step;
};

// Puts back each entry of record: renamed from the trash's files/ to its
// original path, never over anything there (renameat2 with
// RENAME_NOREPLACE); its info file is removed once it is back. Whole
// folders come back whole. The way back is walked from the root one folder
// at a time, each opened from the one before without following a link and
// checked on that very descriptor: every folder on it must be the user's
// own or root's, root's only where no other user may write to it (a
// sticky one such as /tmp may be passed through, but never taken as the
// folder the entry goes into), else the entry stays in the trash
// (Errc::FolderOfAnotherUser, Errc::FolderWritableByOthers). A folder on
// the way that is gone is made again by the user, with the user's default
// permissions but never writable by group or others.
RestoreOutcome restoreFromTrash(const std::vector<TrashedEntry>& entries,
                                const UndoControl& control = {});

// Undoes the clean-up recorded at recordPath, holding the record's lock
// from its reading to its writing: puts its entries back, and keeps in the
// record only those still in the trash that could not be (their place was
// taken, or the system refused) or were not tried, for another try.
RestoreOutcome undoRecordedCleanUp(const std::string& recordPath, const UndoControl& control = {});

} // namespace Varnolt
