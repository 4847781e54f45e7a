/*
 * Supplies a file dialog's icons and type names from each entry's name alone: folders and files
 * get the generic folder and file icons, and a file's type comes from a MIME lookup by extension
 * only.
 */
#include "app/shell/NameTypedIcons.h"

#include <QFileInfo>
#include <QMimeDatabase>

NameTypedIcons::NameTypedIcons()
{
    // Folders also keep the generic icon rather than one looked up for the folder itself.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameTypedIcons::icon(const QFileInfo& info) const
{
    return QFileIconProvider::icon(info.isDir() ? Folder : File);
}

QString NameTypedIcons::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::type(info);
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // An extension the MIME database does not know, such as "x.abc", is named "ABC File" rather
    // than by the default type's comment.
    if (mime.isDefault() && !info.suffix().isEmpty())
        return QObject::tr("%1 File").arg(info.suffix().toUpper());
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
