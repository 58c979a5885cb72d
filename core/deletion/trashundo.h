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

#include "deletion/trash.h"

#include <cstdint>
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
    std::int64_t bytes() const;

    // The record's file in the folder of the settings file settingsFile.
    static std::string pathBeside(const std::string& settingsFile);
    // Reads the record at path: none (an empty record) where there is no
    // file; a damaged file is an error (Errc::DamagedRecord) and an empty
    // record, never a guess.
    static UndoRecord load(const std::string& path, std::error_code& error);
    // Writes it whole or not at all (a new file renamed over the old one);
    // an empty record removes the file.
    std::error_code save(const std::string& path) const;
};

// Why an entry was not put back.
enum class RestoreProblem {
    GoneFromTrash, // emptied, restored by another program, or not the entry moved
    PlaceTaken,    // something is at its original path by now; it stays in the trash
    Failed,        // the system refused (error says why); it stays in the trash
};

struct NotRestored {
    TrashedEntry entry;
    RestoreProblem problem;
    std::error_code error;
};

struct RestoreOutcome {
    // The record could not be read or written (nothing, or not everything,
    // may have been put back).
    std::error_code error;
    // When the run that is undone ended.
    std::int64_t when = 0;
    int restored = 0;
    std::int64_t bytes = 0;
    std::vector<NotRestored> notRestored;
    // What may still be put back later (the entries kept in the trash).
    std::vector<TrashedEntry> left;
    bool complete() const { return notRestored.empty(); }
};

// Puts back each entry of record: renamed from the trash's files/ to its
// original path, never over anything there (renameat2 with
// RENAME_NOREPLACE), a folder on the way that is gone made again with the
// user's default permissions; its info file is removed once it is back.
// Whole folders come back whole.
RestoreOutcome restoreFromTrash(const std::vector<TrashedEntry>& entries);

// Undoes the clean-up recorded at recordPath: puts its entries back, and
// keeps in the record only those still in the trash that could not be
// (their place was taken, or the system refused), for another try.
RestoreOutcome undoRecordedCleanUp(const std::string& recordPath);

} // namespace Varnolt
