/*
 * Reads and writes keyword search counts: the cache database's Cache table and the project's
 * Keyword rows that copy its Count and dte. storeCounts upserts counts under each keyword's stored
 * identity, deleteStaleCounts drops old cache rows, and clearCopiesWithoutCount clears copies
 * whose cache row is gone. The other methods pick keywords due for counting (no Searches,
 * relevancy not 0) or for lookup (relevancy above 2, not looked up in 30 days). They take them in
 * the order relevancy descending, keyword length, pkKeyword, and the paged ones resume that order
 * from a DueKey through stretchesFrom.
 */
#include "engine/database/CountStore.h"

#include <algorithm>

#include "engine/database/CountsRefresh.h"
#include "engine/database/MParser.h"
#include "engine/database/StoredKeys.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/SqlDate.h"

namespace zentrel {

namespace {
// Dates are day numbers (overDate reads them with fromOle), so SqlDate::now() minus 60 is the
// cutoff for stale counts.
constexpr double kStaleDays = 60.0;
// A lookup stays fresh for 30 days; a keyword looked up at day 85 comes due at day 115.
constexpr double kLookupDays = 30.0;

// The first column of each row as text, in row order; empty when there are no rows.
QStringList column(SqlStatement rows)
{
    QStringList values;
    while (rows.next())
        values << rows.text(0);
    return values;
}

// True when the cache holds a non-NULL count for the keyword's normalized text, whether or not the
// project row has copied it.
const QString kCounted = QStringLiteral("EXISTS (SELECT 1 FROM cache.Cache AS c WHERE c.KW = "
                                        "Keyword.Normalized AND c.Count IS NOT NULL)");
// NULL relevancy is spelled out because "Relevancy <> 0" alone is NULL for it and would drop the
// row.
const QString kToCount =
    QStringLiteral("Searches IS NULL AND (Relevancy <> 0 OR Relevancy IS NULL)");
// NULL relevancy never matches, so unranked keywords are never due for lookup.
const QString kToLookUp = QStringLiteral("Relevancy > 2");
// The four leading columns rowOf reads: the text, then the DueKey's relevancy, length and pk.
const QString kPlace = QStringLiteral("KW, Relevancy, length(KW), pkKeyword");
// Under DESC, SQLite puts NULL relevancy last, which is why every list of stretches ends in a
// Relevancy IS NULL stretch.
const QString kOrder = QStringLiteral("Relevancy DESC, length(KW), pkKeyword");

// One stretch of the order that the timer's index reads as one range.
struct Stretch {
    QString where;
    QString order;
    QVariantList params;
};

// The stretches that make up the order from a place on, first first.
std::vector<Stretch> stretchesFrom(const std::optional<DueKey>& from)
{
    // Without a place, the whole order is read as one stretch with no extra filter.
    if (!from)
        return {{QString(), kOrder, {}}};
    const QVariant& relevancy = from->relevancy;
    // A place in the NULL tail: the rest of its length group from its pk on, then every longer
    // keyword; nothing comes after the tail.
    if (relevancy.isNull())
        return {{QStringLiteral("AND Relevancy IS NULL AND length(KW) = ? AND pkKeyword >= ? "),
                 QStringLiteral("pkKeyword"),
                 {from->length, from->pk}},
                {QStringLiteral("AND Relevancy IS NULL AND length(KW) > ? "),
                 QStringLiteral("length(KW), pkKeyword"),
                 {from->length}}};
    // From relevancy r, length L, pk p: r and L with pk at least p, r with longer text, every
    // lower relevancy, then the NULL tail. The place's own row is included (>=). From (4, 6, 90):
    // (4, 6, pk≥90), (4, length>6), (<4), (NULL).
    return {
        {QStringLiteral("AND Relevancy = ? AND length(KW) = ? AND pkKeyword >= ? "),
         QStringLiteral("pkKeyword"),
         {relevancy, from->length, from->pk}},
        {QStringLiteral("AND Relevancy = ? AND length(KW) > ? "),
         QStringLiteral("length(KW), pkKeyword"),
         {relevancy, from->length}},
        {QStringLiteral("AND Relevancy < ? "), kOrder, {relevancy}},
        {QStringLiteral("AND Relevancy IS NULL "), QStringLiteral("length(KW), pkKeyword"), {}}};
}

DueRow rowOf(const SqlStatement& rows)
{
    // Column order follows kPlace: text, relevancy, length, pk.
    return {rows.text(0), {rows.value(1), rows.int64(2), rows.int64(3)}};
}

// Keyword text compared as stored, found through the text index.
const QString kSameText = QStringLiteral("KW = ?1 AND KW = ?1 COLLATE BINARY");
} // namespace

void CountStore::storeCounts(const SqlDatabase& cache,
                             const std::vector<std::pair<QString, QVariant>>& counts)
{
    auto store = cache.query(QStringLiteral("INSERT INTO %1 (KW, Count, dte) VALUES (?1, ?2, ?3) "
                                            "ON CONFLICT (KW) DO UPDATE SET Count = "
                                            "excluded.Count, dte = excluded.dte")
                                 .arg(cache.qualified("Cache")));
    QStringList stored;
    for (const auto& [given, count] : counts) {
        // Stored as the identity of the text a reader sees; nothing left names no keyword.
        const QString name =
            StoredKeys::identity(MParser::NormalizeKW(MParser::StripInvisible(given)));
        // Text that normalizes to nothing or to 256 or more characters is neither written nor
        // marked.
        if (name.isEmpty() || name.size() >= 256)
            continue;
        store.bind(1, name).bind(2, count).bind(3, SqlDate::now());
        store.execute();
        stored << name;
    }
    // Only the names actually written are passed on; skipped ones are left out.
    CountsRefresh::markKeys(cache, stored);
}

QDateTime CountStore::overDate(const SqlDatabase& project, const QString& kw)
{
    const QVariant date =
        project.scalar(QStringLiteral("SELECT dte FROM cache.Cache WHERE KW = ?1"),
                       {StoredKeys::identity(MParser::NormalizeKW(kw))});
    // No cache row, or a NULL date, gives SqlDate::zeroDate().
    return date.isNull() ? SqlDate::zeroDate() : SqlDate::fromOle(date.toDouble());
}

void CountStore::deleteStaleCounts(const SqlDatabase& project, const SqlDatabase& cache)
{
    QStringList stale;
    {
        // The inner join keeps cache rows of keywords the project lacks, and the relevancy test
        // keeps those of relevancy 0; only the others older than 60 days are taken.
        auto rows =
            project.query(QStringLiteral("SELECT c.KW FROM cache.Cache AS c INNER JOIN "
                                         "project.Keyword AS k ON k.Normalized = "
                                         "c.KW WHERE (k.Relevancy <> 0 OR k.Relevancy IS NULL) "
                                         "AND c.dte < ?1"),
                          {SqlDate::now() - kStaleDays});
        while (rows.next())
            stale << rows.text(0);
    }
    // The stale names are read out in full first, then deleted one by one through the cache
    // connection.
    auto remove =
        cache.query(QStringLiteral("DELETE FROM %1 WHERE KW = ?1").arg(cache.qualified("Cache")));
    for (const QString& kw : stale) {
        remove.bind(1, kw);
        remove.execute();
    }
}

void CountStore::clearCopiesWithoutCount(const SqlDatabase& project)
{
    // Only copies with no cache row at all are cleared; a cache row whose Count is NULL still
    // keeps them.
    project.execute(QStringLiteral(
        "UPDATE project.Keyword SET Searches = NULL, CacheDate = NULL WHERE (Searches IS NOT NULL "
        "OR CacheDate IS NOT NULL) AND NOT EXISTS (SELECT 1 FROM cache.Cache AS c WHERE c.KW = "
        "Keyword.Normalized)"));
}

CountStore::Uncounted CountStore::firstWithoutCount(const SqlDatabase& project, int count,
                                                    bool truly)
{
    const QString counted = QStringLiteral("EXISTS (SELECT 1 FROM cache.Cache AS c WHERE c.KW = "
                                           "Keyword.Normalized AND c.Count IS NOT NULL)");
    // With truly, keywords whose count already waits in the cache are left out, leaving only those
    // counted nowhere.
    auto rows = project.query(
        QStringLiteral("SELECT KW, ") + counted +
            QStringLiteral(" FROM project.Keyword WHERE Searches IS NULL AND (Relevancy <> 0 OR "
                           "Relevancy IS NULL) ") +
            (truly ? QStringLiteral("AND NOT ") + counted + u' ' : QString()) +
            QStringLiteral("ORDER BY Relevancy DESC, length(KW), pkKeyword LIMIT ?1"),
        {count});
    Uncounted first;
    while (rows.next()) {
        first.keywords << rows.text(0);
        // behind becomes true when any returned keyword already has a cached count that its row
        // has not copied.
        first.behind = first.behind || rows.int64(1) != 0;
    }
    return first;
}

QStringList CountStore::firstForLookup(const SqlDatabase& project, int count)
{
    return column(project.query(
        QStringLiteral("SELECT KW FROM project.Keyword WHERE Relevancy > 2 AND (LookupDate IS "
                       "NULL OR LookupDate < ?1) ORDER BY Relevancy DESC, length(KW), "
                       "pkKeyword LIMIT ?2"),
        {SqlDate::now() - kLookupDays, count}));
}

CountStore::UncountedPage CountStore::withoutCountFrom(const SqlDatabase& project,
                                                       const std::optional<DueKey>& from, int count,
                                                       bool truly)
{
    // Each stretch asks only for the rows still missing. With count 10 and 7 rows from the first
    // stretch, the second is asked for 3; a full page stops the loop.
    UncountedPage first;
    for (const Stretch& stretch : stretchesFrom(from)) {
        const int left = count - static_cast<int>(first.page.rows.size());
        if (left <= 0)
            break;
        QVariantList params = stretch.params;
        params << left;
        auto rows = project.query(
            QStringLiteral("SELECT ") + kPlace + QStringLiteral(", ") + kCounted +
                QStringLiteral(" FROM project.Keyword WHERE ") + kToCount + u' ' +
                (truly ? QStringLiteral("AND NOT ") + kCounted + u' ' : QString()) + stretch.where +
                QStringLiteral("ORDER BY ") + stretch.order + QStringLiteral(" LIMIT ?"),
            params);
        while (rows.next()) {
            first.page.rows.push_back(rowOf(rows));
            // Column 4 is kCounted, after kPlace's four columns.
            first.behind = first.behind || rows.int64(4) != 0;
        }
    }
    return first;
}

DuePage CountStore::forLookupFrom(const SqlDatabase& project, const std::optional<DueKey>& from,
                                  int count, double now)
{
    // The ranked keywords are read in order, the ones looked up lately too (as the index has
    // no dates): when the first of them comes due bounds how long the page holds.
    const double since = now - kLookupDays;
    DuePage first;
    for (const Stretch& stretch : stretchesFrom(from)) {
        auto rows = project.query(QStringLiteral("SELECT ") + kPlace +
                                      QStringLiteral(", LookupDate FROM project.Keyword WHERE ") +
                                      kToLookUp + u' ' + stretch.where +
                                      QStringLiteral("ORDER BY ") + stretch.order,
                                  stretch.params);
        // These queries have no LIMIT because rows looked up lately must be read past. Each one
        // skipped lowers keptUntil to when it comes due, so the page holds until the earliest of
        // them would join it.
        while (static_cast<int>(first.rows.size()) < count && rows.next()) {
            // With now 100, a NULL date or one before 70 is due; a date of 85 only sets keptUntil
            // to 115 at most.
            if (rows.isNull(4) || rows.real(4) < since)
                first.rows.push_back(rowOf(rows));
            else
                first.keptUntil = std::min(first.keptUntil, rows.real(4) + kLookupDays);
        }
        if (static_cast<int>(first.rows.size()) >= count)
            break;
    }
    return first;
}

// A count in the cache that the copies have not reached yet counts too, as it does for a read
// of the order once the copies are mended.
DueCheck CountStore::withoutCount(const SqlDatabase& project, const QString& kw)
{
    // True only when a row of exactly this text is due for counting and the cache holds no count
    // for it.
    return {project
                .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM project.Keyword WHERE ") +
                            kSameText + QStringLiteral(" AND ") + kToCount +
                            QStringLiteral(" AND NOT ") + kCounted + u')',
                        {kw})
                .toBool()};
}

