/*
 * Measures peak memory growth. The start() call resets the kernel's resident high-water mark and
 * notes current resident memory. growth() later reads the mark and subtracts that noted level.
 */
#include "tests/support/ResidentPeak.h"

#include <algorithm>

#include <QByteArray>
#include <QFile>
#include <QList>

#if defined(__SANITIZE_ADDRESS__)
// Freed memory kept in quarantine would count as held; ASAN_OPTIONS still overrides this.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0";
}
#endif

namespace testsupport {

namespace {

// A figure of /proc/self/status in bytes.
std::size_t statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    // A missing file or field reads as 0.
    return 0;
}

} // namespace

bool ResidentPeak::start()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // The write must go through in full, or the later peak would still include earlier tests.
    if (!clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || clear.write("5") != 1)
        return false;
    m_base = statusBytes("VmRSS");
    return true;
}

std::size_t ResidentPeak::growth() const
{
    const std::size_t peak = statusBytes("VmHWM");
    // Clamped, so a peak read as 0 or below the base gives 0 rather than wrapping around.
    return peak - std::min(peak, m_base);
}

} // namespace testsupport
