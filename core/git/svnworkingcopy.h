// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Subversion working copy tracks, read from its own database
// (.svn/wc.db) with the SQLite library, opened read-only and immutable,
// never by running svn. Only the database formats of the Subversion
// releases that write one per working copy (1.7 and later) are read; any
// other, or a database that cannot be opened or asked, makes the working
// copy one that cannot be read, and the callers keep everything below it.

#include <string>
#include <system_error>
#include <vector>

namespace Varnolt {

class SvnWorkingCopy {
public:
    // Every path the working copy's records name, relative to its root,
    // sorted: files and folders in the repository's last update, those
    // added, copied or moved here, those scheduled for deletion and those
    // in conflict. Keeping more than svn would list is safe; less is not.
    std::vector<std::string> tracked;

    // The working copy whose ".svn" is the folder svnDir.
    static std::error_code read(const std::string& svnDir, SvnWorkingCopy& out);
};

} // namespace Varnolt
