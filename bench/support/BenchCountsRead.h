#pragma once

#include <sqlite3.h>

#include <QtGlobal>

namespace benchsupport {

// The least reading any copy of every count needs, through raw SQLite on a connection with the
// project and the cache attached: each keyword's key and copies and each cache row once,
// without pairing them. Returns a sum of what was read, for the optimiser not to drop it.
inline qint64 readEveryCount(sqlite3* handle)
{
    qint64 sum = 0;
    for (const char* sql : {"SELECT Normalized, Searches, CacheDate FROM project.Keyword",
                            "SELECT KW, Count, dte FROM cache.Cache"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            sum += sqlite3_column_bytes(statement, 0) + sqlite3_column_int64(statement, 1) +
                   static_cast<qint64>(sqlite3_column_double(statement, 2));
        }
        sqlite3_finalize(statement);
    }
    return sum;
}

} // namespace benchsupport
