/*
 * Builds a gzip or zlib body of many MiB of zeros from three compressed pieces (the first MiB with
 * the header, one repeatable MiB, and the finishing block), then serves any byte range of it
 * without assembling the whole.
 */
#include "tests/support/ZeroBomb.h"

#include <cstdint>

namespace testsupport {

ZeroBomb::ZeroBomb(Format format, std::size_t mebibytes)
    : m_format(format)
    , m_mebibytes(mebibytes)
{
    z_stream stream{};
    // Window bits of 15 + 16 make deflate write a gzip header and trailer, while plain 15 gives a
    // zlib wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, format == Gzip ? 15 + 16 : 15, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(kMiB, '\0');
    m_first = deflated(stream, zeros, Z_FULL_FLUSH);
    // The first full flush reset the compressor, so this second MiB's bytes can be sent again for
    // every later MiB.
    m_repeated = deflated(stream, zeros, Z_FULL_FLUSH);
    m_last = deflated(stream, {}, Z_FINISH);
    deflateEnd(&stream);
    // Drops the trailer deflate wrote for just two MiB: 8 bytes of CRC and size for gzip, or 4
    // bytes of Adler-32 for zlib.
    m_last.resize(m_last.size() - (format == Gzip ? 8 : 4));
    m_last += trailer();
}

std::string ZeroBomb::part(std::size_t offset, std::size_t length) const
{
    std::string out;
    const auto copy = [&](const std::string& piece, std::size_t start) {
        if (offset >= start + piece.size() || out.size() >= length)
            return;
        const std::size_t from = offset > start ? offset - start : 0;
        out += piece.substr(from, length - out.size());
    };
    copy(m_first, 0);
    const std::size_t repeatsStart = m_first.size();
    // With 5 MiB and a 1000-byte repeat, m_last starts at m_first.size() plus 4000.
    const std::size_t lastStart = repeatsStart + (m_mebibytes - 1) * m_repeated.size();
    while (out.size() < length && offset + out.size() < lastStart) {
        const std::size_t at = offset + out.size() - repeatsStart;
        copy(m_repeated, repeatsStart + at / m_repeated.size() * m_repeated.size());
    }
    copy(m_last, lastStart);
    return out;
}

std::string ZeroBomb::deflated(z_stream& stream, const std::string& in, int flush)
{
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    char buffer[65536];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

std::string ZeroBomb::trailer() const
{
    const std::string zeros(kMiB, '\0');
    const auto* bytes = reinterpret_cast<const Bytef*>(zeros.data());
    const uLong crcMiB = crc32(0, bytes, kMiB);
    const uLong adlerMiB = adler32(1, bytes, kMiB);
    uLong crc = crcMiB;
    uLong adler = adlerMiB;
    // Each combine appends one more MiB of zeros to the running checksums, giving the values for
    // the whole body.
    for (std::size_t i = 1; i < m_mebibytes; ++i) {
        crc = crc32_combine(crc, crcMiB, kMiB);
        adler = adler32_combine(adler, adlerMiB, kMiB);
    }
    const auto size = static_cast<std::uint32_t>(inflatedSize());
    std::string out;
    if (m_format == Gzip) {
        // The gzip trailer is CRC-32 then the size modulo 2^32, both little-endian; the zlib
        // trailer is Adler-32, big-endian.
        for (const std::uint32_t value : {static_cast<std::uint32_t>(crc), size})
            for (int shift = 0; shift < 32; shift += 8)
                out += static_cast<char>((value >> shift) & 0xff);
    } else {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((adler >> shift) & 0xff);
    }
    return out;
}

} // namespace testsupport
