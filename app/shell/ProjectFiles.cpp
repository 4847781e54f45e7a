/*
 * Opens the program's two databases, the keywords cache and the project, through the engine's
 * DBaser, and serves the menu commands that create, open or switch them. Every open goes through
 * DatabaseWork::run with the window. On success the path is kept in msCacheFileName or
 * msCurrentProjectFileName, written to ProgramSettings and announced with cacheChanged or
 * projectChanged. OpenAtLoad runs at start-up: it opens the cache, then the project, offering the
 * default files when a stored one fails. When a later command's open fails, the previously open
 * file is opened again.
 */
#include "app/shell/ProjectFiles.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "app/shell/DatabaseWork.h"
#include "app/shell/MsgService.h"
#include "app/shell/ProgramSettings.h"
#include "app/shell/StringTable.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CFileUtilities.h"
#include "engine/platform/CLog.h"
#include "engine/platform/FileIdentity.h"
#include "engine/platform/Folders.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"

namespace {

// Filters in "description|pattern" form, used both for the dialog and for adding the default
// extension.
const QString kProjectFilter = QStringLiteral("Project (*.vxp)|*.vxp");
const QString kCacheFilter = QStringLiteral("Keywords Database (*.vxc)|*.vxc");

// Deletes a database file with its journal files.
void deleteDatabaseFile(const QString& fileName)
{
    QFile file(fileName);
    // The database file itself must go; if it cannot be removed, the command stops before anything
    // is opened.
    if (!file.remove())
        throw zentrel::ZError(zentrel::kFileNotFound,
                              file.errorString() + QStringLiteral(": '") + fileName +
                                  QStringLiteral("'. "),
                              QStringLiteral("FMain.mnuNewProject_Click"));
    // Journal files are removed only where present and their results are ignored, so no journal of
    // the old database is left beside a new file of the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(fileName + QLatin1String(suffix));
}

// The name as typed when that file exists (earlier builds made files without an extension),
// else with the filter's extension when it has none.
QString chosenFile(const QString& typed, const QString& filter)
{
    if (QFileInfo(typed).isFile())
        return typed;
    return MsgService::withDefaultSuffix(typed, filter);
}

} // namespace

ProjectFiles::ProjectFiles(QWidget* window, Database database)
    : QObject(window)
    , m_window(window)
    , m_database(std::move(database))
{
}

void ProjectFiles::writeLog(const QString& text, int level, const QString& source) const
{
    // The log is optional; with none attached, the text is dropped.
    if (m_log)
        m_log->Write(0, text, level, source);
}

zentrel::DBaser& ProjectFiles::dbaser() const
{
    // m_database is a callable that yields the engine's DBaser. An unset callable and a null
    // result both mean the engine is not running, raised as a ZError so the callers' ZError
    // handlers show it.
    zentrel::DBaser* database = m_database ? m_database() : nullptr;
    if (database == nullptr)
        throw zentrel::ZError(zentrel::kInvalidArgument,
                              QStringLiteral("The engine is not running. "),
                              QStringLiteral("FMain"));
    return *database;
}

bool ProjectFiles::OpenAtLoad()
{
    msCacheFileName =
        storedOrDefault(ProgramSettings::cache(), ProgramSettings::defaultCacheFile());
    // False means the user cancelled or the default file also failed; start-up stops and the
    // project is not opened.
    if (!openWithRetry(msCacheFileName, ProgramSettings::defaultCacheFile(), false))
        return false;
    // Saved after the open, so a path that was replaced by the default is stored as the default.
    ProgramSettings::setCache(msCacheFileName);

    msCurrentProjectFileName =
        storedOrDefault(ProgramSettings::project(), ProgramSettings::defaultProjectFile());
    if (!openWithRetry(msCurrentProjectFileName, ProgramSettings::defaultProjectFile(), true))
        return false;
    ProgramSettings::setProject(msCurrentProjectFileName);
    return true;
}

