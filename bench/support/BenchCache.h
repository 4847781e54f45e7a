#pragma once

#include <functional>

#include <QString>

#include "engine/database/MParser.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/SqlTransaction.h"

namespace benchsupport {

// Stores the counts of keywords first to first + count - 1 in the cache in one transaction:
// keyword i normalised, counted countOf(i), dated date (days since 30 December 1899).
inline void storeCounts(const zentrel::SqlDatabase& cache, int first, int count,
                        const std::function<QString(int)>& keyword,
                        const std::function<qint64(int)>& countOf, double date)
{
    zentrel::SqlTransaction transaction(cache.connection());
    auto insert = cache.query("INSERT INTO cache.Cache (KW, Count, dte) VALUES (?1, ?2, ?3)");
    for (int i = first; i < first + count; ++i) {
        insert.bind(1, zentrel::MParser::NormalizeKW(keyword(i))).bind(2, countOf(i));
        insert.bind(3, date).execute();
    }
    transaction.commit();
}

} // namespace benchsupport
