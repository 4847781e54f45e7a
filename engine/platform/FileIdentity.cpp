/*
 * Compares two paths by the device and inode numbers from stat, which follows symbolic links. An
 * empty path, or one that stat cannot read, gives false.
 */
#include "engine/platform/FileIdentity.h"

#include <sys/stat.h>

#include <QFile>

namespace zentrel {

bool FileIdentity::same(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace zentrel
