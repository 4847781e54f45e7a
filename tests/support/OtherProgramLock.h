#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// Another program's lock on a database file: the sqlite3 command-line client, in a process of
// its own, holds a transaction from construction until released. "IMMEDIATE" keeps writers
// out; "EXCLUSIVE" on a file without a write-ahead log keeps readers out too; "DEFERRED" only
// reads, which keeps a checkpoint from emptying the log.
class OtherProgramLock {
public:
    // Returns once the lock is held (held() tells) or could not be taken.
    // The statements before run first in the same session.
    explicit OtherProgramLock(const QString& file,
                              const QString& kind = QStringLiteral("IMMEDIATE"),
                              const QString& before = {});
    ~OtherProgramLock();
    OtherProgramLock(const OtherProgramLock&) = delete;
    OtherProgramLock& operator=(const OtherProgramLock&) = delete;

    bool held() const { return m_held; }
    // Rolls the transaction back and ends the client.
    void release();

    // Runs SQL through the client as another program would and waits for it; true on success.
    static bool run(const QString& file, const QString& sql);

private:
    QProcess m_client;
    bool m_held = false;
};

} // namespace testsupport