DueCheck CountStore::forLookup(const SqlDatabase& project, const QString& kw, double now)
{
    const double since = now - kLookupDays;
    DueCheck check;
    auto rows = project.query(QStringLiteral("SELECT LookupDate FROM project.Keyword WHERE ") +
                                  kSameText + QStringLiteral(" AND ") + kToLookUp,
                              {kw});
    // The first matching row that is due ends the search; otherwise keptUntil ends as the earliest
    // due time among the matches.
    while (rows.next()) {
        if (rows.isNull(0) || rows.real(0) < since) {
            check.due = true;
            return check;
        }
        check.keptUntil = std::min(check.keptUntil, rows.real(0) + kLookupDays);
    }
    return check;
}

void CountStore::updateLookupDate(const SqlDatabase& project, const QString& kw)
{
    // The spelling as stored through its index; another case of it by a scan.
    const QVariantList values{SqlDate::now(), kw};
    // Only when the exact binary match changes no row does the second UPDATE run, with the
    // column's own comparison, which may set the date on several rows.
    if (project.execute(QStringLiteral("UPDATE project.Keyword SET LookupDate = ?1 WHERE KW = ?2 "
                                       "COLLATE BINARY"),
                        values) == 0) {
        project.execute(QStringLiteral("UPDATE project.Keyword SET LookupDate = ?1 WHERE KW = ?2"),
                        values);
    }
}

} // namespace zentrel
