// SPDX-License-Identifier: GPL-3.0-or-later
#include "deletion/trashundo.h"

#include "errors.h"
#include "uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

// The file's first line, then "When=", "Permanent=" and one line per
// entry: trash directory, name, original path (each percent-encoded, so
// that no byte of a name can end a field or a line), device, inode, status
// change time in the trash, "d" or "f", bytes; fields apart by tabs.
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

bool toNumber(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text.size() > 20)
        return false;
    out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + std::uint64_t(c - '0');
    }
    return true;
}

std::error_code readAll(const std::string& path, std::string& text) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isValid())
        return systemError(errno);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        if (n == 0)
            return {};
        text.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

std::int64_t UndoRecord::bytes() const {
    std::int64_t total = 0;
    for (const TrashedEntry& e : entries)
        total += e.bytes;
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
    if (const std::error_code failed = readAll(path, text)) {
        if (failed != std::errc::no_such_file_or_directory)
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
    std::uint64_t when = 0, permanent = 0;
    if (lines.size() < 3 || lines[0] != kHeader || lines[1].rfind("When=", 0) != 0 ||
        !toNumber(lines[1].substr(5), when) || lines[2].rfind("Permanent=", 0) != 0 ||
        !toNumber(lines[2].substr(10), permanent) || permanent > 1)
        return damaged();
    record.when = static_cast<std::int64_t>(when);
    record.permanent = permanent == 1;
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], '\t');
        TrashedEntry e;
        bool ok = f.size() == 8;
        std::uint64_t bytes = 0, changed = 0;
        if (ok) {
            e.trashDir = percentDecoded(f[0], ok);
            e.name = percentDecoded(f[1], ok);
            e.originalPath = percentDecoded(f[2], ok);
            ok = ok && toNumber(f[3], e.device) && toNumber(f[4], e.inode) &&
                 toNumber(f[5], changed) && (f[6] == "d" || f[6] == "f") && toNumber(f[7], bytes);
        }
        // A name that could reach out of the trash, or a path that is not
        // absolute, is no entry this program recorded.
        if (!ok || e.trashDir.empty() || e.trashDir[0] != '/' || e.originalPath.empty() ||
            e.originalPath[0] != '/' || e.name.empty() || e.name == "." || e.name == ".." ||
            e.name.find('/') != std::string::npos || e.name.find('\0') != std::string::npos ||
            e.originalPath.find('\0') != std::string::npos)
            return damaged();
        e.changed = static_cast<std::int64_t>(changed);
        e.directory = f[6] == "d";
        e.bytes = static_cast<std::int64_t>(bytes);
        record.entries.push_back(std::move(e));
    }
    return record;
}

std::error_code UndoRecord::save(const std::string& path) const {
    if (when == 0 && entries.empty() && !permanent) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return systemError(errno);
        return {};
    }
    std::string text = std::string(kHeader) + "\nWhen=" + std::to_string(when) +
                       "\nPermanent=" + (permanent ? "1" : "0") + "\n";
    for (const TrashedEntry& e : entries)
        text += percentEncoded(e.trashDir) + '\t' + percentEncoded(e.name) + '\t' +
                percentEncoded(e.originalPath) + '\t' + std::to_string(e.device) + '\t' +
                std::to_string(e.inode) + '\t' + std::to_string(e.changed) + '\t' +
                (e.directory ? "d" : "f") + '\t' + std::to_string(e.bytes) + '\n';
    // The settings folder, made where the window never wrote its settings.
    const size_t slash = path.rfind('/');
    for (size_t i = 1; slash != std::string::npos && i <= slash; ++i)
        if (i == slash || path[i] == '/')
            if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
                return systemError(errno);
    const std::string temporary = path + ".new";
    const UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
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

