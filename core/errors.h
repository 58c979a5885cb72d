// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the core reports failure. Functions that can fail return a
// std::error_code (or take one by reference, as std::filesystem does): the
// system's errno values, or one of the program's own conditions below. The
// windows and the command line turn them into words. Exceptions are left for
// what no caller can handle: a count or a position outside its range.

#include <exception>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Varnolt {

// The program's own reasons for refusing something.
enum class Errc {
    MarkedReadOnly = 1,    // a file the owner may not write is never deleted
    FileReadOnly,          // a settings file made read-only is never replaced
    NotRegularFile,        // a FIFO or a device where a file should be
    FolderWriteProtected,  // the folder of a file cannot be written
    FolderMissing,         // the folder of a file does not exist
    ControlCharacter,      // a value with a control character cannot be stored
    FolderChanged,         // the start directory is no longer the one listed
    OutsideFolder,         // a path that is not below the folder it must be in
    PrinterRefused,        // the printer would not take or finish a job
    NoTrash,               // no trash can take a file
    UntrustedLink,         // a link of another user on the way to a folder
    HoldsMountPoint,       // a folder holds another file system
    FolderReplaced,        // a listed folder is not the one found any more
    VersionControlRecords, // version control's own records (.git) are never touched
    GitNotRepository,      // a ".git" that leads to no repository that can be read
    FormatUnknown,         // a repository's, an index's or other records' form not known here
    GitIndexDamaged,       // an index cut short, out of order or inconsistent
    GitIndexChecksum,      // an index whose bytes do not match its checksum
    GitTooCostly,          // reading a repository would cost more than one may
    GitWorkTreeUnplaced,   // where a repository is checked out cannot be told
    RecordsDamaged,        // version control's records cut short or inconsistent
    RecordsBusy,           // version control is writing its records right now
    RecordsNotRead,        // records of a system this program does not read
    RunFailed,             // a failure the program did not expect stopped a run
    BrowseOnly,            // masks that match every name never build a list
    DamagedRecord,         // a record of the program's own that cannot be read whole
    // An entry the list's own rules, asked again just before it goes, would
    // no longer list: it is kept.
    ChangedSinceListed, // its status changed after the list was built
    NewerNow,           // it is no longer older than the age the list asked for
    NoLongerListed,     // its masks, the folder markers or Skip folders no longer list it
    TrackedNow,         // version control tracks it by now
    UndecidedNow,       // version control cannot tell by now whether it keeps it
    // The record of the last clean-up, and the way back from the trash.
    RecordTooLarge,         // a record larger than any the program writes
    RecordBusy,             // another Undo or clean-up holds the record's lock too long
    FolderOfAnotherUser,    // a folder on the way back belongs to another user
    FolderWritableByOthers, // other users may write to a folder on the way back
};

const std::error_category& programCategory();
std::error_code make_error_code(Errc code);

// The system's text for errors of walks and directory changes, as the
// default error box shows them: "Invalid filename" for a path that does not
// exist or is no directory, a sentence of its own for a folder in version
// control's records, else "I/O error %d".
std::string walkErrorText(std::error_code error);

// An errno value as an error code, the one way the core makes them.
inline std::error_code systemError(int code) {
    return {code, std::generic_category()};
}

// What error says, as the user reads it: the program's reasons in their
// words, a system error in the system's ("Permission denied"), translated
// where the program knows the number. Safe on any thread: the system's
// text comes from strerror_r, never strerror.
std::string errorText(std::error_code error);

// errorText as a sentence of its own: first letter capital, a full stop.
std::string errorSentence(std::error_code error);

// errorText as the end of a sentence: first letter small, no full stop.
std::string errorReason(std::error_code error);

// Words of a caller's own for some system error numbers: texts marked with
// QT_TRANSLATE_NOOP("Texts", ...).
struct ErrnoWords {
    int code;
    const char* text;
};

// The translated words words has for error, when it is a system error
// with an entry there.
std::optional<std::string> ownWords(std::error_code error, std::initializer_list<ErrnoWords> words);

// The error that stands for the exception failure, as a run that it ended
// reports it: out of memory (ENOMEM), a count out of its range
// (EOVERFLOW), the system's own error, else Errc::RunFailed; detail
// receives what the exception says, for the last case.
std::error_code errorOfException(const std::exception_ptr& failure, std::string& detail);

// A count or a position out of its range ("Range check error"), or an
// arithmetic result that does not fit ("Integer overflow").
class RangeError : public std::runtime_error {
public:
    RangeError() : std::runtime_error("Range check error") {}
};

class OverflowError : public std::runtime_error {
public:
    OverflowError() : std::runtime_error("Integer overflow") {}
};

} // namespace Varnolt

template <> struct std::is_error_code_enum<Varnolt::Errc> : std::true_type {};
