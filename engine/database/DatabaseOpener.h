#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "engine/database/DatabaseFiles.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/ZError.h"

namespace zentrel {

// Opens a database object's files with the work steps that come with an open (the cache's keys
// and keyword index, the copy of the counts into the project), attaches a worker to files opened
// elsewhere, and knows which files are open. A failed open is logged and raised with the message
// that names the file.
class DatabaseOpener {
public:
    // What the opener takes from the database object that owns it.
    struct Owner {
        // Told the step an open has come to, for the user.
        std::function<void(const QString& step)> step;
        // Brings the project's counts up to date.
        std::function<void()> refresh;
        // A file was opened or closed: whether both are open now.
        std::function<void(bool open)> watch;
        std::function<void(const ZError& error, int level, const QString& source)> logError;
        // Writes a line of information to the log.
        std::function<void(const QString& text, const QString& source)> note;
    };

    DatabaseOpener(const QString& templateFolder, Owner owner);
    DatabaseOpener(const DatabaseOpener&) = delete;
    DatabaseOpener& operator=(const DatabaseOpener&) = delete;

    DatabaseFiles& files() { return m_files; }
    const DatabaseFiles& files() const { return m_files; }
    // The open databases; raise when the file is not open.
    const SqlDatabase& project() const;
    const SqlDatabase& cache() const;
    bool projectOpened() const { return m_projectDBOpened; }
    QString cacheFileName() const { return m_cacheDBFilename; }
    QString projectFileName() const { return m_projectDBFilename; }
    // Whether the path names the open project's or cache's file (by device and inode).
    bool holdsFile(const QString& path) const;

    void openCache(const QString& CacheDBFilename);
    // Raises when no cache is open.
    void openProject(const QString& ProjectDBFilename);
    // A worker's view on databases opened elsewhere.
    void attachByObjects(SqlDatabasePtr ProjectDB, SqlDatabasePtr CacheDB);
    // A worker's own connection on both existing files.
    void attachByFileNames(const QString& ProjectDBFilename, const QString& CacheDBFilename);
    // Forgets the open files, and tells the watch.
    void close();
    // Forgets the open files.
    void forget();

private:
    void refreshCountsAfterOpen();
    void watchDueChanges();
    [[noreturn]] void raiseOpenError(const ZError& error, int messageId, const QString& fileName,
                                     const QString& source) const;

    Owner m_owner;
    DatabaseFiles m_files;
    std::atomic<bool> m_projectDBOpened = false;
    std::atomic<bool> m_cacheDBOpened = false;
    QString m_cacheDBFilename;
    QString m_projectDBFilename;
};

} // namespace zentrel
