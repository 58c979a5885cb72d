// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"
#include "texts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace Varnolt {

namespace {

// The text for a code is translated when message is called, so it follows the language in use at
// that moment.
class ProgramCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "varnolt"; }
    std::string message(int code) const override {
        switch (static_cast<Errc>(code)) {
        case Errc::MarkedReadOnly:
            return Texts::tr("marked read-only").toStdString();
        case Errc::FileReadOnly:
            return Texts::tr("the file is read-only").toStdString();
        case Errc::NotRegularFile:
            return Texts::tr("it is not a regular file").toStdString();
        case Errc::FolderWriteProtected:
            return Texts::tr("its folder is write-protected").toStdString();
        case Errc::FolderMissing:
            return Texts::tr("its folder does not exist").toStdString();
        case Errc::ControlCharacter:
            return Texts::tr("the value holds a control character").toStdString();
        case Errc::FolderChanged:
            return Texts::tr("the folder has changed").toStdString();
        case Errc::OutsideFolder:
            return Texts::tr("not inside the folder").toStdString();
        case Errc::PrinterRefused:
            return Texts::tr("the printer refused the job").toStdString();
        case Errc::NoTrash:
            return Texts::tr("no trash can take it").toStdString();
        case Errc::HoldsMountPoint:
            return Texts::tr("it holds another file system").toStdString();
        case Errc::FolderReplaced:
            return Texts::tr("the folder is not the one that was listed").toStdString();
        case Errc::VersionControlRecords:
            return Texts::tr("it belongs to the records version control keeps (such as .git), "
                             "which are never touched")
                .toStdString();
        case Errc::GitNotRepository:
            return Texts::tr("its .git does not lead to a repository that can be read")
                .toStdString();
        case Errc::FormatUnknown:
            return Texts::tr("it uses a format this program does not know").toStdString();
        case Errc::GitIndexDamaged:
            return Texts::tr("its index is damaged").toStdString();
        case Errc::GitIndexChecksum:
            return Texts::tr("its index does not match its checksum").toStdString();
        case Errc::GitTooCostly:
            return Texts::tr("reading it would take more files or settings than one repository "
                             "may have")
                .toStdString();
        case Errc::GitWorkTreeUnplaced:
            return Texts::tr("where it is checked out cannot be told (GIT_WORK_TREE is not set)")
                .toStdString();
        case Errc::RecordsDamaged:
            return Texts::tr("its records are damaged").toStdString();
        case Errc::RecordsBusy:
            return Texts::tr("it is writing its records right now").toStdString();
        case Errc::RecordsNotRead:
            return Texts::tr("this program does not read its records").toStdString();
        case Errc::BrowseOnly:
            return Texts::tr("the masks match every file or every folder: they can only browse")
                .toStdString();
        case Errc::DamagedRecord:
            return Texts::tr("the record of the last clean-up is damaged").toStdString();
        case Errc::ChangedSinceListed:
            return Texts::tr("changed since the list was built").toStdString();
        case Errc::NewerNow:
            return Texts::tr("newer than the age the list was built with now").toStdString();
        case Errc::NoLongerListed:
            return Texts::tr("the list's file type or Skip folders no longer take it")
                .toStdString();
        case Errc::TrackedNow:
            return Texts::tr("tracked by version control now").toStdString();
        case Errc::UndecidedNow:
            return Texts::tr("version control cannot tell now whether it keeps it").toStdString();
        case Errc::RunFailed:
            return Texts::tr("a failure the program did not expect").toStdString();
        case Errc::RecordTooLarge:
            return Texts::tr("it is larger than the 256 MB a record of this program may hold")
                .toStdString();
        case Errc::RecordBusy:
            return Texts::tr("it is in use by another Undo or clean-up").toStdString();
        case Errc::FolderOfAnotherUser:
            return Texts::tr("a folder on its way belongs to another user").toStdString();
        case Errc::FolderWritableByOthers:
            return Texts::tr("other users may write to a folder on its way").toStdString();
        case Errc::UntrustedLink:
            return Texts::tr("a folder on its way is reached through a symbolic link that belongs "
                             "to another user")
                .toStdString();
        }
        // Only an int that is not an Errc value, such as 0, gets here, because every enumerator
        // has a case above.
        return "unknown";
    }
};

} // namespace

// Error categories compare by address, so a second instance would make error == Errc::RunFailed
// false for a code built from the first; the function-local static is built once, even when
// several threads make the first call together.
const std::error_category& programCategory() {
    static const ProgramCategory category;
    return category;
}

// Together with the is_error_code_enum specialisation, this overload is found by argument lookup,
// so an Errc converts to a std::error_code wherever one is expected, as in the last return of
// errorOfException.
std::error_code make_error_code(Errc code) {
    return {static_cast<int>(code), programCategory()};
}

