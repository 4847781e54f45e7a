/*
 * Keeps one SQLite connection whose main database lives in memory, and attaches the cache file as
 * schema "cache" and the project file as schema "project" on it. A missing file is first made as a
 * copy of a template. openCache and openProject each hold the connection's lock, close the
 * database they replace and refuse one file under both names. openProject then links the cache,
 * upgrades the schema and builds indexes and keys; index, identity and key failures are only
 * reported. share and openExisting give a worker databases on files that already exist, with no
 * template, upgrade or index work.
 */
#include "engine/database/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/EngineMessages.h"
#include "engine/database/IdentityIndex.h"
#include "engine/database/IndexBuild.h"
#include "engine/database/KeywordIndexes.h"
#include "engine/database/ProjectReKey.h"
#include "engine/database/ProjectSchema.h"
#include "engine/database/StoredKeys.h"
#include "engine/platform/FileIdentity.h"

namespace zentrel {

namespace {

const QString kCacheSchema = QStringLiteral("cache");
const QString kProjectSchema = QStringLiteral("project");

// The empty suffix removes the file itself; the others are SQLite's rollback journal, WAL and
// shared-memory files. Failed removals are ignored, so files that are absent do no harm.
void removeWithCompanions(const QString& fileName)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(fileName + QLatin1String(suffix));
}

ZError upgradeError(const ZError& cause)
{
    return ZError(objectError(EngineMessages::CannotUpgradeProject),
                  EngineMessages::text(EngineMessages::CannotUpgradeProject) + cause.description());
}

ZError cannotLink(const QString& reason)
{
    return ZError(objectError(EngineMessages::CannotLinkCache),
                  EngineMessages::text(EngineMessages::CannotLinkCache) + reason);
}

// Temporary files in memory: with them on disk every statement of a long write transaction
// copied the pages it changed to a statement journal file, as much work as the write itself.
// Set before any temporary table exists, as changing it drops them.
SqlConnectionPtr openConnection()
{
    // Nothing is stored in the in-memory main database; the files are reached only through the
    // schemas attached later.
    auto connection = SqlConnection::open(QStringLiteral(":memory:"));
    connection->exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    return connection;
}

} // namespace

DatabaseFiles::DatabaseFiles(QString templateFolder)
    : m_templateFolder(std::move(templateFolder))
{
}

SqlConnection& DatabaseFiles::connection()
{
    // Opened on first use, so an object that only receives share() never makes a connection of its
    // own.
    if (!m_connection)
        m_connection = openConnection();
    return *m_connection;
}

void DatabaseFiles::step(const QString& name) const
{
    if (m_stepNote)
        m_stepNote(name);
}

void DatabaseFiles::copyTemplate(const QString& templateName, const QString& fileName) const
{
    const QString source = QDir(m_templateFolder).filePath(templateName);
    if (!QFileInfo::exists(source))
        throw ZError(kFileNotFound, QStringLiteral("File not found: '%1'").arg(source));
    // Otherwise SQLite would read a stale journal or WAL file beside the target as part of the
    // fresh copy.
    removeWithCompanions(fileName);
    if (!QFile::copy(source, fileName))
        throw ZError(kFileAccess, QStringLiteral("Path/File access error: '%1'").arg(fileName));
    // The copy may keep a read-only template's permissions; owner read and write are added so the
    // file can be attached and written.
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOwner);
}

void DatabaseFiles::linkTable(const QString& cacheFile)
{
    if (!QFileInfo::exists(cacheFile))
        throw EngineMessages::error(EngineMessages::CacheFileNotFound, cacheFile);
    // Returns at once when the open cache object already names this file, as it does when
    // openCache calls it after attachedCache, so the file is not attached twice.
    if (m_cache && m_cache->isOpen() && m_cache->fileName() == cacheFile)
        return;
    try {
        if (m_cache)
            m_cache->close();
        connection().attach(cacheFile, kCacheSchema);
    } catch (const ZError& error) {
        throw cannotLink(error.description());
    }
    // Outside the try, so the link error that attachedCache raises is not wrapped a second time.
    m_cache = attachedCache(cacheFile);
}

