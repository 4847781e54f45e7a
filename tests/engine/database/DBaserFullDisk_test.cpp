/*
 * Checks how DBaser opens a cache and a project left by an older build when the disk has too
 * little room to build the keyword indexes, the cache index or the one-time re-key of a project's
 * keys. SetUp fills both files with kKeywords rows, closes them, strips the newer schema with
 * makeOlder and keeps copies. Each case then restores those copies with startFromOlderFiles and
 * opens them under a testsupport::SmallDisk. It expects the open not to throw, to leave no journal
 * or grown WAL, and statements to still answer; a later open with room then builds what was
 * missing.
 */
#include <QFile>
#include <QFileInfo>

#include "engine/database/CacheImportQuery.h"
#include "engine/database/CacheIndex.h"
#include "engine/platform/SqlConnection.h"
#include "tests/engine/database/DBaserFixture.h"
#include "tests/support/SmallDisk.h"

using namespace dbasertest;

namespace {

// Large enough that, by the cases' expectations, the builds over this many rows do not fit in 600
// or 1200 KiB; the listing check also needs it above 1000.
constexpr int kKeywords = 40000;

// What the keyword indexes of a project and the keyword index of a cache consist of.
const QString kProjectIndexes = "SELECT count(*) FROM project.sqlite_master WHERE name IN "
                                "('KeywordRankOrder', 'KeywordCandidateOrder', 'KeywordToCount', "
                                "'KeywordToLookUp', 'KeywordSpelling', 'KeywordCount', "
                                "'KeywordCountAdd', 'KeywordCountRemove', 'KeywordCountRank')";
// Matches any cache object whose name starts with CacheText plus the listed names; it is run
// through the project connection, so it relies on the cache being attached there under the schema
// name cache.
const QString kCacheIndex = "SELECT count(*) FROM cache.sqlite_master WHERE name LIKE 'CacheText%' "
                            "OR name IN ('CacheGeneration', 'CacheTextAdd', 'CacheTextRemove', "
                            "'CacheTextRename', 'CacheCountChange')";

// Leaves the file as an older build did: without what the statements are given, compact (no
// free pages a build could reuse) and in rollback-journal mode.
void makeOlder(const QString& file, const QStringList& drops)
{
    auto connection = SqlConnection::open(file);
    for (const QString& sql : drops)
        connection->exec(sql);
    // DELETE mode takes the file out of WAL, and VACUUM rewrites it with no free pages, so any
    // build during the later open must take new room from the small disk.
    connection->exec("PRAGMA journal_mode=DELETE; VACUUM;");
}

// A project of many keywords and a cache of as many counts (of other keywords), as older builds
// left them (the project without groups and lookup dates too), with copies to start each case
// from.
class DBaserFullDisk : public DBaserFixture {
protected:
    void SetUp() override
    {
        openBoth();
        // The cache starts without its index, which the case later expects to find zero objects of
        // after the open under small room.
        CacheIndex::drop(*db->CacheDB());
        // The recursive CTE yields 1 to ?1; with ?1 bound to kKeywords it gives 'cached 1 garden'
        // with Count 1 through 'cached 40000 garden' with Count 40000.
        const QString numbers =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) ";
        db->CacheDB()->execute(numbers + "INSERT INTO cache.Cache (KW, Count, dte) SELECT "
                                         "'cached ' || i || ' garden', i, 1 FROM n",
                               {kKeywords});
        // Keyword i is inserted in order, so in the fresh table the case reading pkKeyword = 7
        // finds 'kw7 plant'.
        db->ProjectDB()->execute(numbers + "INSERT INTO project.Keyword (KW, Normalized) SELECT "
                                           "'kw' || i || ' plant', 'kw' || i || ' plant' FROM n",
                                 {kKeywords});
        // Closes DBaser's connections before makeOlder opens the files on connections of its own.
        db.reset();
        makeOlder(cacheFile, {"DROP TABLE IF EXISTS CacheGeneration"});
        // Besides the nine names kProjectIndexes counts, this drops the synced-counts pair, both
        // group tables and the LookupDate column, so the open has all of them to recreate.
        makeOlder(projectFile,
                  {"DROP INDEX KeywordRankOrder", "DROP INDEX KeywordCandidateOrder",
                   "DROP INDEX KeywordToCount", "DROP INDEX KeywordToLookUp",
                   "DROP INDEX KeywordSpelling", "DROP TRIGGER KeywordCountAdd",
                   "DROP TRIGGER KeywordCountRemove", "DROP TRIGGER KeywordCountRank",
                   "DROP TABLE KeywordCount", "DROP TRIGGER IF EXISTS CountsSyncedWatch",
                   "DROP TABLE IF EXISTS CountsSynced", "DROP TABLE KWGroup",
                   "DROP TABLE \"Group\"", "ALTER TABLE Keyword DROP COLUMN LookupDate"});
        // QFile::copy does not overwrite an existing file, so a leftover copy makes SetUp stop
        // here.
        ASSERT_TRUE(QFile::copy(cacheFile, olderCache));
        ASSERT_TRUE(QFile::copy(projectFile, olderProject));
    }

