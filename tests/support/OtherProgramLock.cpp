#include "tests/support/OtherProgramLock.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

#include <QElapsedTimer>

namespace testsupport {

namespace {

const QString kClient = QStringLiteral("sqlite3");

// Whether a write transaction on the file fails at once because someone else holds it, or for a
// reader, whether a checkpoint that empties the write-ahead log does.
bool lockedElsewhere(const QString& file, bool reader)
{
    sqlite3* probe = nullptr;
    bool locked = false;
    if (sqlite3_open_v2(file.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        const char* sql = reader ? "PRAGMA wal_checkpoint(TRUNCATE)" : "BEGIN IMMEDIATE";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(probe, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(statement);
            // A checkpoint held up says so in its first column.
            locked = reader ? rc == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1
                            : (rc & 0xff) == SQLITE_BUSY;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(probe);
    return locked;
}

} // namespace

OtherProgramLock::OtherProgramLock(const QString& file, const QString& kind, const QString& before)
{
    // The client waits for the program's own short writes, as another program would, and ends
    // if its transaction cannot begin; its count comes only once the transaction holds.
    m_client.start(kClient, {QStringLiteral("-batch"), QStringLiteral("-bail"), file});
    if (!m_client.waitForStarted(10000))
        return;
    m_client.write((QStringLiteral(".timeout 20000\n") + before +
                    QStringLiteral("\nBEGIN %1;\nSELECT count(*) FROM sqlite_master;\n").arg(kind))
                       .toUtf8());
    m_client.waitForBytesWritten(10000);
    QElapsedTimer clock;
    clock.start();
    bool begun = false;
    while (!m_held && clock.elapsed() < 30000 && m_client.state() == QProcess::Running) {
        begun = begun || m_client.waitForReadyRead(10) || m_client.bytesAvailable() > 0;
        m_held = begun && lockedElsewhere(file, kind == QLatin1String("DEFERRED"));
        if (begun && !m_held)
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
