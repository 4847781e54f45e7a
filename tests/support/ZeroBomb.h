#pragma once

#include <cstddef>
#include <string>

#include <zlib.h>

namespace testsupport {

// A compressed body of many MiB of zeros (about a thousandth of that on the wire), streamed. After
// a full flush the compressor starts afresh, so one compressed MiB can be sent again and again;
// the trailer's checksum and length are those of the whole.
class ZeroBomb {
public:
    enum Format { Gzip, Zlib };
    static constexpr std::size_t kMiB = 1024 * 1024;

    ZeroBomb(Format format, std::size_t mebibytes);

    std::size_t size() const
    {
        return m_first.size() + (m_mebibytes - 1) * m_repeated.size() + m_last.size();
    }
    std::size_t inflatedSize() const { return m_mebibytes * kMiB; }
    const char* encoding() const { return m_format == Gzip ? "gzip" : "deflate"; }

    // Up to `length` bytes of the body from `offset` on.
    std::string part(std::size_t offset, std::size_t length) const;

private:
    static std::string deflated(z_stream& stream, const std::string& in, int flush);
    std::string trailer() const;

    Format m_format;
    std::size_t m_mebibytes;
    std::string m_first;
    std::string m_repeated;
    std::string m_last;
};

} // namespace testsupport
