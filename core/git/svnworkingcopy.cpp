// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/svnworkingcopy.h"

#include "errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace Varnolt {

namespace {

// The formats of wc.db written by Subversion 1.7 (29) to 1.14 (31).
constexpr int kOldestFormat = 29;
constexpr int kNewestFormat = 31;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinishStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinishStatement>;

// The database at path as a URI SQLite opens read-only and immutable: it
// takes no lock and writes no journal beside a working copy svn may use.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        // Bytes a URI path cannot hold as they are.
        if (c == '%' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x21 ||
            static_cast<unsigned char>(c) >= 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

} // namespace

std::error_code SvnWorkingCopy::read(const std::string& svnDir, SvnWorkingCopy& out) {
    out.tracked.clear();
    sqlite3* opened = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int status =
        sqlite3_open_v2(immutableUri(svnDir + "/wc.db").c_str(), &opened, flags, nullptr);
    const Database db(opened);
    if (status != SQLITE_OK)
        return Errc::GitNotRepository;
    // The format first: another one may keep its records elsewhere.
    int format = 0;
    {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA user_version", -1, &prepared, nullptr) !=
            SQLITE_OK)
            return Errc::GitIndexDamaged;
        const Statement statement(prepared);
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            return Errc::GitIndexDamaged;
        format = sqlite3_column_int(statement.get(), 0);
    }
    if (format < kOldestFormat || format > kNewestFormat)
        return Errc::GitFormatUnknown;
    // Every node of every layer (the last update, what was added or copied
    // over it, what is scheduled to go), and whatever is in conflict.
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT local_relpath FROM nodes WHERE wc_id = 1 UNION "
                           "SELECT local_relpath FROM actual_node WHERE wc_id = 1",
                           -1, &prepared, nullptr) != SQLITE_OK)
        return Errc::GitIndexDamaged;
    const Statement statement(prepared);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement.get(), 0);
        const int bytes = sqlite3_column_bytes(statement.get(), 0);
        if (!text)
            return Errc::GitIndexDamaged;
        // The root itself is "".
        if (bytes > 0)
            out.tracked.emplace_back(reinterpret_cast<const char*>(text),
                                     static_cast<size_t>(bytes));
    }
    if (step != SQLITE_DONE) {
        out.tracked.clear();
        return Errc::GitIndexDamaged;
    }
    std::sort(out.tracked.begin(), out.tracked.end());
    return {};
}

} // namespace Varnolt
