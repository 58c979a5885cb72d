// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/svnworkingcopy.h"

#include "git/sqliterecords.h"

namespace Varnolt {

std::error_code SvnWorkingCopy::read(const std::string& svnDir, SvnWorkingCopy& out) {
    // The formats of wc.db written by Subversion 1.7 (29) to 1.14 (31).
    // Every node of every layer (the last update, what was added or copied
    // over it, what is scheduled to go), and whatever is in conflict.
    static const SqliteRecordsQuery kQuery{
        "PRAGMA user_version", 29, 31,
        "SELECT local_relpath FROM nodes WHERE wc_id = 1 UNION ALL "
        "SELECT local_relpath FROM actual_node WHERE wc_id = 1"};
    return readSqliteRecords(svnDir + "/wc.db", kQuery, out.tracked);
}

} // namespace Varnolt
