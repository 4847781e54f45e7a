/*
 * Builds a real project database and cache database in a temporary home and puts a DBaserKWStore
 * on top of them. Helpers write and read the Keyword table directly, so tests can change data
 * behind the store's back. Members are initialised in declaration order: home, then log, then db,
 * which the constructor body opens before creating the store from its raw pointer. Because store
 * is declared last, it is destroyed first, while the database is still open.
 */
#pragma once

#include <memory>

#include <QVariant>

#include "app/keywords/DBaserKWStore.h"
#include "engine/database/DBaser.h"
#include "engine/database/MParser.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/CLog.h"
#include "engine/platform/SqlTransaction.h"
#include "tests/support/TestSupport.h"

namespace kwtest {

// A real project and cache file in a temporary data folder, with the engine's database object
// and the keyword pages' store on it.
class Project {
public:
    Project()
        : log(testsupport::openLog(home.path()))
        , db(std::make_unique<zentrel::DBaser>())
    {
        // The database needs the log before either file is opened. The cache is opened before the
        // project.
        db->Init(log);
        db->OpenCacheDB(home.file(QStringLiteral("Cache.vxc")));
        db->OpenProjectDB(home.file(QStringLiteral("Project.vxp")));
        store = std::make_unique<DBaserKWStore>(db.get());
    }

    // Any negative value becomes SQL NULL. For example, -1 stores NULL and 0 stores 0, so a
    // relevancy of 0 stays distinct from "no relevancy".
    static QVariant orNull(int value) { return value < 0 ? QVariant() : QVariant(value); }

    // Stores a keyword as it stands (-1: no count, no relevancy); its id.
    int add(const QString& kw, int searches, int relevancy) const
    {
        return static_cast<int>(db->ProjectDB()->addRow(
            QStringLiteral("Keyword"),
            {QStringLiteral("KW"), QStringLiteral("Normalized"), QStringLiteral("Relevancy"),
             QStringLiteral("Searches")},
            {kw, zentrel::MParser::NormalizeKW(kw), orNull(relevancy), orNull(searches)}));
    }
    // All inserts share one transaction, committed at the end. The callback fills the keyword and
    // may leave searches and relevancy at -1, which means NULL.
    void addMany(int count, const std::function<void(int, QString&, int&, int&)>& make) const
    {
        zentrel::SqlTransaction transaction(db->ProjectDB()->connection());
        for (int i = 0; i < count; ++i) {
            QString kw;
            int searches = -1;
            int relevancy = -1;
            make(i, kw, searches, relevancy);
            add(kw, searches, relevancy);
        }
        transaction.commit();
    }
    void setSearches(int id, int searches) const
    {
        // A negative count clears Searches to NULL, through orNull.
        db->ProjectDB()->execute(QStringLiteral("UPDATE Keyword SET Searches=? WHERE pkKeyword=?"),
                                 {orNull(searches), id});
    }
    int relevancyOf(int id) const
    {
        const QVariant value = db->ProjectDB()->scalar(
            QStringLiteral("SELECT Relevancy FROM Keyword WHERE pkKeyword=?"), {id});
        // NULL reads back as -1, which mirrors orNull, so relevancyOf(add(kw, s, -1)) is -1.
        return value.isNull() ? -1 : value.toInt();
    }
    QString textOf(int id) const
    {
        return db->ProjectDB()
            ->scalar(QStringLiteral("SELECT KW FROM Keyword WHERE pkKeyword=?"), {id})
            .toString();
    }
    bool exists(int id) const
    {
        // True only when exactly one row has that id.
        return db->ProjectDB()
                   ->scalar(QStringLiteral("SELECT count(*) FROM Keyword WHERE pkKeyword=?"), {id})
                   .toInt() == 1;
    }
    // Grouping goes straight to DBaser::AddToGroup with a keyed collection of the ids, bypassing
    // the store under test.
    void group(const QList<int>& ids, int groupId) const
    {
        zentrel::CKeyedCollection collection;
        for (const int id : ids)
            collection.Add(id);
        db->AddToGroup(collection, groupId);
    }

    testsupport::TempHome home;
    zentrel::CLogPtr log;
    std::unique_ptr<zentrel::DBaser> db;
    std::unique_ptr<DBaserKWStore> store;
};

} // namespace kwtest
