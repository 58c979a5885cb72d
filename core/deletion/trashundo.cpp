// SPDX-License-Identifier: GPL-3.0-or-later
#include "deletion/trashundo.h"

#include "checked.h"
#include "errors.h"
#include "filesystem.h"
#include "logging.h"
#include "uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace Varnolt {

namespace {

// The file's first line, then "When=", "Permanent=" and one line per
// entry: trash directory, name, original path (each percent-encoded, so
// that no byte of a name can end a field or a line), device, inode, status
// change time in the trash, "d" or "f", bytes, birth time (0 for none);
// fields apart by tabs. A line without the birth time, as records were
// written before it was kept, is read with none.
constexpr char kHeader[] = "Varnolt undo 1";

std::string percentDecoded(const std::string& text, bool& ok) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : -1;
        };
        const int high = i + 2 < text.size() ? hex(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            ok = false;
            return {};
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = line.find(by, from);
        parts.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// text as a whole number no larger than max, in decimal digits alone; a
// number beyond it is no number this program wrote, never one that wrapped.
bool toNumber(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    if (text.empty() || text.size() > 20)
        return false;
    out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = std::uint64_t(c - '0');
        if (out > (max - digit) / 10)
            return false;
        out = out * 10 + digit;
    }
    return true;
}

bool toNumber(const std::string& text, std::uint64_t& out) {
    return toNumber(text, std::numeric_limits<std::uint64_t>::max(), out);
}

// A count or a time that is never negative, as an int64_t holds it.
bool toNonNegative(const std::string& text, std::int64_t& out) {
    std::uint64_t value = 0;
    if (!toNumber(text, std::uint64_t(std::numeric_limits<std::int64_t>::max()), value))
        return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

// A change time, in nanoseconds since the epoch: before it too, with "-".
bool toTime(const std::string& text, std::int64_t& out) {
    if (text.empty() || text[0] != '-')
        return toNonNegative(text, out);
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kLeast = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    if (!toNumber(text.substr(1), kLeast, magnitude))
        return false;
    out = magnitude == kLeast ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(magnitude);
    return true;
}

// The folder the record at path lies in, made (with its missing parents)
// where the window never wrote its settings, readable by the user alone.
std::error_code makeFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    for (size_t i = 1; slash != std::string::npos && i <= slash; ++i)
        if (i == slash || path[i] == '/')
            if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
                return systemError(errno);
    return {};
}

// Writes record at path, whole or not at all, under a name of its own that
// no other writer and nothing left at a fixed name can clash with; the
// caller holds the lock.
std::error_code writeRecord(const std::string& path, const UndoRecord& record) {
    if (record.when == 0 && record.entries.empty() && !record.permanent) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return systemError(errno);
        return {};
    }
    std::string text = std::string(kHeader) + "\nWhen=" + std::to_string(record.when) +
                       "\nPermanent=" + (record.permanent ? "1" : "0") + "\n";
    for (const TrashedEntry& e : record.entries) {
        text += percentEncoded(e.trashDir) + '\t' + percentEncoded(e.name) + '\t' +
                percentEncoded(e.originalPath) + '\t' + std::to_string(e.device) + '\t' +
                std::to_string(e.inode) + '\t' + std::to_string(e.changed) + '\t' +
                (e.directory ? "d" : "f") + '\t' + std::to_string(e.bytes) + '\t' +
                std::to_string(e.born) + '\n';
        // What could not be read back is never written.
        if (text.size() > size_t(UndoRecord::kMaxBytes))
            return Errc::RecordTooLarge;
    }
    if (const std::error_code error = makeFolderOf(path))
        return error;
    std::string temporary = path + ".XXXXXX";
    const UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isValid())
        return systemError(errno);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::unlink(temporary.c_str());
            return systemError(code);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return systemError(code);
    }
    return {};
}

} // namespace

std::int64_t UndoRecord::bytes() const {
    std::int64_t total = 0;
    for (const TrashedEntry& e : entries)
        total = saturatingAdd(total, e.bytes);
    return total;
}

std::string UndoRecord::pathBeside(const std::string& settingsFile) {
    const size_t slash = settingsFile.rfind('/');
    return (slash == std::string::npos ? std::string(".") : settingsFile.substr(0, slash)) +
           "/varnolt-undo";
}

