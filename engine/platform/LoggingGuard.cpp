/*
 * Turns a caught exception into one call of the held writer at the guard's level and source, and a
 * null writer drops it. A ZError keeps its signed number and description, while any other
 * exception gets the guard's fallback number and its what() text.
 */
#include "engine/platform/LoggingGuard.h"

namespace zentrel {

LoggingGuard::LoggingGuard(Writer writer, int level, QString source, std::int32_t otherNumber)
    : m_writer(std::move(writer))
    , m_level(level)
    , m_source(std::move(source))
    , m_otherNumber(otherNumber)
{
}

QString LoggingGuard::textOf(const std::exception& error)
{
    if (const auto* zerror = dynamic_cast<const ZError*>(&error))
        return zerror->description();
    return QString::fromUtf8(error.what());
}

void LoggingGuard::write(const ZError& error) const
{
    if (m_writer)
        m_writer(error.signedNumber(), error.description(), m_level, m_source);
}

void LoggingGuard::write(const std::exception& error) const
{
    // Checking the dynamic type lets a ZError caught through run's std::exception handler log its
    // own number, not m_otherNumber.
    if (const auto* zerror = dynamic_cast<const ZError*>(&error))
        write(*zerror);
    else if (m_writer)
        m_writer(m_otherNumber, textOf(error), m_level, m_source);
}

void LoggingGuard::writeUnknown() const
{
    if (m_writer)
        m_writer(0, QStringLiteral("Unknown error"), m_level, m_source);
}

ZError LoggingGuard::errorOf(const std::exception& error) const
{
    if (const auto* zerror = dynamic_cast<const ZError*>(&error))
        return *zerror;
    // The cast to unsigned is modular, so signedNumber on the result gives back m_otherNumber.
    return ZError(static_cast<std::uint32_t>(m_otherNumber), textOf(error), m_source);
}

} // namespace zentrel