// The stored path; when none is stored, the default file, whose folder is made.
QString ProjectFiles::storedOrDefault(const std::optional<QString>& stored,
                                      const QString& defaultFile)
{
    // An empty stored string counts as no stored path.
    if (stored.has_value() && !stored->isEmpty())
        return *stored;
    zentrel::CFileUtilities::CreateFolder(ProgramSettings::projectFolder());
    return defaultFile;
}

bool ProjectFiles::openWithRetry(QString& fileName, const QString& defaultFile, bool project)
{
    const QString source = QStringLiteral("FMain.Form_Load");
    // One lambda picks the open for the kind of file, so the retry logic below serves both
    // databases.
    const auto open = [this, project](const QString& name) {
        if (project)
            openProjectFile(name);
        else
            openCacheFile(name);
    };
    // Each turn tries fileName once. Retry loops back to the same name, and Ignore falls through
    // to the default file.
    for (;;) {
        try {
            if (project)
                writeLog(QStringLiteral("msCurrentProjectFileName == ") + fileName, 5, source);
            open(fileName);
            return true;
        } catch (const zentrel::ZError& error) {
            // Paths are compared after cleaning, so "a/./b.vxc" and "a/b.vxc" both count as the
            // default, and the user is not offered a fallback to the file that just failed.
            const bool isDefault = QDir::cleanPath(fileName) == QDir::cleanPath(defaultFile);
            // The advice has three cases: the default file failed, a stored project failed, or a
            // stored cache failed.
            const QString advice = isDefault ? StringTable::text(122)
                                   : project ? StringTable::format(125, {StringTable::text(123)})
                                             : StringTable::text(121);
            const int answer = MsgService::showMsg(
                m_window, error.description() + advice,
                isDefault ? MsgService::RetryCancel | MsgService::Exclamation
                          : MsgService::AbortRetryIgnore | MsgService::Exclamation);
            if (answer == MsgService::Retry)
                continue;
            if (answer == MsgService::Cancel || answer == MsgService::Abort)
                return false;
            if (answer != MsgService::Ignore)
                return true;
        }
        // Writes through the caller's reference, so OpenAtLoad saves the default as the setting.
        fileName = defaultFile;
        try {
            // The default file's folder may not be there yet when another file was stored.
            zentrel::CFileUtilities::CreateFolder(QFileInfo(defaultFile).path());
            open(fileName);
            return true;
        } catch (const zentrel::ZError& error) {
            // A failure of the default is final: no retry is offered and start-up stops.
            MsgService::showMsg(m_window, error.description(), MsgService::Critical);
            return false;
        }
    }
}

// No file the program has open is deleted under it: the two databases, the logs and the lock.
bool ProjectFiles::isOpenFile(const QString& fileName) const
{
    // Paths are matched by FileIdentity::same rather than as strings.
    QStringList open = {msCurrentProjectFileName, msCacheFileName,
                        zentrel::Folders::dataPath(QStringLiteral("short.log")),
                        zentrel::Folders::dataPath(QStringLiteral("VXWorking"))};
    // The log file is listed only when a log is attached.
    if (m_log)
        open << m_log->LogFile();
    return std::any_of(open.cbegin(), open.cend(), [&](const QString& path) {
        return zentrel::FileIdentity::same(fileName, path);
    });
}

void ProjectFiles::NewProject()
{
    openProjectCommand(true);
}

void ProjectFiles::OpenProject()
{
    openProjectCommand(false);
}

