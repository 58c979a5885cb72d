// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trash.h"

#include "core/errors.h"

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

// Wraps an errno value in the generic category.
std::error_code SystemError(int Code) {
    return {Code, std::generic_category()};
}

// Makes Path a directory of ours that no one else may enter, or finds it so.
// A link, or a directory of another user, is never used.
std::error_code privateDirectory(const std::string& Path) {
    // An existing entry is accepted here and judged by lstat, which does not follow a link, so a
    // link fails S_ISDIR and gives EPERM. The mode of an existing directory is not checked, only
    // its owner.
    if (mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
        return SystemError(errno);
    struct stat st;
    if (lstat(Path.c_str(), &st) != 0)
        return SystemError(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return SystemError(EPERM);
    return {};
}

// Creates Path and its missing parents, each as mkdir -p would.
std::error_code makePath(const std::string& Path) {
    // Each prefix ending before a "/" is made in turn, and i reaching Path.size() makes the whole
    // path last. Starting at 1 skips the empty prefix of a leading "/". For example, "/a/b" makes
    // "/a", then "/a/b". Prefixes that already exist give EEXIST and are passed over.
    for (size_t i = 1; i <= Path.size(); ++i) {
        if (i < Path.size() && Path[i] != '/')
            continue;
        const std::string part = Path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return SystemError(errno);
    }
    return {};
}

// The top directory of the file system that holds Dir: the highest directory
// on Dir's path that is still on its device.
std::string topDirectory(const std::string& Dir, dev_t Device) {
    // Example: for "/home/u/x" with /home on its own device, the walk climbs to "/home" and stops
    // because "/" is on another device. A parent that cannot be stat'ed also ends the walk.
    std::string top = Dir;
    while (top.size() > 1) {
        const size_t slash = top.rfind('/');
        const std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st;
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != Device)
            break;
        top = parent;
    }
    return top;
}

// Local time with no zone, written as 2-digit fields after a 4-digit year. This is the form
// written after DeletionDate= in the info file.
std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

// Each byte outside the letters, digits, "-_.~" and "/" becomes "%" and two upper-case hex digits.
// A space (0x20) gives "%20", and a multibyte UTF-8 character is encoded byte by byte.
std::string percentEncoded(const std::string& Path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : Path) {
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

// XDG_DATA_HOME counts only when absolute. Without a usable HOME the result is "//.local/share".
std::string Trash::defaultHomeData() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/.local/share";
}

// An empty HomeData picks the environment's data folder.
Trash::Trash(std::string HomeData)
    : m_homeData(HomeData.empty() ? defaultHomeData() : std::move(HomeData)) {}

// The trash folder, then its files and info subfolders, must each be a directory of ours. They are
// then held open without following links, so later openat and renameat2 calls work on these very
// directories.
std::error_code Trash::openPlace(const std::string& TrashDir, dev_t Device, Place*& Out) {
    for (const char* sub : {"", "/files", "/info"})
        if (const std::error_code error = privateDirectory(TrashDir + sub))
            return error;
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd files(::open((TrashDir + "/files").c_str(), flags));
    UniqueFd info(::open((TrashDir + "/info").c_str(), flags));
    if (!files.isValid() || !info.isValid())
        return SystemError(errno);
    m_places.push_back({Device, std::move(files), std::move(info)});
    Out = &m_places.back();
    return {};
}

// One place is kept per device, so each file system's trash is prepared once per object. The home
// data folder is made even when the file is elsewhere, because its device decides which trash is
// used.
std::error_code Trash::placeFor(dev_t Device, const std::string& DirPath, Place*& Out) {
    for (Place& place : m_places) {
        if (place.device == Device) {
            Out = &place;
            return {};
        }
    }
    // The home trash, where the file's file system is the home directory's.
    if (const std::error_code error = makePath(m_homeData))
        return error;
    struct stat home;
    if (stat(m_homeData.c_str(), &home) != 0)
        return SystemError(errno);
    if (home.st_dev == Device)
        return openPlace(m_homeData + "/Trash", Device, Out);
    // Elsewhere the trash of that file system's top directory: the shared
    // .Trash only where an administrator made it a real, sticky directory.
    const std::string top = topDirectory(DirPath, Device);
    // For the root file system base stays empty, so the paths become "/.Trash" rather than
    // "//.Trash".
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(geteuid());
    struct stat shared;
    // lstat rejects a link named .Trash. When the per-user folder inside a valid shared .Trash
    // cannot be used, the per-user .Trash-uid is tried instead.
    if (lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) && !openPlace(base + "/.Trash/" + uid, Device, Out))
        return {};
    return openPlace(base + "/.Trash-" + uid, Device, Out);
}

std::error_code Trash::moveToTrash(int DirFd, const std::string& DirPath, const std::string& Name) {
    struct stat st;
    // The entry itself is examined, not a link's target, so a link is trashed as a link. Its
    // device picks the trash.
    if (fstatat(DirFd, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SystemError(errno);
    Place* place = nullptr;
    // Any failure to find or make a trash is reported as Errc::NoTrash, not as the underlying
    // system error.
    if (placeFor(st.st_dev, DirPath, place))
        return Errc::NoTrash;
    std::string path = DirPath;
    if (path.empty() || path.back() != '/')
        path += '/';
    const std::string text = "[Trash Info]\nPath=" + percentEncoded(path + Name) +
                             "\nDeletionDate=" + deletionDate() + "\n";
    // A name taken in the trash gets a number: NAME.2, NAME.3, ...
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = n == 1 ? Name : Name + "." + std::to_string(n);
        const std::string infoName = candidate + ".trashinfo";
        // Creating the info file with O_EXCL first reserves the candidate name. A name already
        // taken among the info files moves on to the next number.
        const int fd = openat(place->info.get(), infoName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return SystemError(errno);
        }
        const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
        const bool closed = close(fd) == 0;
        // A partly written info file is removed, and the failure is reported as ENOSPC whatever
        // the cause.
        if (!written || !closed) {
            unlinkat(place->info.get(), infoName.c_str(), 0);
            return SystemError(ENOSPC);
        }
        // RENAME_NOREPLACE keeps an existing entry in files from being overwritten. If one is
        // there with no info file, the new info file is removed and the next number is tried, as
        // "a.txt" then "a.txt.2".
        if (renameat2(DirFd, Name.c_str(), place->files.get(), candidate.c_str(),
                      RENAME_NOREPLACE) == 0)
            return {};
        const int error = errno;
        unlinkat(place->info.get(), infoName.c_str(), 0);
        if (error != EEXIST)
            return SystemError(error);
    }
    // All 9999 names were taken.
    return SystemError(EEXIST);
}

} // namespace Varnolt
