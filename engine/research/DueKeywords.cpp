/*
 * Builds the four reads a RetryOrder::Due needs, over DBaser's due reads: a stamp, a check since a
 * stamp, a paged read from a key, and a check of one keyword. One set is for keywords without
 * counts, the other for keywords due for lookup. The lambdas hold the DueReads by reference, so
 * the DBaser must outlive the result.
 */
#include "engine/research/DueKeywords.h"

#include "engine/database/DBaser.h"

namespace zentrel {

RetryOrder::Due DueKeywords::counts(DBaser& dbaser)
{
    DueReads& db = dbaser.dueReads();
    return {[&db] { return db.NotOverturedStamp(); },
            [&db](const DueStamp& then) { return db.NotOverturedSince(then); },
            [&db](const DueStamp&, const std::optional<DueKey>& from, int n) {
                return db.NotOverturedFrom(from, n);
            },
            [&db](const DueStamp&, const QString& kw) { return db.NotOverturedDue(kw); }};
}

RetryOrder::Due DueKeywords::lookups(DBaser& dbaser)
{
    DueReads& db = dbaser.dueReads();
    return {
        [&db] { return db.ForLookupStamp(); },
        [&db](const DueStamp& then) { return db.ForLookupSince(then); },
        [&db](const DueStamp& now, const std::optional<DueKey>& from, int n) {
            // Only lookups pass the current stamp's clock; the count reads ignore the stamp.
            return db.ForLookupFrom(from, n, now.clock);
        },
        [&db](const DueStamp& now, const QString& kw) { return db.ForLookupDue(kw, now.clock); }};
}

} // namespace zentrel