UndoRecord UndoRecord::load(const std::string& path, std::error_code& error) {
    error.clear();
    std::string text;
    // Without waiting (a FIFO in its place never holds Undo up), a regular
    // file only, and never more than a record may hold.
    if (const std::error_code failed =
            readWholeFile(AT_FDCWD, path.c_str(), false, size_t(kMaxBytes), text)) {
        if (failed == std::errc::file_too_large)
            error = Errc::RecordTooLarge;
        else if (failed != std::errc::no_such_file_or_directory)
            error = failed;
        return {};
    }
    UndoRecord record;
    const auto damaged = [&] {
        error = Errc::DamagedRecord;
        return UndoRecord();
    };
    if (text.empty() || text.back() != '\n')
        return damaged();
    text.pop_back();
    const std::vector<std::string> lines = split(text, '\n');
    std::uint64_t permanent = 0;
    if (lines.size() < 3 || lines[0] != kHeader || lines[1].rfind("When=", 0) != 0 ||
        !toNonNegative(lines[1].substr(5), record.when) || lines[2].rfind("Permanent=", 0) != 0 ||
        !toNumber(lines[2].substr(10), permanent) || permanent > 1)
        return damaged();
    record.permanent = permanent == 1;
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], '\t');
        TrashedEntry e;
        bool ok = f.size() == 8 || f.size() == 9;
        if (ok) {
            e.trashDir = percentDecoded(f[0], ok);
            e.name = percentDecoded(f[1], ok);
            e.originalPath = percentDecoded(f[2], ok);
            ok = ok && toNumber(f[3], e.device) && toNumber(f[4], e.inode) &&
                 toTime(f[5], e.changed) && (f[6] == "d" || f[6] == "f") &&
                 toNonNegative(f[7], e.bytes) && (f.size() == 8 || toTime(f[8], e.born));
        }
        // A name that could reach out of the trash, or a path that is not
        // absolute, is no entry this program recorded.
        if (!ok || e.trashDir.empty() || e.trashDir[0] != '/' || e.originalPath.empty() ||
            e.originalPath[0] != '/' || e.name.empty() || e.name == "." || e.name == ".." ||
            e.name.find('/') != std::string::npos || e.name.find('\0') != std::string::npos ||
            e.originalPath.find('\0') != std::string::npos)
            return damaged();
        e.directory = f[6] == "d";
        record.entries.push_back(std::move(e));
    }
    return record;
}

std::error_code UndoRecord::save(const std::string& path) const {
    const UndoRecordLock lock(path);
    if (lock.error())
        return lock.error();
    return writeRecord(path, *this);
}

