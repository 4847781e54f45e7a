#include "app/shell/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>

#include "app/shell/MsgService.h"
#include "engine/platform/CLog.h"
#include "engine/platform/Folders.h"

namespace {

// A running program keeps its lock file flocked for as long as it holds it. A lock file that
// can be opened and flocked is held by no one: the lock of a run that ended, left in a folder
// where it cannot be taken over. One that cannot be looked at counts as held.
bool heldByRunningProgram(const QString& path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return true;
    const bool free = ::flock(file, LOCK_SH | LOCK_NB) == 0;
    ::close(file);
    return !free;
}

QString cannotBeWritten(const QString& productName, const QString& folder)
{
    return productName + QStringLiteral(" cannot start: its data folder '") +
           QDir::toNativeSeparators(folder) +
           QStringLiteral("' cannot be written. Allow writing in the folder, then start ") +
           productName + QStringLiteral(" again.");
}

} // namespace

QString RunLock::folderProblem(const QString& productName)
{
    const QString folder = zentrel::Folders::dataFolder();
    const QStorageInfo storage(folder);
    // A file takes a block at least.
    if (storage.isValid() && !storage.isReadOnly() &&
        storage.bytesAvailable() < qMax(1, storage.blockSize()))
        return productName + QStringLiteral(" cannot start: the disk of its data folder '") +
               QDir::toNativeSeparators(folder) +
               QStringLiteral("' is full. Make room on the disk, then start ") + productName +
               QStringLiteral(" again.");
    if (!QFileInfo(folder).isWritable())
        return cannotBeWritten(productName, folder);
    return {};
}

std::unique_ptr<QLockFile> RunLock::take(QWidget* window, const QString& productName,
                                         const std::shared_ptr<zentrel::CLog>& log)
{
    const QString path = zentrel::Folders::dataPath(QStringLiteral("VXWorking"));
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    QString text;
    if (lock->error() == QLockFile::LockFailedError && heldByRunningProgram(path))
        text = productName + QStringLiteral(" is already running.");
    else
        text = folderProblem(productName);
    // The folder takes files, but not the lock file.
    if (text.isEmpty())
        text = cannotBeWritten(productName, zentrel::Folders::dataFolder());
    if (log)
        log->Write(0, text, 4, QStringLiteral("FMain.Form_Load"));
    MsgService::showMsg(window, text, MsgService::Exclamation);
    return nullptr;
}
