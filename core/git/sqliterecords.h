// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The records some version control systems keep in an SQLite database
// (Subversion's wc.db, Fossil's checkout database), read with the SQLite
// library: opened read-only and immutable, so that it takes no lock and
// writes no journal beside a work tree its own program may be using.

#include <string>
#include <system_error>
#include <vector>

namespace Varnolt {

struct SqliteRecordsQuery {
    // One integer that tells the database's form (a format number, or
    // whether a table is there), and the range of it that is read.
    const char* formatQuery;
    int oldestFormat;
    int newestFormat;
    // Paths relative to the work tree, one per row; "" rows are left out.
    const char* pathsQuery;
};

// The paths, sorted and each once. An error when the database cannot be
// opened, is of another form, or a query fails: nothing is returned then.
std::error_code readSqliteRecords(const std::string& database, const SqliteRecordsQuery& query,
                                  std::vector<std::string>& paths);

} // namespace Varnolt
