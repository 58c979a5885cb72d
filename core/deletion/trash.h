// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's trash, as file managers on this platform use it: for a file
// on the home directory's file system, $XDG_DATA_HOME/Trash (by default
// ~/.local/share/Trash); for a file on another file system, that file
// system's $topdir/.Trash/$uid (only where .Trash is a real directory with
// the sticky bit) or else $topdir/.Trash-$uid. Each trashed file gets its
// info/NAME.trashinfo, written before the file is moved, so a restore finds
// where it came from.

#include "uniquefd.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

namespace Varnolt {

// One entry moved to the trash: where it is now and where it was, and the
// identity that tells it from anything put under its name since.
struct TrashedEntry {
    std::string trashDir;     // the trash directory (holding files/ and info/), every link resolved
    std::string name;         // its name in files/ (and info/NAME.trashinfo)
    std::string originalPath; // where it was, every link resolved
    std::uint64_t device = 0, inode = 0;
    // Its status change time once in the trash, in nanoseconds: a file put
    // under its name since, even on its freed inode, has another.
    std::int64_t changed = 0;
    bool directory = false;
    std::int64_t bytes = 0; // what the list counted for it
    // Its birth time, in nanoseconds, where its file system keeps one (0
    // where not): unlike the change time it stays when the entry is moved
    // back, and unlike the inode it is not taken over by a file made later.
    std::int64_t born = 0;
};

class Trash {
public:
    // homeData is the data directory ($XDG_DATA_HOME); empty means the one
    // the environment names.
    explicit Trash(std::string homeData = std::string());

    // Moves the entry name of the directory open on dirFd (whose path is
    // dirPath) into the trash of its file system, by renaming it from that
    // descriptor: a link is moved as a link, and nothing is copied. A file
    // that cannot be moved within its file system stays where it is
    // (std::errc::cross_device_link), as it does when no trash can be used
    // (Errc::NoTrash). Paths of any length work: the trash is reached from
    // dirFd, never by dirPath.
    //
    // The file keeps its name in the trash where that name is free. Another
    // copy of the name gets NAME.N, N counted for this run, and once such a
    // name is taken too (by an earlier run) NAME.XXXXXXXX, eight random
    // letters and digits: each file costs a try or two however many copies
    // the trash holds. A name too long to take ".trashinfo" is cut, between
    // whole characters, to one that can; the info file keeps the whole
    // path. Nothing in the trash is ever replaced: the info file is created
    // exclusively and the file renamed only to a name that is free.
    std::error_code moveToTrash(int dirFd, const std::string& dirPath, const std::string& name);

    // What this trash moved so far, in order, each with the size of a file
    // (a folder's bytes are the caller's to set).
    std::vector<TrashedEntry>& moved() { return m_moved; }

    // The data directory of the environment: $XDG_DATA_HOME, else
    // ~/.local/share.
    static std::string defaultHomeData();

private:
    // How the copies of one name are named after the first clash.
    struct Copies {
        std::uint64_t next = 2; // the N of NAME.N to try next
        bool counted = false;   // NAME.N clashed: random names from now on
    };
    struct Place {
        dev_t device;
        std::string path; // every link resolved
        UniqueFd files;
        UniqueFd info;
        size_t nameMax; // the longest name its file system takes
        // By the name a file is trashed under before any suffix; only
        // names that clashed are here.
        std::unordered_map<std::string, Copies> copies;
    };
    // The trash that takes files of device, found from the directory dirFd.
    std::error_code placeFor(dev_t device, int dirFd, Place*& out);
    std::error_code openPlace(int at, const std::string& trashDir, dev_t device, Place*& out);

    std::string m_homeData;
    std::vector<Place> m_places;
    std::vector<TrashedEntry> m_moved;
    // The folder of the entry moved last, as given and with every link
    // resolved.
    std::string m_resolvedFor, m_resolved;
};

// A path as a trash info file stores it: its raw bytes, with every byte but
// letters, digits, "-", "_", ".", "~" and "/" written as %XX.
std::string percentEncoded(const std::string& path);

// The top directory of the file system of the directory open on dirFd: the
// highest directory on the way up through ".." that is still on that file
// system. Reached by descriptors only, so the depth does not matter.
UniqueFd openTopDirectory(int dirFd, std::error_code& error);

} // namespace Varnolt
