// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/fossilcheckout.h"

#include "git/sqliterecords.h"

namespace Varnolt {

bool FossilCheckout::isDatabaseName(std::string_view name) {
    return name == ".fslckout" || name == "_FOSSIL_";
}

std::error_code FossilCheckout::read(const std::string& database, FossilCheckout& out) {
    // The table vfile holds the check-out's files (deleted ones flagged,
    // renamed ones with their former name).
    static const SqliteRecordsQuery kQuery{
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'vfile'", 1, 1,
        "SELECT pathname FROM vfile UNION ALL "
        "SELECT origname FROM vfile WHERE origname IS NOT NULL"};
    return readSqliteRecords(database, kQuery, out.tracked);
}

} // namespace Varnolt
