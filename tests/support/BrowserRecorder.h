#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/ScopedEnv.h"

namespace testsupport {

// QUINTARA_BROWSER pointed, while the object lives, at a script that appends each argument it is
// started with as a line to a file; arguments of the command's own follow the script.
class BrowserRecorder {
public:
    explicit BrowserRecorder(const QByteArray& arguments = {});

    // Whether the script could be written.
    bool ready() const { return m_ready; }
    // The file the script writes.
    QString output() const { return m_output; }
    QStringList opened() const;
    // Waits until the browser was started `count` times.
    bool waitForOpened(int count) const;

private:
    QByteArray writeScript(const QByteArray& arguments);

    QTemporaryDir m_dir;
    QString m_output;
    bool m_ready = false; // set while m_env is made
    ScopedEnv m_env;
};

} // namespace testsupport
