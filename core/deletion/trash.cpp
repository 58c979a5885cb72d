// SPDX-License-Identifier: GPL-3.0-or-later
#include "deletion/trash.h"

#include "errors.h"
#include "filesystem.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Varnolt {

namespace {

// Opens name below at as a directory of ours that no one else may enter,
// making it where it is missing. A link, or a directory of another user, is
// never used.
UniqueFd privateDirectory(int at, const std::string& name, std::error_code& error) {
    if (mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = systemError(errno);
        return UniqueFd();
    }
    UniqueFd fd(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.isValid() || fstat(fd.get(), &st) != 0) {
        error = systemError(errno);
        return UniqueFd();
    }
    if (st.st_uid != geteuid()) {
        error = systemError(EPERM);
        return UniqueFd();
    }
    return fd;
}

// Creates path and its missing parents, each as mkdir -p would.
std::error_code makePath(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return systemError(errno);
    }
    return {};
}

// The first bytes of name, at most size of them, cut before a byte that
// continues a UTF-8 character: a name in UTF-8 stays one.
std::string cutName(const std::string& name, size_t size) {
    if (name.size() <= size)
        return name;
    size_t end = size;
    for (int back = 0;
         back < 3 && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80; ++back)
        --end;
    return name.substr(0, end > 0 ? end : size);
}

// Eight random letters and digits: 36^8 names, so a clash is rare whatever
// the trash holds.
std::string randomSuffix() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uint64_t bits = QRandomGenerator::global()->generate64();
    std::string out(8, '0');
    for (char& c : out) {
        c = digits[bits % 36];
        bits /= 36;
    }
    return out;
}

std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

