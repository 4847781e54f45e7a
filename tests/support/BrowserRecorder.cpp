/*
 * Builds a fake browser in a temporary folder: the constructor writes a shell script and points
 * the environment variable at it. opened() reads back the lines the script appended, one per
 * argument of each start.
 */
#include "tests/support/BrowserRecorder.h"

#include <QFile>

#include "tests/support/TestSupport.h"

namespace testsupport {

BrowserRecorder::BrowserRecorder(const QByteArray& arguments)
    : m_output(m_dir.filePath(QStringLiteral("opened.txt")))
    , m_env("QUINTARA_BROWSER", writeScript(arguments))
{
}

QByteArray BrowserRecorder::writeScript(const QByteArray& arguments)
{
    const QString script = m_dir.filePath(QStringLiteral("browser.sh"));
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
        // Each argument is quoted, so one containing spaces still ends up on a single line.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + m_output.toUtf8() + "\"\n");
        file.close();
        // Set while the member ScopedEnv is being built; it sticks because m_ready is declared,
        // and so initialised, before m_env.
        m_ready = true;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // For example, arguments "--new" give "<folder>/browser.sh --new".
    return arguments.isEmpty() ? script.toUtf8() : script.toUtf8() + ' ' + arguments;
}

QStringList BrowserRecorder::opened() const
{
    QFile file(m_output);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool BrowserRecorder::waitForOpened(int count) const
{
    return waitUntil([&] { return opened().size() >= count; });
}

} // namespace testsupport