UndoRecordLock::UndoRecordLock(const std::string& recordPath, const std::atomic<bool>* stop,
                               std::chrono::milliseconds wait) {
    if ((m_error = makeFolderOf(recordPath)))
        return;
    // Never removed: a lock file taken away while another waits on it
    // would let two holders in.
    UniqueFd fd(::open((recordPath + ".lock").c_str(),
                       O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    struct stat st;
    if (!fd.isValid() || ::fstat(fd.get(), &st) != 0) {
        m_error = systemError(errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_error = Errc::NotRegularFile;
        return;
    }
    // Tried again and again rather than waited on, so that stop is seen
    // within a few milliseconds whenever it is set.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (stop && stop->load()) {
            m_stopped = true;
            return;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = systemError(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            m_error = Errc::RecordBusy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_fd = std::move(fd);
}

namespace {

// Whether a folder on the way back may be used: the user's own, or root's
// where no other user may write to it. A sticky folder (/tmp) lets others
// add entries but not take or replace what is not theirs, so the way may
// pass through it; but an entry never goes back into a folder others may
// add to: that is no place of the user's, and what others put beside it
// there could be taken for it.
std::error_code trustedFolder(const struct stat& st, bool entryGoesInto) {
    if (st.st_uid == ::geteuid())
        return {};
    if (st.st_uid != 0)
        return Errc::FolderOfAnotherUser;
    if (!(st.st_mode & (S_IWGRP | S_IWOTH)) || (!entryGoesInto && (st.st_mode & S_ISVTX)))
        return {};
    return Errc::FolderWritableByOthers;
}

enum class Way {
    Restore, // folders checked, the missing ones made
    Look,    // only looked at: nothing made, nothing refused
};

// The folder at path, reached from the root one folder at a time, each
// opened from the one before without following a link and, on the way to
// a restore, checked on that very descriptor (trustedFolder; refused names
// the folder that was not) and made where it is gone. The path was
// recorded with every link resolved, so a link on the way now is a change
// since, and could lead anywhere (ELOOP).
UniqueFd openWayBack(const std::string& path, Way way, std::error_code& error,
                     std::string& refused) {
    std::vector<std::string> parts;
    for (const std::string& part : split(path, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            error = systemError(EINVAL);
            return UniqueFd();
        }
        parts.push_back(part);
    }
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const auto failed = [&error](int code) {
        error = systemError(code == ENOTDIR ? ELOOP : code);
        return UniqueFd();
    };
    UniqueFd at(::open("/", flags));
    if (!at.isValid())
        return failed(errno);
    std::string reached = "/";
    for (size_t i = 0;; ++i) {
        if (way == Way::Restore) {
            struct stat st;
            if (::fstat(at.get(), &st) != 0)
                return failed(errno);
            if ((error = trustedFolder(st, i == parts.size()))) {
                qCInfo(lcUndo).noquote()
                    << "not going back through" << QString::fromStdString(reached) << "-"
                    << QString::fromStdString(errorReason(error)) << "- owner" << st.st_uid
                    << "mode" << QString::number(st.st_mode & 07777, 8);
                refused = reached;
                return UniqueFd();
            }
        }
        if (i == parts.size())
            return at;
        const std::string& part = parts[i];
        UniqueFd next(::openat(at.get(), part.c_str(), flags));
        // Made by the user: the user's default permissions, never more
        // than others may read and enter, as a folder on the way must be.
        if (!next.isValid() && errno == ENOENT && way == Way::Restore) {
            if (::mkdirat(at.get(), part.c_str(), 0755) != 0 && errno != EEXIST)
                return failed(errno);
            next.reset(::openat(at.get(), part.c_str(), flags));
        }
        if (!next.isValid())
            return failed(errno);
        at = std::move(next);
        reached += (i == 0 ? "" : "/") + part;
    }
}

// Whether e stands at its place already: the very entry moved, put back by
// another program. Its change time cannot tell (that move set it anew); its
// device and inode, and its birth time where it was recorded, do: a file
// made there since may have the inode of one emptied from the trash, but
// not its birth time. Without a recorded birth time the inode alone tells.
bool backInPlace(const TrashedEntry& e, const std::string& folder, const std::string& name) {
    std::error_code ignored;
    std::string refused;
    const UniqueFd at = openWayBack(folder, Way::Look, ignored, refused);
    struct statx st;
    if (!at.isValid() || ::statx(at.get(), name.c_str(), AT_SYMLINK_NOFOLLOW,
                                 STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    const std::int64_t born = std::int64_t(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return makedev(st.stx_dev_major, st.stx_dev_minor) == e.device && st.stx_ino == e.inode &&
           S_ISDIR(st.stx_mode) == e.directory &&
           (e.born == 0 || ((st.stx_mask & STATX_BTIME) && born == e.born));
}

// An entry as the record identifies it.
std::string identity(const TrashedEntry& e) {
    return e.trashDir + '\0' + e.name + '\0' + std::to_string(e.device) + '\0' +
           std::to_string(e.inode) + '\0' + std::to_string(e.changed);
}

// Whether the record read now holds nothing the user did not agree to put
// back: the entries another Undo put back meanwhile are gone from it, but
// nothing of a clean-up recorded since may be in it.
bool agreedTo(const UndoRecord& agreed, const UndoRecord& now) {
    if (now.permanent)
        return agreed.permanent;
    std::unordered_set<std::string> known;
    for (const TrashedEntry& e : agreed.entries)
        known.insert(identity(e));
    return std::all_of(now.entries.begin(), now.entries.end(),
                       [&](const TrashedEntry& e) { return known.count(identity(e)) > 0; });
}

} // namespace

RestoreOutcome restoreFromTrash(const std::vector<TrashedEntry>& entries,
                                const UndoControl& control) {
    RestoreOutcome outcome;
    // Each trash's files/ and info/, opened once.
    struct Opened {
        UniqueFd files, info;
        std::error_code error;
    };
    std::map<std::string, Opened> trashes;
    // The folder an entry goes back into, kept for the next entry there.
    std::string lastFolder;
    UniqueFd lastFolderFd;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Stopped: what was not tried stays in the trash, and recorded.
        if (control.stop && control.stop->load()) {
            outcome.cancelled = true;
            outcome.left.insert(outcome.left.end(), entries.begin() + std::ptrdiff_t(i),
                                entries.end());
            break;
        }
        const TrashedEntry& e = entries[i];
        const auto keep = [&](RestoreProblem problem, std::error_code error,
                              std::string folder = std::string()) {
            outcome.notRestored.push_back({e, problem, error, std::move(folder)});
            if (problem != RestoreProblem::GoneFromTrash)
                outcome.left.push_back(e);
        };
        [&] {
            auto found = trashes.find(e.trashDir);
            if (found == trashes.end()) {
                Opened o;
                const UniqueFd trash(
                    ::open(e.trashDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (trash.isValid()) {
                    o.files.reset(::openat(trash.get(), "files",
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                    o.info.reset(::openat(trash.get(), "info",
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                }
                if (!o.files.isValid())
                    o.error = systemError(errno);
                found = trashes.emplace(e.trashDir, std::move(o)).first;
            }
            const Opened& trash = found->second;
            // A trash out of reach (a drive not mounted now) still holds it.
            if (!trash.files.isValid())
                return keep(RestoreProblem::Failed, trash.error);
            const size_t slash = e.originalPath.rfind('/');
            const std::string folder =
                slash == 0 ? std::string("/") : e.originalPath.substr(0, slash);
            const std::string name = e.originalPath.substr(slash + 1);
            if (name.empty() || name == "." || name == "..")
                return keep(RestoreProblem::Failed, systemError(EINVAL));
            // The very entry moved, or nothing of ours: unless it is back
            // where it was already.
            struct stat st;
            if (::fstatat(trash.files.get(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                std::uint64_t(st.st_dev) != e.device || std::uint64_t(st.st_ino) != e.inode ||
                std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec != e.changed) {
                if (backInPlace(e, folder, name)) {
                    ++outcome.alreadyBack;
                    return;
                }
                return keep(RestoreProblem::GoneFromTrash, std::error_code());
            }
            if (folder != lastFolder || !lastFolderFd.isValid()) {
                std::error_code error;
                std::string refused;
                lastFolderFd = openWayBack(folder, Way::Restore, error, refused);
                lastFolder = folder;
                if (!lastFolderFd.isValid())
                    return keep(RestoreProblem::Failed, error, refused);
            }
            if (::renameat2(trash.files.get(), e.name.c_str(), lastFolderFd.get(), name.c_str(),
                            RENAME_NOREPLACE) != 0) {
                const int code = errno;
                return keep(code == EEXIST || code == ENOTEMPTY ? RestoreProblem::PlaceTaken
                                                                : RestoreProblem::Failed,
                            systemError(code));
            }
            if (trash.info.isValid())
                ::unlinkat(trash.info.get(), (e.name + ".trashinfo").c_str(), 0);
            ++outcome.restored;
            outcome.putBack.push_back(e.originalPath);
            outcome.bytes = saturatingAdd(outcome.bytes, e.bytes);
        }();
        if (control.step)
            control.step();
    }
    return outcome;
}

RestoreOutcome undoRecordedCleanUp(const std::string& recordPath, const UndoControl& control) {
    RestoreOutcome outcome;
    // Held from the reading to the writing: a clean-up that ends meanwhile
    // records itself after this, and another Undo reads what this one left.
    const UndoRecordLock lock(recordPath, control.stop);
    if (lock.stopped()) {
        outcome.cancelled = true;
        return outcome;
    }
    if ((outcome.error = lock.error()))
        return outcome;
    UndoRecord record = UndoRecord::load(recordPath, outcome.error);
    if (outcome.error)
        return outcome;
    if (control.agreed && !agreedTo(*control.agreed, record)) {
        outcome.superseded = true;
        return outcome;
    }
    if (!record.canUndo())
        return outcome;
    outcome = restoreFromTrash(record.entries, control);
    outcome.when = record.when;
    record.entries = outcome.left;
    if (record.entries.empty())
        record = UndoRecord();
    outcome.error = writeRecord(recordPath, record);
    return outcome;
}

} // namespace Varnolt
