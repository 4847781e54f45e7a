/*
 * Holds test helpers working from outside the code under test. They cover temporary home folders
 * and logs, waiting on conditions while Qt events are processed, and counting threads through
 * /proc. They also find test data under the build's test-data path.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "engine/platform/CLog.h"

namespace testsupport {

// QUINTARA_HOME is set to the temporary folder's path.
TempHome::TempHome()
    : m_home("QUINTARA_HOME", m_dir.path().toUtf8())
{
}

TempHome::~TempHome() = default;

std::shared_ptr<zentrel::CLog> openLog(const QString& folder, const QString& full,
                                       const QString& shortLog)
{
    auto log = std::make_shared<zentrel::CLog>();
    const QDir dir(folder);
    log->Open(dir.filePath(full), dir.filePath(shortLog));
    return log;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    QDeadlineTimer timer(deadline);
    while (!condition()) {
        // Looked at once more after expiry, so a condition met during the last sleep still counts.
        if (timer.hasExpired())
            return condition();
        // Queued signals, such as those from worker threads, are delivered only while events are
        // processed here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

int threadCount()
{
    // Each entry under /proc/self/task is one thread of this process.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

int steadyThreadCount()
{
    QDeadlineTimer give(std::chrono::seconds(2));
    int count = threadCount();
    // Returns once the count has held through 20 looks 10 ms apart, or after 2 seconds; any change
    // restarts the run.
    for (int same = 0; same < 20 && !give.hasExpired(); ++same) {
        QThread::msleep(10);
        if (threadCount() != count) {
            count = threadCount();
            same = 0;
        }
    }
    return count;
}

bool threadsSettleAt(int count, std::chrono::milliseconds deadline)
{
    return waitUntil([count] { return threadCount() == count; }, deadline);
}

QString testDataPath(const QString& relative)
{
    // The macro is a string literal joined to "/" at compile time.
    return QStringLiteral(QUINTARA_TEST_DATA "/") + relative;
}

QString readTestData(const QString& relative)
{
    QFile file(testDataPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace testsupport