void ProjectFiles::openProjectCommand(bool create)
{
    const QString title =
        create ? QStringLiteral("File New Project") : QStringLiteral("Open Project");
    const QString fileName = chosenFile(
        MsgService::openFileName(m_window, title, kProjectFilter, ProgramSettings::projectFolder()),
        kProjectFilter);
    // An empty name ends the command with nothing changed.
    if (fileName.isEmpty())
        return;
    try {
        // Creating over an existing file needs the user's OK and refuses any file the program has
        // open; only then are the old file and its journals deleted.
        if (create && QFileInfo::exists(fileName)) {
            if (MsgService::showMsg(m_window, StringTable::format(126, {fileName}),
                                    MsgService::OKCancel | MsgService::Exclamation) !=
                MsgService::OK)
                return;
            // Checked after the question, and before the delete, which would otherwise remove a
            // file under the program's own open database or logs.
            if (isOpenFile(fileName))
                throw zentrel::ZError(zentrel::kFileAlreadyOpen,
                                      QStringLiteral("File already open: '") + fileName +
                                          QStringLiteral("'. "),
                                      QStringLiteral("FMain.mnuNewProject_Click"));
            deleteDatabaseFile(fileName);
        }
        // For New, a missing or just deleted file goes on to openProject; for Open, a missing file
        // is only reported.
        if (!create && !QFileInfo::exists(fileName)) {
            MsgService::showMsg(m_window, StringTable::format(127, {fileName}),
                                MsgService::Exclamation);
            return;
        }
        openProject(fileName);
    } catch (const std::exception& error) {
        MsgService::showMsg(m_window, zentrel::LoggingGuard::textOf(error),
                            MsgService::Exclamation);
    }
}

void ProjectFiles::openProjectFile(const QString& fileName) const
{
    zentrel::DBaser& db = dbaser();
    // Callers handle a failed open as a ZError and decide between retry, fallback and message.
    DatabaseWork::run(m_window, db, [&] { db.OpenProjectDB(fileName); });
}

void ProjectFiles::openCacheFile(const QString& fileName) const
{
    zentrel::DBaser& db = dbaser();
    DatabaseWork::run(m_window, db, [&] { db.OpenCacheDB(fileName); });
}

void ProjectFiles::openProject(const QString& fileName)
{
    try {
        // The new name is kept, saved and announced only after its open succeeds.
        openProjectFile(fileName);
    } catch (const zentrel::ZError& error) {
        MsgService::showMsg(m_window, error.description(), MsgService::Exclamation);
        reopenPreviousProject();
        return;
    }
    msCurrentProjectFileName = fileName;
    ProgramSettings::setProject(msCurrentProjectFileName);
    emit projectChanged();
}

// After a failed open the previous project is opened again; when that fails too, the program
// says so and runs with no project open.
void ProjectFiles::reopenPreviousProject()
{
    // After an earlier reopen failed and cleared the name, there is nothing to reopen and no
    // signal is sent.
    if (msCurrentProjectFileName.isEmpty())
        return;
    try {
        openProjectFile(msCurrentProjectFileName);
    } catch (const zentrel::ZError& error) {
        MsgService::showMsg(m_window, error.description(), MsgService::Exclamation);
        msCurrentProjectFileName.clear();
    }
    // Sent whether or not the reopen worked, so listeners also see the cleared name.
    emit projectChanged();
}

void ProjectFiles::ConnectToDatabase()
{
    const QString fileName =
        chosenFile(MsgService::openFileName(m_window, QStringLiteral("Select Keywords Database"),
                                            kCacheFilter, ProgramSettings::projectFolder()),
                   kCacheFilter);
    if (fileName.isEmpty())
        return;
    try {
        // A missing file goes on to openCacheFile only after the user agrees.
        if (!QFileInfo::exists(fileName) &&
            MsgService::showMsg(m_window, StringTable::format(128, {fileName}),
                                MsgService::OKCancel | MsgService::Exclamation) != MsgService::OK)
            return;
        openCacheFile(fileName);
        // The name, setting and signal change only after a successful open.
        msCacheFileName = fileName;
        ProgramSettings::setCache(msCacheFileName);
        emit cacheChanged();
    } catch (const zentrel::ZError& error) {
        MsgService::showMsg(m_window, error.description(), MsgService::Exclamation);
        try {
            // A second failure is swallowed, so the command ends after the first message.
            openCacheFile(msCacheFileName);
        } catch (const std::exception&) {
            // The previous database stays as it is.
        }
    }
}
