/*
 * Brings a project file's keyword keys to their stored form in one locked transaction. upgrade
 * first checks the schema version. If keys were not re-keyed yet, keywordsToReKey picks the rows
 * whose stored identity changes under StoredKeys::identity. reKeyKeywords then drops the Keyword
 * indexes led by a NOCASE text, writes the new identities, merges keywords that now share an
 * identity and builds the indexes again. giveBackFinalSigma then rewrites shown spellings ending
 * in "σ", and the version is set so that none of this runs twice; merging moves memberships and
 * operation links onto one surviving row before the other is deleted.
 */
#include "engine/database/ProjectReKey.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QSet>

#include "engine/database/CountsRefresh.h"
#include "engine/database/StoredKeys.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/SqlError.h"
#include "engine/platform/SqlFunctions.h"
#include "engine/platform/SqlTransaction.h"

namespace zentrel {

namespace {

struct KeywordKeys {
    qint64 id = 0;
    QString identity;
};

// The identities to re-key; the shown spelling stays as it is.
std::vector<KeywordKeys> keywordsToReKey(const SqlDatabase& project)
{
    std::vector<KeywordKeys> changed;
    // Only values holding a non-ASCII character are read, since pure ASCII ones never change with
    // the fold; rows whose identity comes out the same are not collected.
    auto rows =
        project.query(QStringLiteral("SELECT pkKeyword, Normalized FROM project.Keyword WHERE ") +
                      StoredKeys::beyondAscii("Normalized"));
    while (rows.next()) {
        const QString identity = rows.text(1);
        KeywordKeys keys{rows.int64(0), StoredKeys::identity(identity)};
        if (keys.identity != identity)
            changed.push_back(std::move(keys));
    }
    return changed;
}

bool isGreekLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Greek;
}

// The shown spelling with each word-final small sigma of a Greek word written as final sigma.
QString withFinalSigma(const QString& kw)
{
    QString spelling = kw;
    // Starts at 1 because a final sigma needs a Greek letter before it. Example: "λογοσ" ends in
    // "ς", while a lone "σ", or "λογοσ2" whose sigma is followed by a digit, stays.
    for (qsizetype i = 1; i < spelling.size(); ++i) {
        const bool wordEnds = i + 1 == spelling.size() || !spelling.at(i + 1).isLetterOrNumber();
        if (spelling.at(i) == QChar(0x03C3) && wordEnds && isGreekLetter(spelling.at(i - 1)))
            spelling[i] = QChar(0x03C2);
    }
    return spelling;
}

// An earlier build stored the shown spelling folded, final sigma as "σ": it is given back. The
// text's index of that build ordered by NOCASE, which does not agree with other clients once
// the spelling is not folded; KeywordIndexes makes the one that does.
void giveBackFinalSigma(const SqlDatabase& project)
{
    // IF EXISTS makes this a no-op on files that never had the index.
    project.execute(QStringLiteral("DROP INDEX IF EXISTS project.KeywordText"));
    std::vector<std::pair<qint64, QString>> changed;
    {
        // The read finishes and its statement goes out of scope at the block's end before any row
        // is updated, so no update runs while this query is still stepping through Keyword.
        auto rows = project.query(
            QStringLiteral("SELECT pkKeyword, KW FROM project.Keyword WHERE instr(KW, ?1) > 0"),
            {QString(QChar(0x03C3))});
        while (rows.next()) {
            const QString kw = rows.text(1);
            const QString spelling = withFinalSigma(kw);
            if (spelling != kw)
                changed.emplace_back(rows.int64(0), spelling);
        }
    }
    auto update =
        project.query(QStringLiteral("UPDATE project.Keyword SET KW = ?1 WHERE pkKeyword = ?2"));
    for (const auto& [id, spelling] : changed) {
        update.bind(1, spelling).bind(2, id);
        update.execute();
    }
}

struct IndexDef {
    QString name;
    QString sql;
};

// The indexes of Keyword led by a text compared by NOCASE: their order is the collation's. Made
// again once the keys changed, they hold keys in the order of either collation, whatever order
// another client left them in.
std::vector<IndexDef> textIndexes(const SqlDatabase& project)
{
    std::vector<IndexDef> indexes;
    // seqno 0 is the index's leading column; rows with a null sql are SQLite's automatic indexes
    // for constraints, which no statement drops or creates, and are left alone.
    auto rows = project.query(QStringLiteral(
        "SELECT m.name, m.sql FROM project.sqlite_master AS m WHERE m.type = 'index' AND "
        "m.tbl_name = 'Keyword' AND m.sql IS NOT NULL AND (SELECT x.coll FROM "
        "pragma_index_xinfo(m.name, 'project') AS x WHERE x.seqno = 0) = 'NOCASE'"));
    while (rows.next())
        indexes.push_back({rows.text(0), rows.text(1)});
    return indexes;
}

// An index's statement as the file keeps it ("CREATE [UNIQUE] INDEX name ON ..."), made to
// create it in the project's file.
QString inProject(QString sql)
{
    const QLatin1String index("INDEX ");
    // Example: "CREATE UNIQUE INDEX KeywordText ON Keyword (...)" becomes "CREATE UNIQUE INDEX
    // project.KeywordText ON Keyword (...)"; SQLite takes the schema on the index name and leaves
    // the table unqualified. The search ignores case, and a statement without "INDEX " raises.
    const qsizetype at = sql.indexOf(index, 0, Qt::CaseInsensitive);
    if (at < 0)
        throw SqlError(SQLITE_ERROR, QStringLiteral("Cannot make the index again: %1").arg(sql));
    return sql.insert(at + index.size(), QLatin1String("project."));
}

// The ids of keywords whose identities are one, each group in id order.
std::vector<std::vector<qint64>> sameIdentities(const SqlDatabase& project)
{
    std::vector<std::vector<qint64>> groups;
    std::vector<qint64> run;
    std::string previous;
    auto rows = project.query(QStringLiteral("SELECT pkKeyword, Normalized FROM project.Keyword "
                                             "ORDER BY Normalized COLLATE NOCASE, pkKeyword"));
    // Rows come sorted so that equal keys are neighbours; a run ends at the first key that
    // compareNoCase finds different, and only runs of two or more become groups. Example: ids 7
    // "boot", 4 "Shoe", 9 "shoe" give one group [4, 9] when compareNoCase finds "Shoe" and "shoe"
    // equal.
    while (rows.next()) {
        const std::string_view key = rows.utf8(1);
        if (!run.empty() && SqlFunctions::compareNoCase(previous, key) != 0) {
            if (run.size() > 1)
                groups.push_back(run);
            run.clear();
        }
        run.push_back(rows.int64(0));
        previous.assign(key);
    }
    if (run.size() > 1)
        groups.push_back(run);
    return groups;
}

void mergeKeyword(const SqlDatabase& project, qint64 into, qint64 from, bool lookupDates)
{
    const QVariantList ids{into, from};
    // Memberships and operation links of `from` are copied to `into`; NOT EXISTS and DISTINCT keep
    // each pair once, so repeating the merge adds nothing.
    project.execute(
        QStringLiteral("INSERT INTO project.KWGroup (fkKW, fkGroup) SELECT DISTINCT ?1, "
                       "g.fkGroup FROM project.KWGroup AS g WHERE g.fkKW = ?2 AND NOT EXISTS "
                       "(SELECT 1 FROM project.KWGroup AS h WHERE h.fkKW = ?1 AND h.fkGroup = "
                       "g.fkGroup)"),
        ids);
    project.execute(QStringLiteral("INSERT INTO project.KeywordOperation (fkKeyword, fkOperation) "
                                   "SELECT DISTINCT ?1, o.fkOperation FROM "
                                   "project.KeywordOperation AS o WHERE o.fkKeyword = ?2 AND NOT "
                                   "EXISTS (SELECT 1 FROM project.KeywordOperation AS p WHERE "
                                   "p.fkKeyword = ?1 AND p.fkOperation = o.fkOperation)"),
                    ids);
    // CacheDate IS NULL sorts dated rows first, then the newest date wins, and on a tie `pkKeyword
    // <> ?1` is 0 for `into`, so its own count stays. Searches and CacheDate come from the same
    // row, so they stay matched.
    QString sets = QStringLiteral(
        "Relevancy = (SELECT max(Relevancy) FROM project.Keyword WHERE pkKeyword IN (?1, ?2)), "
        "(Searches, CacheDate) = (SELECT Searches, CacheDate FROM project.Keyword WHERE "
        "pkKeyword IN (?1, ?2) ORDER BY CacheDate IS NULL, CacheDate DESC, pkKeyword <> ?1 "
        "LIMIT 1)");
    // LookupDate is only touched where the column exists, since ProjectSchema::addLookupDateField
    // adds it separately.
    if (lookupDates) {
        sets += QStringLiteral(", LookupDate = (SELECT max(LookupDate) FROM project.Keyword WHERE "
                               "pkKeyword IN (?1, ?2))");
    }
    project.execute(QStringLiteral("UPDATE project.Keyword SET ") + sets +
                        QStringLiteral(" WHERE pkKeyword = ?1"),
                    ids);
    // The row is deleted only after all its data has been carried over to `into`.
    project.execute(QStringLiteral("DELETE FROM project.Keyword WHERE pkKeyword = ?1"), {from});
}

void mergeSameIdentities(const SqlDatabase& project, const QSet<qint64>& reKeyed)
{
    const bool lookupDates =
        project.hasColumn(QStringLiteral("Keyword"), QStringLiteral("LookupDate"));
    for (const std::vector<qint64>& group : sameIdentities(project)) {
        // The survivor is the first id not re-keyed in this run, one that already held the
        // identity; with none, the lowest id. Example: group [3, 8, 12] with 3 and 12 re-keyed
        // merges into 8.
        const auto holder = std::find_if(group.begin(), group.end(),
                                         [&](qint64 id) { return !reKeyed.contains(id); });
        const qint64 into = holder != group.end() ? *holder : group.front();
        for (const qint64 id : group) {
            if (id != into)
                mergeKeyword(project, into, id, lookupDates);
        }
    }
}

void reKeyKeywords(const SqlDatabase& project, const std::vector<KeywordKeys>& changed)
{
    const std::vector<IndexDef> indexes = textIndexes(project);
    // The indexes go before the keys change: a unique one would otherwise reject the update that
    // makes two identities equal before they are merged, and building them again afterwards orders
    // them by the new keys.
    for (const IndexDef& index : indexes)
        project.execute(QStringLiteral("DROP INDEX project.") + SqlConnection::quoted(index.name));
    QSet<qint64> reKeyed;
    {
        auto update = project.query(
            QStringLiteral("UPDATE project.Keyword SET Normalized = ?1 WHERE pkKeyword = ?2"));
        for (const KeywordKeys& keys : changed) {
            update.bind(1, keys.identity).bind(2, keys.id);
            update.execute();
            reKeyed.insert(keys.id);
        }
    }
    mergeSameIdentities(project, reKeyed);
    for (const IndexDef& index : indexes)
        project.execute(inProject(index.sql));
}

} // namespace

bool ProjectReKey::upgrade(const SqlDatabase& project)
{
    auto guard = project.lock();
    // A version of 2 or more means both steps ran; returning before the transaction leaves the
    // file untouched.
    if (StoredKeys::hasFinalSigma(project))
        return false;
    SqlTransaction transaction(project.connection());
    bool changes = false;
    // A file keyed in stored form from the start, or re-keyed before, skips to the final-sigma
    // step, which runs on its own.
    if (!StoredKeys::isReKeyed(project)) {
        const std::vector<KeywordKeys> changed = keywordsToReKey(project);
        if (!changed.empty()) {
            reKeyKeywords(project, changed);
            CountsRefresh::markAll(project);
            changes = true;
        }
    }
    // Runs whether or not keys changed; markFinalSigma sets version 2, which also makes isReKeyed
    // true. The result reports key changes only, not spelling changes.
    giveBackFinalSigma(project);
    StoredKeys::markFinalSigma(project);
    transaction.commit();
    return changes;
}

void ProjectReKey::mergeSameIdentities(const SqlDatabase& project)
{
    auto guard = project.lock();
    // An empty set lets no id count as holder, so each group goes into its lowest id.
    zentrel::mergeSameIdentities(project, {});
}

} // namespace zentrel
