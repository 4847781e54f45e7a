#pragma once

#include <cstdint>
#include <stdexcept>

#include <QString>

namespace zentrel {

// Base of the numbers of errors raised by an object (the engine's own errors add a message id).
inline constexpr std::uint32_t kObjectErrorBase = 0x80040000u;
inline constexpr std::uint32_t kInvalidArgument = 0x80070057u; // E_INVALIDARG
inline constexpr std::uint32_t kNotImplemented = 0x80004001u;  // E_NOTIMPL
inline constexpr std::uint32_t kUnexpected = 0x8000FFFFu;      // E_UNEXPECTED

// Run-time error numbers the program has always raised, so the log and its readers see them as
// before.
inline constexpr std::uint32_t kInvalidCall = 0x800A0005u;        // invalid procedure call
inline constexpr std::uint32_t kOverflow = 0x800A0006u;           // overflow
inline constexpr std::uint32_t kOutOfRange = 0x800A0009u;         // subscript out of range
inline constexpr std::uint32_t kFileNotFound = 0x800A0035u;       // file not found
inline constexpr std::uint32_t kFileAlreadyOpen = 0x800A0037u;    // file already open
inline constexpr std::uint32_t kDeviceIOError = 0x800A0039u;      // device I/O error
inline constexpr std::uint32_t kInputPastEndOfFile = 0x800A003Eu; // input past end of file
inline constexpr std::uint32_t kFileAccess = 0x800A004Bu;         // path/file access error
inline constexpr std::uint32_t kObjectNotSet = 0x800A005Bu;       // object variable not set
inline constexpr std::uint32_t kUnknownMethod = 0x800A01B6u; // object doesn't support the method
inline constexpr std::uint32_t kKeyInUse = 0x800A01C9u;      // key already associated

constexpr std::uint32_t objectError(int messageId)
{
    return kObjectErrorBase + static_cast<std::uint32_t>(messageId);
}

// The one error type of the system: a 32-bit number, a description and the source that raised it.
class ZError : public std::runtime_error {
public:
    ZError(std::uint32_t number, const QString& description, const QString& source = {});

    std::uint32_t number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }

    // The number as the signed 32-bit value the log and the user see.
    std::int32_t signedNumber() const noexcept { return static_cast<std::int32_t>(m_number); }

private:
    std::uint32_t m_number;
    QString m_description;
    QString m_source;
};

} // namespace zentrel
