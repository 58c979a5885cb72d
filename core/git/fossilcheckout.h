// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Fossil check-out tracks, read from its check-out database
// (".fslckout", or "_FOSSIL_" as older releases and other systems name it)
// through the SQLite library, never by running fossil. A database without
// the table of the check-out's files, or one that cannot be opened or
// asked, makes the check-out one that cannot be read, and the callers keep
// everything below it.

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Varnolt {

class FossilCheckout {
public:
    // Every file the check-out names, relative to its root, sorted: those
    // of the checked-out version, those added, those marked to go (a revert
    // brings them back) and the names renamed files had.
    std::vector<std::string> tracked;

    // Whether name is what a check-out database is called.
    static bool isDatabaseName(std::string_view name);
    // The check-out whose database is the file database.
    static std::error_code read(const std::string& database, FossilCheckout& out);
};

} // namespace Varnolt
