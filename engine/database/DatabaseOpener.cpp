/*
 * Opens a database object's cache and project through DatabaseFiles and adds the cache's key
 * upgrade, its keyword index and the copy of search counts into the project. It records which
 * files are open. The flags and names change only after DatabaseFiles succeeds, and then the
 * owner's watch is told whether both are open. openProject needs an earlier openCache, and either
 * open that fails is logged and raised with a message naming the file.
 */
#include "engine/database/DatabaseOpener.h"

#include "engine/EngineMessages.h"
#include "engine/database/CacheIndex.h"
#include "engine/database/CacheReKey.h"
#include "engine/database/CountsRefresh.h"
#include "engine/platform/FileIdentity.h"
#include "engine/platform/LockWait.h"

namespace zentrel {

DatabaseOpener::DatabaseOpener(const QString& templateFolder, Owner owner)
    : m_owner(std::move(owner))
    , m_files(templateFolder)
{
    // DatabaseFiles reports its own steps through the same owner callback, so the user sees a
    // single sequence of steps.
    m_files.setStepNote(m_owner.step);
}

const SqlDatabase& DatabaseOpener::project() const
{
    if (!m_files.project())
        throw ZError(kObjectNotSet, QStringLiteral("The project database is not open."));
    return *m_files.project();
}

const SqlDatabase& DatabaseOpener::cache() const
{
    if (!m_files.cache())
        throw ZError(kObjectNotSet, QStringLiteral("The cache database is not open."));
    return *m_files.cache();
}

// Done when a file is opened rather than at the first research tick: a cache that changed since
// the project was last brought up to date (research in another project) costs a copy of every
// count.
void DatabaseOpener::refreshCountsAfterOpen()
{
    // Not worth a wait for another program's lock.
    const LockWait wait(LockWait::Never);
    try {
        // Errors end here, so the open that called this still succeeds.
        m_owner.refresh();
    } catch (const ZError& error) {
        // The next refresh tries again.
        m_owner.logError(error, 4, QStringLiteral("DBaser.RefreshCounts"));
    }
}

void DatabaseOpener::watchDueChanges()
{
    m_owner.watch(m_projectDBOpened && m_cacheDBOpened);
}

void DatabaseOpener::attachByObjects(SqlDatabasePtr ProjectDB, SqlDatabasePtr CacheDB)
{
    m_files.share(std::move(ProjectDB), std::move(CacheDB));
}

void DatabaseOpener::attachByFileNames(const QString& ProjectDBFilename,
                                       const QString& CacheDBFilename)
{
    m_files.openExisting(ProjectDBFilename, CacheDBFilename);
}

void DatabaseOpener::raiseOpenError(const ZError& error, int messageId, const QString& fileName,
                                    const QString& source) const
{
    QString description = error.description();
    // Makes the description end a sentence before the message text goes in front of it. For "disk
    // full" both the log and the raised error get "disk full. ", while "Locked." is kept as it is.
    if (!description.endsWith(QLatin1Char('.')) && !description.endsWith(QLatin1String(". ")))
        description += QLatin1String(". ");
    // The log keeps the original error number; the raised error carries the number for messageId,
    // along with the source.
    m_owner.logError(ZError(error.number(), description), 4, source);
    throw ZError(objectError(messageId), EngineMessages::text(messageId, fileName) + description,
                 source);
}

bool DatabaseOpener::holdsFile(const QString& path) const
{
    // Each file counts only while its flag is set. Files are compared by identity, so another path
    // to an open file also matches.
    return (m_projectDBOpened && FileIdentity::same(path, m_projectDBFilename)) ||
           (m_cacheDBOpened && FileIdentity::same(path, m_cacheDBFilename));
}

void DatabaseOpener::openCache(const QString& CacheDBFilename)
{
    try {
        m_owner.step(QStringLiteral("Opening the keywords database..."));
        // A failure here, including a refused file, goes to raiseOpenError and leaves the flags as
        // they were.
        m_files.openCache(CacheDBFilename);
        // The open does without both; the next one tries again rather than wait for a file
        // another program holds.
        const LockWait wait(LockWait::Never);
        try {
            m_owner.step(QStringLiteral("Updating the keys of the keywords database..."));
            CacheReKey::upgrade(cache());
        } catch (const ZError& error) {
            // The engine still finds the keys; the next open tries again.
            m_owner.logError(error, 4, QStringLiteral("DBaser.OpenCacheDB"));
        }
        try {
            m_owner.step(QStringLiteral("Building the keyword index of the keywords database..."));
            CacheIndex::ensure(cache(), [this](const QString& text) {
                m_owner.note(text, QStringLiteral("DBaser.OpenCacheDB"));
            });
        } catch (const ZError& error) {
            // Without the index the cache is searched by a scan.
            m_owner.logError(error, 4, QStringLiteral("DBaser.OpenCacheDB"));
        }
        // Marked open only after the file is attached; a failed key upgrade or index build does
        // not stop this.
        m_cacheDBFilename = CacheDBFilename;
        m_cacheDBOpened = true;
        watchDueChanges();
        CountsRefresh::markAttached(cache());
        // Counts are copied here only when the project is already open; otherwise openProject does
        // it.
        if (m_projectDBOpened) {
            m_owner.step(QStringLiteral("Copying the search counts into the project..."));
            refreshCountsAfterOpen();
        }
    } catch (const ZError& error) {
        raiseOpenError(error, EngineMessages::CannotOpenCache, CacheDBFilename,
                       QStringLiteral("DBaser.OpenCacheDB"));
    }
}

void DatabaseOpener::openProject(const QString& ProjectDBFilename)
{
    try {
        m_owner.step(QStringLiteral("Opening the project database..."));
        // The cache's file name is needed to link the project, so the open is refused before
        // anything changes.
        if (!m_cacheDBOpened)
            throw EngineMessages::error(EngineMessages::CacheNotOpened);
        m_files.openProject(
            ProjectDBFilename, m_cacheDBFilename,
            [this](const ZError& error) {
                // Upgrade failures are logged at level 0 and index, identity and key failures at
                // level 4; only the upgrade failure also makes openProject raise.
                m_owner.logError(error, 0, QStringLiteral("DBaser.UpgradeProjectDatabase"));
            },
            [this](const ZError& error) {
                m_owner.logError(error, 4, QStringLiteral("DBaser.OpenProjectDB"));
            });
        m_projectDBFilename = ProjectDBFilename;
        m_projectDBOpened = true;
        watchDueChanges();
        CountsRefresh::markAttached(project());
        m_owner.step(QStringLiteral("Copying the search counts into the project..."));
        refreshCountsAfterOpen();
    } catch (const ZError& error) {
        raiseOpenError(error, EngineMessages::CannotOpenProject, ProjectDBFilename,
                       QStringLiteral("DBaser.OpenProjectDB"));
    }
}

void DatabaseOpener::close()
{
    // watchDueChanges then reports false, because both flags are now clear.
    forget();
    watchDueChanges();
}

void DatabaseOpener::forget()
{
    // DatabaseFiles is left untouched: its connection and databases stay as they are, and only the
    // opener's record of them is cleared.
    m_cacheDBFilename.clear();
    m_projectDBFilename.clear();
    m_cacheDBOpened = false;
    m_projectDBOpened = false;
}

} // namespace zentrel