namespace {

// The system's texts for the numbers a user of this program meets, in its
// words so that they can be translated.
const ErrnoWords kSystemWords[] = {
    {EACCES, QT_TRANSLATE_NOOP("Texts", "Permission denied")},
    {EPERM, QT_TRANSLATE_NOOP("Texts", "Operation not permitted")},
    {ENOENT, QT_TRANSLATE_NOOP("Texts", "No such file or directory")},
    {ENOTDIR, QT_TRANSLATE_NOOP("Texts", "Not a directory")},
    {EISDIR, QT_TRANSLATE_NOOP("Texts", "Is a directory")},
    {ELOOP, QT_TRANSLATE_NOOP("Texts", "Too many levels of symbolic links")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("Texts", "File name too long")},
    {ENOSPC, QT_TRANSLATE_NOOP("Texts", "No space left on device")},
    {EDQUOT, QT_TRANSLATE_NOOP("Texts", "Disk quota exceeded")},
    {EROFS, QT_TRANSLATE_NOOP("Texts", "Read-only file system")},
    {EIO, QT_TRANSLATE_NOOP("Texts", "Input/output error")},
    {ENOMEM, QT_TRANSLATE_NOOP("Texts", "Cannot allocate memory")},
    {EMFILE, QT_TRANSLATE_NOOP("Texts", "Too many open files")},
    {ENFILE, QT_TRANSLATE_NOOP("Texts", "Too many open files in system")},
    {EBUSY, QT_TRANSLATE_NOOP("Texts", "Device or resource busy")},
    {EEXIST, QT_TRANSLATE_NOOP("Texts", "File exists")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("Texts", "Directory not empty")},
    {EXDEV, QT_TRANSLATE_NOOP("Texts", "Invalid cross-device link")},
    {EFBIG, QT_TRANSLATE_NOOP("Texts", "File too large")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("Texts", "Value too large for defined data type")},
    {EINVAL, QT_TRANSLATE_NOOP("Texts", "Invalid argument")},
    {EBADF, QT_TRANSLATE_NOOP("Texts", "Bad file descriptor")},
    {EPIPE, QT_TRANSLATE_NOOP("Texts", "Broken pipe")},
};

// strerror_r is the GNU one (it returns its text) or the POSIX one (it
// fills the buffer), as the C library has it.
[[maybe_unused]] const char* strerrorResult(int result, const char* buffer) {
    // The strerror_r form is chosen by its result type: the POSIX form returns 0 after filling the
    // buffer, and any other result leaves no text.
    return result == 0 ? buffer : nullptr;
}
// The GNU form returns the text itself, which need not lie in the buffer.
[[maybe_unused]] const char* strerrorResult(const char* result, const char*) {
    return result;
}

// On POSIX both categories carry errno numbers, so both go through the program's table and
// strerror_r.
bool isSystemError(std::error_code error) {
    return error.category() == std::generic_category() ||
           error.category() == std::system_category();
}

// The translated entry for code in words, if it has one.
template <typename Words> std::optional<std::string> wordsFor(int code, const Words& words) {
    // The first entry with the number wins; the text is translated here, at lookup, because
    // QT_TRANSLATE_NOOP only marks it for translation.
    for (const ErrnoWords& w : words)
        if (w.code == code)
            return Texts::tr(w.text).toStdString();
    return std::nullopt;
}

// Three tries in order: the program's own words, then the C library's text in a zeroed 256-byte
// buffer, then "Error N" when strerror_r gives a null or empty text.
std::string systemText(int code) {
    if (auto words = wordsFor(code, kSystemWords))
        return *words;
    char buffer[256] = {};
    const char* text = strerrorResult(strerror_r(code, buffer, sizeof buffer), buffer);
    if (text && *text)
        return text;
    return Texts::tr("Error %1").arg(code).toStdString();
}

} // namespace

// Any category that is neither generic nor system, the program's own included, speaks through its
// own message().
std::string errorText(std::error_code error) {
    // The program's own numbers mean nothing to the system's strerror.
    return isSystemError(error) ? systemText(error.value()) : error.message();
}

// Only the first byte is raised: "marked read-only" becomes "Marked read-only.", and an empty text
// becomes ".".
std::string errorSentence(std::error_code error) {
    std::string text = errorText(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

// "Permission denied" becomes "permission denied"; a text of a single character is left as it is.
std::string errorReason(std::error_code error) {
    std::string text = errorText(error);
    // A capital stays where it starts a word such as "I/O".
    if (text.size() > 1 && !std::isupper(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Only system errors are looked up, and only in the caller's words, not in the program's table;
// nullopt lets the caller fall back to errorText.
std::optional<std::string> ownWords(std::error_code error,
                                    std::initializer_list<ErrnoWords> words) {
    if (!isSystemError(error))
        return std::nullopt;
    return wordsFor(error.value(), words);
}

// failure must not be null, as std::rethrow_exception requires. RangeError, OverflowError and
// std::system_error all derive from std::exception, so they must be caught before it. detail is
// filled only for a plain std::exception; a thrown value of any other type gives RunFailed with an
// empty detail.
std::error_code errorOfException(const std::exception_ptr& failure, std::string& detail) {
    detail.clear();
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    } catch (const RangeError&) {
        return std::make_error_code(std::errc::value_too_large);
    } catch (const OverflowError&) {
        return std::make_error_code(std::errc::value_too_large);
    } catch (const std::system_error& e) {
        return e.code();
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
    }
    return Errc::RunFailed;
}

// The comparison with std::errc goes through the generic condition, so ENOENT matches in either
// system category. Any other error, the program's own included, shows its bare number: EACCES
// shows as "I/O error 13" on Linux, and Errc::OutsideFolder as "I/O error 8".
std::string walkErrorText(std::error_code error) {
    if (error == Errc::BrowseOnly)
        return Texts::tr("These masks match every file or every folder: they can only browse, "
                         "never build a list.")
            .toStdString();
    if (error == Errc::VersionControlRecords)
        return Texts::tr("This folder belongs to the records version control keeps (such as "
                         ".git): nothing in it is ever listed or deleted.")
            .toStdString();
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return Texts::tr("Invalid filename").toStdString();
    return Texts::tr("I/O error %1").arg(error.value()).toStdString();
}

} // namespace Varnolt
