#include "app/shell/CacheSeeder.h"

#include <QFile>

#include "app/shell/ProgramSettings.h"
#include "app/shell/SetupRuns.h"
#include "engine/database/CacheIndex.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CFileUtilities.h"
#include "engine/platform/CLog.h"
#include "engine/platform/Folders.h"
#include "engine/platform/SqlConnection.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/SqlDate.h"
#include "engine/platform/SqlTransaction.h"
#include "engine/platform/ZError.h"
#include "engine/research/Scripting.h"

namespace {

// The seeding connection's page cache: what "/install" holds of the table at once.
constexpr int kPageCacheKiB = 64 * 1024;

} // namespace

QString CacheSeeder::setupFile()
{
    return zentrel::Folders::dataPath(QStringLiteral("SetupKWs.txt"));
}

CacheSeeder::Result CacheSeeder::SeedCache(const QString& cacheFile, const QString& setupFile)
{
    Result result;
    const SetupRuns lines(setupFile);
    result.skipped = lines.skipped();

    const auto connection = zentrel::SqlConnection::open(QStringLiteral(":memory:"));
    connection->attach(cacheFile, QStringLiteral("cache"));
    const zentrel::SqlDatabase cache(connection, QStringLiteral("cache"), cacheFile);
    // The rows come in key order, so a page once full is not touched again: a page cache of a
    // bounded size writes each page once, whatever the file's size.
    connection->exec(QStringLiteral("PRAGMA cache.cache_size = %1").arg(-kPageCacheKiB));
    const double now = zentrel::SqlDate::now();
    zentrel::SqlTransaction transaction(*connection);
    // The keyword index is built again after the load, in one pass.
    zentrel::CacheIndex::drop(cache);
    auto insert = connection->prepare(
        QStringLiteral("INSERT INTO cache.Cache (KW, Count, dte) VALUES (?1, ?2, ?3)"));
    lines.forEachInKeyOrder([&](QByteArrayView keyword, int count) {
        try {
            // Every binding is set again, and execute() leaves the statement reset.
            insert.bindTextNoCopy(1, keyword).bindInt64(2, count).bindDouble(3, now).execute();
            ++result.stored;
        } catch (const zentrel::ZError&) {
            // A row the table refuses is skipped; once SQLite has rolled the whole load back
            // (a full disk, a failed write), the rows after it would each commit on their own.
            if (!connection->isInTransaction())
                throw;
            ++result.skipped;
        }
    });
    transaction.commit();
    result.committed = true;
    return result;
}

void CacheSeeder::BuildIndex(const QString& cacheFile, const std::shared_ptr<zentrel::CLog>& log)
{
    const auto connection = zentrel::SqlConnection::open(QStringLiteral(":memory:"));
    connection->attach(cacheFile, QStringLiteral("cache"));
    connection->exec(QStringLiteral("PRAGMA cache.cache_size = %1").arg(-kPageCacheKiB));
    zentrel::CacheIndex::ensure(
        zentrel::SqlDatabase(connection, QStringLiteral("cache"), cacheFile),
        [&](const QString& text) {
            if (log)
                log->Write(0, text, 5, QStringLiteral("Main.MMain"));
        });
}

void CacheSeeder::Run(const std::shared_ptr<zentrel::CLog>& log)
{
    QString cacheFile = ProgramSettings::cache().value_or(QString());
    if (cacheFile.isEmpty()) {
        zentrel::CFileUtilities::CreateFolder(ProgramSettings::projectFolder());
        cacheFile = ProgramSettings::defaultCacheFile();
    }
    {
        // The engine makes the cache file from its template when it is missing.
        zentrel::Scripting engine;
        engine.Init(log);
        try {
            engine.DBaser()->OpenCacheDB(cacheFile);
        } catch (...) {
            engine.Shutdown();
            throw;
        }
        engine.Shutdown();
    }
    if (!QFile::exists(setupFile()))
        return;
    const Result result = SeedCache(cacheFile, setupFile());
    if (result.committed)
        QFile::remove(setupFile());
    try {
        BuildIndex(cacheFile, log);
    } catch (const zentrel::ZError&) {
        // The engine builds the index at the cache's next open.
    }
}
