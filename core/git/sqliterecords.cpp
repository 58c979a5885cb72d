// SPDX-License-Identifier: GPL-3.0-or-later
#include "git/sqliterecords.h"

#include "errors.h"
#include "uniquefd.h"

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace Varnolt {

namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinishStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinishStatement>;

// The database at path as a URI SQLite opens immutable.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes a URI path cannot hold as they are.
        if (c == '%' || c == '?' || c == '#' || byte < 0x21 || byte >= 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return Statement();
    }
    return Statement(prepared);
}

// Why the database at path cannot be read as it is on disk now: it is not
// a regular file (a pipe would never answer), it cannot be opened, or a
// transaction is under way. Opened immutable, SQLite reads only the main
// file: a journal left beside it means its pages may be half written, and
// a write-ahead log holds changes the main file does not have yet.
std::error_code notReadable(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.isValid() || ::fstat(fd.get(), &st) != 0)
        return systemError(errno);
    if (!S_ISREG(st.st_mode))
        return Errc::NotRegularFile;
    for (const char* beside : {"-journal", "-wal"}) {
        struct stat other {};
        if (::stat((path + beside).c_str(), &other) != 0) {
            if (errno != ENOENT)
                return systemError(errno);
        } else if (other.st_size > 0) {
            return Errc::RecordsBusy;
        }
    }
    return {};
}

} // namespace

std::error_code readSqliteRecords(const std::string& database, const SqliteRecordsQuery& query,
                                  std::vector<std::string>& paths) {
    paths.clear();
    if (const std::error_code error = notReadable(database))
        return error;
    sqlite3* opened = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(immutableUri(database).c_str(), &opened, flags, nullptr);
    const Database db(opened);
    if (status != SQLITE_OK)
        return Errc::RecordsDamaged;
    // The records are another program's: nothing in their schema runs
    // with the program's trust, and nothing may write to them.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // The form first: another one may keep its records elsewhere.
    const Statement format = prepare(db.get(), query.formatQuery);
    if (!format || sqlite3_step(format.get()) != SQLITE_ROW)
        return Errc::RecordsDamaged;
    const int form = sqlite3_column_int(format.get(), 0);
    if (form < query.oldestFormat || form > query.newestFormat)
        return Errc::FormatUnknown;
    const Statement rows = prepare(db.get(), query.pathsQuery);
    if (!rows)
        return Errc::RecordsDamaged;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(rows.get(), 0);
        const int bytes = sqlite3_column_bytes(rows.get(), 0);
        if (!text) {
            paths.clear();
            return Errc::RecordsDamaged;
        }
        if (bytes > 0)
            paths.emplace_back(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    }
    if (step != SQLITE_DONE) {
        paths.clear();
        return Errc::RecordsDamaged;
    }
    // The rows mostly come in the order of the index they are read by:
    // only what does not is sorted, and merged in.
    const auto unsorted = std::is_sorted_until(paths.begin(), paths.end());
    std::sort(unsorted, paths.end());
    std::inplace_merge(paths.begin(), unsorted, paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return {};
}

} // namespace Varnolt
