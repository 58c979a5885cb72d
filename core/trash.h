// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's trash, as file managers on this platform use it: for a file
// on the home directory's file system, $XDG_DATA_HOME/Trash (by default
// ~/.local/share/Trash); for a file on another file system, that file
// system's $topdir/.Trash/$uid (only where .Trash is a real directory with
// the sticky bit) or else $topdir/.Trash-$uid. Each trashed file gets its
// info/NAME.trashinfo, written before the file is moved, so a restore finds
// where it came from.

#include "core/uniquefd.h"

#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

namespace Varnolt {

class Trash {
public:
    // HomeData is the data directory ($XDG_DATA_HOME); empty means the one
    // the environment names.
    explicit Trash(std::string HomeData = std::string());

    // Moves the entry Name of the directory open on DirFd (whose path is
    // DirPath) into the trash of its file system, by renaming it from that
    // descriptor: a link is moved as a link, and nothing is copied. A file
    // that cannot be moved within its file system stays where it is
    // (std::errc::cross_device_link), as it does when no trash can be used
    // (Errc::NoTrash).
    std::error_code moveToTrash(int DirFd, const std::string& DirPath, const std::string& Name);

    // The data directory of the environment: $XDG_DATA_HOME, else
    // ~/.local/share.
    static std::string defaultHomeData();

private:
    struct Place {
        dev_t device;
        UniqueFd files;
        UniqueFd info;
    };
    // The trash that takes files of Device, found for the directory DirPath.
    std::error_code placeFor(dev_t Device, const std::string& DirPath, Place*& Out);
    std::error_code openPlace(const std::string& TrashDir, dev_t Device, Place*& Out);

    std::string m_homeData;
    std::vector<Place> m_places;
};

// A path as a trash info file stores it: its raw bytes, with every byte but
// letters, digits, "-", "_", ".", "~" and "/" written as %XX.
std::string percentEncoded(const std::string& Path);

} // namespace Varnolt