std::string percentEncoded(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.' || u == '~' ||
                           u == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string Trash::defaultHomeData() {
    // Through Qt's guarded access: getenv is not safe while another thread
    // changes the environment.
    std::string data = qgetenv("XDG_DATA_HOME").toStdString();
    if (!data.empty() && data[0] == '/')
        return data;
    const std::string home = qgetenv("HOME").toStdString();
    return (home.empty() ? std::string("/") : home) + "/.local/share";
}

UniqueFd openTopDirectory(int dirFd, std::error_code& error) {
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    UniqueFd top(openat(dirFd, ".", flags));
    struct stat here;
    if (!top.isValid() || fstat(top.get(), &here) != 0) {
        error = systemError(errno);
        return UniqueFd();
    }
    for (;;) {
        UniqueFd parent(openat(top.get(), "..", flags));
        struct stat up;
        // The root is its own parent.
        if (!parent.isValid() || fstat(parent.get(), &up) != 0 || up.st_dev != here.st_dev ||
            up.st_ino == here.st_ino)
            return top;
        top = std::move(parent);
        here = up;
    }
}

Trash::Trash(std::string homeData)
    : m_homeData(homeData.empty() ? defaultHomeData() : std::move(homeData)) {}

std::error_code Trash::openPlace(int at, const std::string& trashDir, dev_t device, Place*& out) {
    std::error_code error;
    const UniqueFd trash = privateDirectory(at, trashDir, error);
    if (!trash.isValid())
        return error;
    UniqueFd files = privateDirectory(trash.get(), "files", error);
    UniqueFd info = privateDirectory(trash.get(), "info", error);
    if (!files.isValid() || !info.isValid())
        return error;
    const long nameMax = fpathconf(info.get(), _PC_NAME_MAX);
    std::string path = pathOfDirectory(trash.get(), trashDir);
    if (path.empty())
        return systemError(ENOENT);
    m_places.push_back({device,
                        std::move(path),
                        std::move(files),
                        std::move(info),
                        nameMax > 0 ? static_cast<size_t>(nameMax) : 255,
                        {}});
    out = &m_places.back();
    return {};
}

std::error_code Trash::placeFor(dev_t device, int dirFd, Place*& out) {
    for (Place& place : m_places) {
        if (place.device == device) {
            out = &place;
            return {};
        }
    }
    // The home trash, where the file's file system is the home directory's.
    if (const std::error_code error = makePath(m_homeData))
        return error;
    struct stat home;
    if (stat(m_homeData.c_str(), &home) != 0)
        return systemError(errno);
    if (home.st_dev == device)
        return openPlace(AT_FDCWD, m_homeData + "/Trash", device, out);
    // Elsewhere the trash of that file system's top directory: the shared
    // .Trash only where an administrator made it a real, sticky directory.
    std::error_code error;
    const UniqueFd top = openTopDirectory(dirFd, error);
    if (!top.isValid())
        return error;
    const std::string uid = std::to_string(geteuid());
    const UniqueFd shared(
        openat(top.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (shared.isValid() && fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX) &&
        !openPlace(shared.get(), uid, device, out))
        return {};
    return openPlace(top.get(), ".Trash-" + uid, device, out);
}

std::error_code Trash::moveToTrash(int dirFd, const std::string& dirPath, const std::string& name) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemError(errno);
    Place* place = nullptr;
    if (placeFor(st.st_dev, dirFd, place))
        return Errc::NoTrash;
    std::string path = dirPath;
    if (path.empty() || path.back() != '/')
        path += '/';
    const std::string text = "[Trash Info]\nPath=" + percentEncoded(path + name) +
                             "\nDeletionDate=" + deletionDate() + "\n";
    static const std::string infoSuffix = ".trashinfo";
    if (place->nameMax <= infoSuffix.size() + 9)
        return systemError(ENAMETOOLONG);
    const size_t longest = place->nameMax - infoSuffix.size();
    const std::string base = cutName(name, longest);
    // Clashes with random names are rare, but a trash that answers every
    // name with EEXIST must not hold the run for ever.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto known = place->copies.find(base);
        Copies* copies = known == place->copies.end() ? nullptr : &known->second;
        std::string suffix;
        if (copies && !copies->counted)
            suffix = "." + std::to_string(copies->next++);
        else if (copies)
            suffix = "." + randomSuffix();
        const std::string candidate = cutName(base, longest - suffix.size()) + suffix;
        const std::string infoName = candidate + infoSuffix;
        const int fd = openat(place->info.get(), infoName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int clash = 0;
        if (fd < 0) {
            if (errno != EEXIST)
                return systemError(errno);
            clash = EEXIST;
        } else {
            const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
            const bool closed = close(fd) == 0;
            if (!written || !closed) {
                unlinkat(place->info.get(), infoName.c_str(), 0);
                return systemError(ENOSPC);
            }
            if (renameat2(dirFd, name.c_str(), place->files.get(), candidate.c_str(),
                          RENAME_NOREPLACE) == 0) {
                // Where it was, every link resolved: Undo puts it back
                // there without following any.
                if (m_resolvedFor != path) {
                    m_resolvedFor = path;
                    m_resolved = pathOfDirectory(dirFd, dirPath);
                    if (!m_resolved.empty() && m_resolved.back() != '/')
                        m_resolved += '/';
                }
                struct statx moved;
                const bool dated = statx(place->files.get(), candidate.c_str(), AT_SYMLINK_NOFOLLOW,
                                         STATX_CTIME | STATX_BTIME, &moved) == 0;
                const auto nanoseconds = [](const statx_timestamp& t) {
                    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
                };
                m_moved.push_back(
                    {place->path, candidate, (m_resolved.empty() ? path : m_resolved) + name,
                     static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     dated ? nanoseconds(moved.stx_ctime) : 0, S_ISDIR(st.st_mode),
                     S_ISDIR(st.st_mode) ? 0 : std::int64_t(st.st_size),
                     dated && (moved.stx_mask & STATX_BTIME) ? nanoseconds(moved.stx_btime) : 0});
                return {};
            }
            clash = errno;
            unlinkat(place->info.get(), infoName.c_str(), 0);
            if (clash != EEXIST)
                return systemError(clash);
        }
        // The bare name clashed: count from now on; a counted one clashed:
        // an earlier run counted too, so random names from now on.
        if (!copies)
            place->copies.emplace(base, Copies());
        else
            copies->counted = true;
    }
    return systemError(EEXIST);
}

} // namespace Varnolt