    void startFromOlderFiles() const
    {
        for (const auto& [older, file] :
             {std::pair{olderCache, cacheFile}, {olderProject, projectFile}}) {
            // The working file is removed first because QFile::copy will not overwrite it; this
            // also undoes what an earlier loop pass wrote.
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(older, file));
        }
    }

    QString olderCache = home.file("Older Cache.vxc");
    QString olderProject = home.file("Older Project.vxp");
};

TEST_F(DBaserFullDisk, IndexesThatDoNotFitAreLeftOutAndTheFilesOpenAndServeEveryStatement)
{
    // Each pass restarts from the older copies, so the second pass does not see the indexes that
    // the first pass's later open built.
    for (const std::int64_t room : {600 * 1024, 1200 * 1024}) {
        SCOPED_TRACE(room);
        startFromOlderFiles();
        {
            // The small disk lives only for this block: the DBaser is finalised and destroyed
            // under limited room, and the later open below runs with room again.
            testsupport::SmallDisk disk(room);
            DBaser opened;
            opened.Init(log);
            ASSERT_NO_THROW(opened.OpenCacheDB(cacheFile));
            ASSERT_NO_THROW(opened.OpenProjectDB(projectFile));
            const SqlDatabase& project = *opened.ProjectDB();
            // Nothing half-built, and no journal holding the room.
            EXPECT_EQ(project.scalar(kCacheIndex).toInt(), 0);
            EXPECT_EQ(project.scalar(kProjectIndexes).toInt(), 0);
            // A zero-byte cache WAL, a project WAL under 64 KiB and no rollback journals mean a
            // failed build left no pages held on disk.
            EXPECT_EQ(QFileInfo(cacheFile + "-wal").size(), 0);
            EXPECT_LT(QFileInfo(projectFile + "-wal").size(), 64 * 1024);
            EXPECT_FALSE(QFileInfo::exists(cacheFile + "-journal"));
            EXPECT_FALSE(QFileInfo::exists(projectFile + "-journal"));
            // At most 64 KiB may be used: with room 600 KiB, more than 536 KiB must still be free.
            EXPECT_GT(disk.freeBytes(), room - 64 * 1024);
            // Each open logs one entry under its own method name; streaming logText prints the
            // whole log when the check fails.
            EXPECT_TRUE(logged(4, 0x0000000D, "DBaser.OpenCacheDB")) << logText().toStdString();
            EXPECT_TRUE(logged(4, 0x0000000D, "DBaser.OpenProjectDB"));
            EXPECT_TRUE(logText().contains("Could not build the keyword indexes of the project '" +
                                           projectFile + "' (database or disk is full)"));

            // Every statement does without them.
            EXPECT_EQ(opened.GetCount(123), kKeywords);
            EXPECT_EQ(opened.GetCount(433), 0);
            const KeywordTable candidates = opened.getKWs(kwk_raw);
            ASSERT_EQ(candidates.count(), 1000); // the listing's first thousand
            // No keyword has searches, so the listing puts the shortest first, and among 'kw1
            // plant' to 'kw9 plant' (all 9 characters) the oldest, 'kw1 plant'.
            EXPECT_EQ(candidates.texts.front(), "kw1 plant");
            const auto found = CacheImportQuery::Run(project, {"garden"}, false);
            ASSERT_FALSE(found.empty());
            // The first match is the row inserted with the largest Count, i = 40000.
            EXPECT_EQ(found.front().KW, QString("cached %1 garden").arg(kKeywords));
            EXPECT_EQ(CacheIndex::keywordsWithWord(project, "garden").size(), kKeywords);
            CDataNode operation;
            // AddKWs returns the rejected keywords, so Count() == 0 means the new keyword was
            // stored without the indexes or triggers, and the total grows by one.
            EXPECT_TRUE(opened.AddKWs(words({"one more plant"}), operation).Count() == 0);
            EXPECT_EQ(opened.GetCount(123), kKeywords + 1);
            opened.Finalize();
        }
        // With room, the next open builds them.
        DBaser later;
        later.Init(log);
        later.OpenCacheDB(cacheFile);
        later.OpenProjectDB(projectFile);
        EXPECT_TRUE(CacheIndex::exists(*later.CacheDB()));
        // kProjectIndexes names nine objects, so 9 means every dropped index, trigger and the
        // KeywordCount table came back.
        EXPECT_EQ(later.ProjectDB()->scalar(kProjectIndexes).toInt(), 9);
        EXPECT_EQ(later.GetCount(123), kKeywords + 1);
        EXPECT_EQ(CacheImportQuery::Run(*later.ProjectDB(), {"garden"}, false).front().KW,
                  QString("cached %1 garden").arg(kKeywords));
    }
}

