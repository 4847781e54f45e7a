#include "tests/support/OtherProgramLock.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

#include <QElapsedTimer>

namespace testsupport {

namespace {

const QString kClient = QStringLiteral("sqlite3");

// Whether a write transaction on the file fails at once because someone else holds it.
bool lockedElsewhere(const QString& file)
{
    sqlite3* probe = nullptr;
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(probe);
    return (rc & 0xff) == SQLITE_BUSY;
}

} // namespace

OtherProgramLock::OtherProgramLock(const QString& file, const QString& kind)
{
    m_client.start(kClient, {QStringLiteral("-batch"), file});
    if (!m_client.waitForStarted(10000))
        return;
    m_client.write(
        QStringLiteral("BEGIN %1;\nSELECT count(*) FROM sqlite_master;\n").arg(kind).toUtf8());
    m_client.waitForBytesWritten(10000);
    QElapsedTimer clock;
    clock.start();
    while (!m_held && clock.elapsed() < 10000 && m_client.state() == QProcess::Running) {
        m_held = lockedElsewhere(file);
        if (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

OtherProgramLock::~OtherProgramLock()
{
    release();
}

void OtherProgramLock::release()
{
    if (m_client.state() == QProcess::NotRunning)
        return;
    m_client.write("ROLLBACK;\n.quit\n");
    m_client.waitForBytesWritten(10000);
    m_client.closeWriteChannel();
    if (!m_client.waitForFinished(10000)) {
        m_client.kill();
        m_client.waitForFinished(10000);
    }
    m_held = false;
}

bool OtherProgramLock::run(const QString& file, const QString& sql)
{
    QProcess client;
    client.start(kClient, {QStringLiteral("-batch"), QStringLiteral("-bail"), file, sql});
    return client.waitForFinished(10000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

} // namespace testsupport
