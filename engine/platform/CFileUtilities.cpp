/*
 * Wraps file and folder operations so that every failure raises a ZError that names the action,
 * the path and the cause reported by Qt or std::filesystem. Paths are handed to std::filesystem in
 * the 8-bit encoding QFile uses for file names. DeleteFiles turns a leading %TEMP% into the
 * process's temporary folder. It picks files with a wildcard mask turned into an anchored,
 * case-insensitive regular expression. WriteFile goes through QSaveFile.
 */
#include "engine/platform/CFileUtilities.h"

#include <filesystem>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "engine/platform/CUtilities.h"
#include "engine/platform/ZError.h"

namespace zentrel {

namespace {

const QString kSource = QStringLiteral("CFileUtilities");

[[noreturn]] void fail(std::uint32_t number, const QString& what, const QString& path,
                       const QString& cause)
{
    // Messages read: what 'path': cause.
    throw ZError(number, QStringLiteral("%1 '%2': %3").arg(what, path, cause), kSource);
}

std::filesystem::path toPath(const QString& path)
{
    // Uses the same file-name encoding as Qt, so both libraries name the same file.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString resolvedFolder(const QString& folder)
{
    QString path = folder;
    // Backslashes become slashes first, so "%temp%\logs" becomes the temporary folder followed by
    // "/logs". The marker is matched without case and only at the start.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString kTemp = QStringLiteral("%TEMP%");
    if (path.startsWith(kTemp, Qt::CaseInsensitive))
        path = CUtilities::TempFolder() + path.mid(kTemp.size());
    return path;
}

} // namespace

void CFileUtilities::CreateFolder(const QString& path)
{
    // An existing folder is not an error, and create_directories also makes any missing parents.
    if (QFileInfo(path).isDir())
        return;
    std::error_code error;
    std::filesystem::create_directories(toPath(path), error);
    // The folder is checked again, so a path that is still not a folder fails even when no error
    // code was set. That case reports "not a folder".
    if (error || !QFileInfo(path).isDir())
        fail(kFileAccess, QStringLiteral("Cannot create the folder"), path,
             error ? QString::fromLocal8Bit(error.message()) : QStringLiteral("not a folder"));
}

bool CFileUtilities::FileExists(const QString& path)
{
    const QFileInfo info(path);
    // A folder is not a file here.
    return info.exists() && !info.isDir();
}

void CFileUtilities::CopyFile(const QString& source, const QString& destination)
{
    if (!FileExists(source))
        fail(kFileNotFound, QStringLiteral("Cannot copy the file"), source,
             QStringLiteral("the file does not exist"));
    std::error_code error;
    // An existing destination is overwritten.
    std::filesystem::copy_file(toPath(source), toPath(destination),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        fail(kFileAccess, QStringLiteral("Cannot copy the file '%1' to").arg(source), destination,
             QString::fromLocal8Bit(error.message()));
}

bool CFileUtilities::matchesMask(const QString& fileName, const QString& mask)
{
    // "*.*" matches every name, including names without a dot, which the pattern built below would
    // reject.
    if (mask == QLatin1String("*.*"))
        return true;
    QString pattern;
    // For example, "a?c*.TXT" becomes a, any one character, c, any run, then an escaped ".TXT".
    // Every other character is escaped so it matches only itself.
    for (const QChar c : mask) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // The whole name must match. "*.txt" also takes "A.TXT", and the wildcards may cover any
    // character.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    return expression.match(fileName).hasMatch();
}

void CFileUtilities::DeleteFiles(const QString& folder, const QString& mask)
{
    const QDir dir(resolvedFolder(folder));
    // A missing folder means nothing to delete, not an error.
    if (!dir.exists())
        return;
    // Hidden and system files are included, subfolders are not.
    const auto names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!matchesMask(name, mask))
            continue;
        QFile file(dir.filePath(name));
        // A file that could not be removed but has gone anyway does not raise.
        if (!file.remove() && file.exists())
            fail(kFileAccess, QStringLiteral("Cannot delete the file"), file.fileName(),
                 file.errorString());
    }
}

void CFileUtilities::WriteFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // When QSaveFile cannot write a temporary file and rename it, it writes to the target
    // directly.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        fail(kFileAccess, QStringLiteral("Cannot write the file"), path, file.errorString());
    // A short write or a failed commit raises.
    if (file.write(data) != data.size() || !file.commit())
        fail(kFileAccess, QStringLiteral("Cannot write the file"), path, file.errorString());
}

void CFileUtilities::WriteFile(const QString& path, const QString& text)
{
    // Text is stored as UTF-8.
    WriteFile(path, text.toUtf8());
}

QByteArray CFileUtilities::ReadFile(const QString& path)
{
    QFile file(path);
    // Checked first so that a missing path or a folder raises kFileNotFound rather than an access
    // error.
    if (!FileExists(path))
        fail(kFileNotFound, QStringLiteral("Cannot read the file"), path,
             QStringLiteral("the file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        fail(kFileAccess, QStringLiteral("Cannot read the file"), path, file.errorString());
    QByteArray data = file.readAll();
    // readAll has no failure result of its own, so the device's error is checked after it.
    if (file.error() != QFileDevice::NoError)
        fail(kFileAccess, QStringLiteral("Cannot read the file"), path, file.errorString());
    return data;
}

} // namespace zentrel
