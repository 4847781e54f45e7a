/*
 * Thin static wrappers over zentrel::Settings entries, where getters return the stored value or
 * nullopt and setters write it back, plus the default project and cache paths under the data
 * folder's Project folder.
 */
#include "app/shell/ProgramSettings.h"

#include <QDir>

#include "app/shell/StringTable.h"
#include "engine/platform/CRegistry.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Settings.h"

using zentrel::Settings;

QString ProgramSettings::programKey()
{
    return zentrel::CRegistry::programKey();
}

std::optional<QString> ProgramSettings::cache()
{
    return Settings::cache().stored();
}

void ProgramSettings::setCache(const QString& path)
{
    Settings::cache().write(path);
}

std::optional<QString> ProgramSettings::project()
{
    return Settings::project().stored();
}

void ProgramSettings::setProject(const QString& path)
{
    Settings::project().write(path);
}

int ProgramSettings::searchesCountInterval()
{
    return Settings::searchesCountInterval().value();
}

QString ProgramSettings::rankMode()
{
    return Settings::rankMode().value();
}

void ProgramSettings::setRankMode(bool advanced)
{
    // The flag is stored as one of two words rather than as a boolean.
    Settings::rankMode().write(advanced ? QStringLiteral("Advanced") : QStringLiteral("Simple"));
}

void ProgramSettings::setFirstStart(const QString& when)
{
    Settings::firstStart().write(when);
}

std::optional<int> ProgramSettings::window(const QString& which)
{
    return Settings::window(which).stored();
}

void ProgramSettings::setWindow(const QString& which, int twips)
{
    Settings::window(which).write(twips);
}

QString ProgramSettings::projectFolder()
{
    // Only the path is built here; storedOrDefault in ProjectFiles makes the folder when a default
    // file is used.
    return QDir(zentrel::Folders::dataFolder()).filePath(QStringLiteral("Project"));
}

QString ProgramSettings::defaultCacheFile()
{
    // The base name is a string table entry, with the cache's .vxc extension appended.
    return QDir(projectFolder()).filePath(StringTable::text(124) + QStringLiteral(".vxc"));
}

QString ProgramSettings::defaultProjectFile()
{
    return QDir(projectFolder()).filePath(StringTable::text(123) + QStringLiteral(".vxp"));
}