namespace {

// The folder at path, made (with its missing parents) where it is gone,
// with the user's default permissions. Every folder on the way is reached
// from the one before it without following a link: the path was recorded
// with every link resolved, so a link on the way now is a change since,
// and could lead anywhere (ELOOP).
UniqueFd openOrMakeFolder(const std::string& path, std::error_code& error) {
    UniqueFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.isValid()) {
        error = systemError(errno);
        return UniqueFd();
    }
    size_t from = 1;
    while (from < path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        from = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            error = systemError(EINVAL);
            return UniqueFd();
        }
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        UniqueFd next(::openat(at.get(), part.c_str(), flags));
        if (!next.isValid() && errno == ENOENT) {
            if (::mkdirat(at.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                error = systemError(errno);
                return UniqueFd();
            }
            next.reset(::openat(at.get(), part.c_str(), flags));
        }
        if (!next.isValid()) {
            error = systemError(errno == ENOTDIR ? ELOOP : errno);
            return UniqueFd();
        }
        at = std::move(next);
    }
    return at;
}

} // namespace

RestoreOutcome restoreFromTrash(const std::vector<TrashedEntry>& entries) {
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
    for (const TrashedEntry& e : entries) {
        const auto keep = [&](RestoreProblem problem, std::error_code error) {
            outcome.notRestored.push_back({e, problem, error});
            if (problem != RestoreProblem::GoneFromTrash)
                outcome.left.push_back(e);
        };
        auto found = trashes.find(e.trashDir);
        if (found == trashes.end()) {
            Opened o;
            const UniqueFd trash(::open(e.trashDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (trash.isValid()) {
                o.files.reset(::openat(trash.get(), "files",
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                o.info.reset(
                    ::openat(trash.get(), "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }
            if (!o.files.isValid())
                o.error = systemError(errno);
            found = trashes.emplace(e.trashDir, std::move(o)).first;
        }
        const Opened& trash = found->second;
        // A trash out of reach (a drive not mounted now) still holds it.
        if (!trash.files.isValid()) {
            keep(RestoreProblem::Failed, trash.error);
            continue;
        }
        // The very entry moved, or nothing of ours.
        struct stat st;
        if (::fstatat(trash.files.get(), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            std::uint64_t(st.st_dev) != e.device || std::uint64_t(st.st_ino) != e.inode ||
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec != e.changed) {
            keep(RestoreProblem::GoneFromTrash, std::error_code());
            continue;
        }
        const size_t slash = e.originalPath.rfind('/');
        const std::string folder = slash == 0 ? std::string("/") : e.originalPath.substr(0, slash);
        const std::string name = e.originalPath.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            keep(RestoreProblem::Failed, systemError(EINVAL));
            continue;
        }
        if (folder != lastFolder || !lastFolderFd.isValid()) {
            std::error_code error;
            lastFolderFd = openOrMakeFolder(folder, error);
            lastFolder = folder;
            if (!lastFolderFd.isValid()) {
                keep(RestoreProblem::Failed, error);
                continue;
            }
        }
        if (::renameat2(trash.files.get(), e.name.c_str(), lastFolderFd.get(), name.c_str(),
                        RENAME_NOREPLACE) != 0) {
            const int code = errno;
            keep(code == EEXIST || code == ENOTEMPTY ? RestoreProblem::PlaceTaken
                                                     : RestoreProblem::Failed,
                 systemError(code));
            continue;
        }
        if (trash.info.isValid())
            ::unlinkat(trash.info.get(), (e.name + ".trashinfo").c_str(), 0);
        ++outcome.restored;
        outcome.bytes += e.bytes;
    }
    return outcome;
}

RestoreOutcome undoRecordedCleanUp(const std::string& recordPath) {
    std::error_code error;
    UndoRecord record = UndoRecord::load(recordPath, error);
    if (error || !record.canUndo()) {
        RestoreOutcome outcome;
        outcome.error = error;
        return outcome;
    }
    RestoreOutcome outcome = restoreFromTrash(record.entries);
    outcome.when = record.when;
    record.entries = outcome.left;
    if (record.entries.empty())
        record = UndoRecord();
    outcome.error = record.save(recordPath);
    return outcome;
}

} // namespace Varnolt
