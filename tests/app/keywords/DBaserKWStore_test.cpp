/*
 * Tests the keyword store adapter over a database object. A fixture opens a cache and a project
 * database in a temporary home, adds keywords through the database directly, and reads their texts
 * back through the store's query call. One test lists, ranks and deletes keywords through the
 * store. The other checks that a store built with no database throws on a query and reports an
 * empty project file name.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/keywords/DBaserKWStore.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/CLog.h"
#include "tests/support/TestSupport.h"

namespace {

// Members are built in declaration order, so home must come before log, which uses its path, and
// db must come before store, which takes its address.
struct Store {
    testsupport::TempHome home;
    std::shared_ptr<zentrel::CLog> log = testsupport::openLog(home.path());
    zentrel::DBaser db;
    DBaserKWStore store{&db};

    Store()
    {
        // The constructor hands the log to Init before either database file is opened.
        db.Init(log);
        db.OpenCacheDB(home.file("c.vxc"));
        db.OpenProjectDB(home.file("p.vxp"));
    }

    void add(const QStringList& kws)
    {
        zentrel::CKeyedCollection collection;
        for (const QString& kw : kws)
            collection.Add(kw);
        zentrel::CDataNode operation;
        db.AddKWs(collection, operation);
    }

    QStringList texts(const KWStore::Query& query)
    {
        QStringList result;
        for (const KWRecord& record : store.getKWsEx(query))
            result << record.kw;
        // Sorting makes the comparison independent of the order in which the store returns
        // records.
        result.sort();
        return result;
    }
};

} // namespace

TEST(DBaserKWStore, ListsRanksAndDeletes)
{
    Store s;
    s.add({"blue widgets", "red widgets", "green gadgets"});
    KWStore::Query raw;
    EXPECT_EQ(s.texts(raw), (QStringList{"blue widgets", "green gadgets", "red widgets"}));

    QList<int> blue;
    for (const KWRecord& record : s.store.getKWsEx(raw)) {
        // Keywords that were just added carry a relevancy of -1 until they are ranked.
        EXPECT_EQ(record.relevancy, -1);
        if (record.kw == u"blue widgets")
            blue << record.id;
    }
    s.store.SetRelevancy(blue, 4);
    KWStore::Query kept;
    // The raw query listed all three keywords, but a query of this kind lists only the one that
    // was given a relevancy.
    kept.kind = KWStore::kwk_kws;
    EXPECT_EQ(s.texts(kept), QStringList{"blue widgets"});
    EXPECT_EQ(s.store.getKWsEx(kept).front().relevancy, 4);

    s.store.DeleteKWs(blue);
    EXPECT_TRUE(s.texts(kept).isEmpty());
    EXPECT_EQ(s.store.ProjectDBFilename(), s.home.file("p.vxp"));
}

TEST(DBaserKWStore, WithoutADatabaseItRaises)
{
    // With a null database the query throws, while the file name call returns an empty string.
    DBaserKWStore store(nullptr);
    EXPECT_ANY_THROW(store.getKWsEx({}));
    EXPECT_TRUE(store.ProjectDBFilename().isEmpty());
}