// A project written before the keys took their folded form, whose every keyword holds a Greek
// word: its one-time re-key does not fit either, and the file opens as it is.
TEST_F(DBaserFullDisk, AnOlderProjectWhoseKeysDoNotFitTheirReKeyOpensAsItIs)
{
    const QString word = QString::fromUtf8("\u03bb\u03cc\u03b3\u03bf\u03c2");
    {
        auto older = SqlConnection::open(olderProject);
        // The pristine copy is edited, not the working file, so startFromOlderFiles brings the
        // change in; user_version 0 makes the open try the re-key, and VACUUM again leaves no free
        // pages.
        older->exec(QStringLiteral("UPDATE Keyword SET KW = KW || ' %1', Normalized = Normalized "
                                   "|| ' %1'; PRAGMA user_version = 0; VACUUM;")
                        .arg(word));
    }
    startFromOlderFiles();
    {
        testsupport::SmallDisk disk(600 * 1024);
        DBaser opened;
        opened.Init(log);
        ASSERT_NO_THROW(opened.OpenCacheDB(cacheFile));
        ASSERT_NO_THROW(opened.OpenProjectDB(projectFile));
        EXPECT_TRUE(logText().contains("Could not build the new keys of the project's keywords '" +
                                       projectFile + "' (database or disk is full)"))
            << logText().toStdString();
        // A failed re-key must be rolled back without leaving a large WAL.
        EXPECT_LT(QFileInfo(projectFile + "-wal").size(), 64 * 1024);
        // The engine finds the keys as they are.
        EXPECT_EQ(opened.GetCount(123), kKeywords);
        CDataNode operation;
        // 'kw7 plant' plus the word already exists, so the total stays at 40000: the lookup still
        // finds the keys in their old form.
        opened.AddKWs(words({"kw7 plant " + word}), operation);
        EXPECT_EQ(opened.GetCount(123), kKeywords);
        // user_version stays 0, so the next open tries the re-key again.
        EXPECT_EQ(opened.ProjectDB()->scalar("PRAGMA project.user_version").toInt(), 0);
        opened.Finalize();
    }
    // With room, the next open re-keys.
    DBaser later;
    later.Init(log);
    later.OpenCacheDB(cacheFile);
    later.OpenProjectDB(projectFile);
    // After the re-key, Normalized equals KW except for the word's last character, while KW keeps
    // the spelling as given.
    EXPECT_EQ(
        later.ProjectDB()->scalar("SELECT Normalized FROM Keyword WHERE pkKeyword = 7").toString(),
        QString::fromUtf8("kw7 plant \u03bb\u03cc\u03b3\u03bf\u03c3"));
    EXPECT_EQ(later.ProjectDB()->scalar("SELECT KW FROM Keyword WHERE pkKeyword = 7").toString(),
              QString("kw7 plant " + word));
    EXPECT_EQ(later.GetCount(123), kKeywords);
}

} // namespace