SqlDatabasePtr DatabaseFiles::attachedCache(const QString& fileName)
{
    auto attached = std::make_shared<SqlDatabase>(m_connection, kCacheSchema, fileName);
    if (!attached->hasTable(QStringLiteral("Cache"))) {
        attached->close();
        throw cannotLink(QStringLiteral("The file has no table 'Cache'."));
    }
    return attached;
}

void DatabaseFiles::openCache(const QString& fileName)
{
    auto guard = connection().lock();
    if (m_cache)
        m_cache->close();
    // One file attached under both names would wait on its own lock at the first write.
    if (m_project && m_project->isOpen() && FileIdentity::same(m_project->fileName(), fileName))
        throw cannotLink(QStringLiteral("The file is the open project database."));
    if (!QFileInfo::exists(fileName))
        copyTemplate(QStringLiteral("Cache.tdb"), fileName);
    connection().attach(fileName, kCacheSchema);
    m_cache = attachedCache(fileName);
    if (m_project && m_project->isOpen())
        linkTable(fileName);
}

void DatabaseFiles::openProject(const QString& fileName, const QString& cacheFile,
                                const std::function<void(const ZError&)>& upgradeFailed,
                                const std::function<void(const ZError&)>& indexFailed)
{
    auto guard = connection().lock();
    if (m_project)
        m_project->close();
    // Compared by file identity rather than by name, so two paths to one file are refused too.
    // upgradeFailed gets the raw error, and the caller gets it wrapped.
    if (FileIdentity::same(cacheFile, fileName)) {
        const ZError refused(kFileAccess, QStringLiteral("The file is the open keywords cache "
                                                         "database."));
        upgradeFailed(refused);
        throw upgradeError(refused);
    }
    if (!QFileInfo::exists(fileName))
        copyTemplate(QStringLiteral("Project.tdb"), fileName);
    connection().attach(fileName, kProjectSchema);
    auto opened = std::make_shared<SqlDatabase>(m_connection, kProjectSchema, fileName);
    try {
        // Linked before the upgrade: a transaction would otherwise touch a cache file that
        // has gone.
        linkTable(cacheFile);
        try {
            step(QStringLiteral("Updating the project database..."));
            // This is the only step whose failure is both reported and stops the open. The wrapped
            // error reads as the upgrade message followed by the cause's description.
            ProjectSchema::upgrade(*opened);
        } catch (const ZError& error) {
            upgradeFailed(error);
            throw upgradeError(error);
        }
        // This step has no guard of its own. A failure here goes to the outer catch, which closes
        // the file and raises the error unwrapped without calling either callback.
        ProjectSchema::addLookupDateField(*opened);
        try {
            IdentityIndex::ensure(*opened);
        } catch (const ZError& error) {
            indexFailed(error);
        }
        try {
            // Like an index, the keys' form is not needed to open: the engine finds keys
            // stored before it.
            if (!StoredKeys::hasFinalSigma(*opened)) {
                step(QStringLiteral("Updating the keys of the project..."));
                IndexBuild::run(*opened, QStringLiteral("the new keys of the project's keywords"),
                                [&] { ProjectReKey::upgrade(*opened); });
            }
        } catch (const ZError& error) {
            indexFailed(error);
        }
        try {
            step(QStringLiteral("Building the keyword indexes of the project..."));
            KeywordIndexes::ensure(*opened);
        } catch (const ZError& error) {
            indexFailed(error);
        }
    } catch (...) {
        // Closing the half-opened file before rethrowing leaves m_project unchanged; only a file
        // that got through every step is stored at the end.
        opened->close();
        throw;
    }
    m_project = std::move(opened);
}

void DatabaseFiles::share(SqlDatabasePtr project, SqlDatabasePtr cache)
{
    m_project = std::move(project);
    m_cache = std::move(cache);
}

void DatabaseFiles::openExisting(const QString& projectFile, const QString& cacheFile)
{
    auto shared = openConnection();
    // Attaches the cache before the project, on a fresh connection. m_connection is replaced only
    // after both attaches succeed, so a failure leaves the previous connection in place. Neither
    // file is created from a template or upgraded.
    shared->attach(cacheFile, kCacheSchema);
    shared->attach(projectFile, kProjectSchema);
    m_connection = shared;
    share(std::make_shared<SqlDatabase>(shared, kProjectSchema, projectFile),
          std::make_shared<SqlDatabase>(shared, kCacheSchema, cacheFile));
}

} // namespace zentrel
