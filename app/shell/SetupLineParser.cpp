/*
 * Parses tab-separated "count<TAB>keyword[<TAB>...]" lines into rows whose normalised keywords are
 * packed one after another in m_text. Each Row holds its offset, its key length, an optional
 * case-folded sort key stored right after the key, its count, and an 8-byte prefix of the sort
 * key. Lines with no tab, a count outside int range or an empty normalised keyword are counted in
 * m_skipped. Printable ASCII keywords take a byte-level path, and all others go through MParser
 * and StoredKeys via QString. Repeated parse calls keep appending to the same text and rows.
 */
#include "app/shell/SetupLineParser.h"

#include <algorithm>
#include <charconv>

#include <QString>

#include "engine/database/MParser.h"
#include "engine/database/StoredKeys.h"

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII without control characters: nothing for MParser::StripInvisible to change.
bool isPrintableAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool isAsciiSpace(char c)
{
    // Space plus the bytes 9 to 13: tab, newline, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView trimmedAscii(QByteArrayView text)
{
    while (!text.isEmpty() && isAsciiSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isAsciiSpace(text.back()))
        text.chop(1);
    return text;
}

// The count field as QString::toLongLong reads it once trimmed; plain digits without a
// detour through QString.
bool parseCount(QByteArrayView field, int& count)
{
    const QByteArrayView digits = trimmedAscii(field);
    // Up to 18 digits always fit in qint64, so from_chars cannot overflow. A sign, 19 digits or
    // other text fall back to QString's reader.
    const bool plain =
        !digits.isEmpty() && digits.size() <= 18 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool ok = plain;
    qint64 value = 0;
    if (plain)
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    else
        value = QString::fromUtf8(field).trimmed().toLongLong(&ok);
    // A count that parses but is out of int range, such as 3000000000, rejects the line.
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        return false;
    count = static_cast<int>(value);
    return true;
}

} // namespace

void SetupLineParser::parse(QByteArrayView data)
{
    // Enough for ASCII rows; a non-ASCII row may add a folded copy and grow past it.
    m_text.reserve(m_text.size() + static_cast<size_t>(data.size()));
    for (qsizetype from = 0; from < data.size();) {
        // Each slice keeps its newline; the last line may have none.
        qsizetype end = data.indexOf('\n', from);
        end = end < 0 ? data.size() : end + 1;
        if (!parseLine(data.sliced(from, end - from)))
            ++m_skipped;
        from = end;
    }
}

bool SetupLineParser::parseLine(QByteArrayView line)
{
    // Strips "\n", "\r\n" and any further trailing "\r".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0)
        return false;
    // Only the field between the first and second tab is the keyword; later fields are ignored.
    qsizetype end = line.indexOf('\t', tab + 1);
    if (end < 0)
        end = line.size();
    Row row;
    if (!parseCount(line.first(tab), row.count))
        return false;
    // The row's bytes start at the current end of m_text: the normalised key, then any sort key.
    row.offset = m_text.size();
    const QByteArrayView keyword = line.sliced(tab + 1, end - tab - 1);
    // Control characters or non-ASCII bytes send the keyword down the QString path, which also
    // strips invisible characters.
    if (const QByteArrayView trimmed = trimmedAscii(keyword); isPrintableAscii(trimmed))
        appendNormalizedAscii(trimmed);
    else
        appendNormalized(keyword, row);
    // What was appended, minus the folded sort key that follows the key.
    row.keyLength = static_cast<quint32>(m_text.size() - row.offset - row.sortKeyLength);
    if (row.keyLength == 0) {
        // Rolls m_text back so no bytes of the skipped line remain.
        m_text.resize(row.offset);
        return false;
    }
    row.prefix = prefixOf(sortKey(row));
    m_rows.push_back(row);
    return true;
}

std::string_view SetupLineParser::keyword(const Row& row) const
{
    return std::string_view(m_text).substr(row.offset, row.keyLength);
}

std::string_view SetupLineParser::sortKey(const Row& row) const
{
    // A zero sort key length means the keyword itself is the sort key, as for every ASCII keyword.
    return row.sortKeyLength == 0
               ? keyword(row)
               : std::string_view(m_text).substr(row.offset + row.keyLength, row.sortKeyLength);
}

quint64 SetupLineParser::prefixOf(std::string_view sortKey)
{
    quint64 prefix = 0;
    // Packs the first 8 bytes big-endian with zero padding, so integer order matches byte order:
    // "ab" gives 0x6162000000000000, below "abc" at 0x6162630000000000.
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < sortKey.size() ? static_cast<unsigned char>(sortKey[i]) : 0u);
    return prefix;
}

// The normalised form of a trimmed ASCII keyword, as MParser::NormalizeKW makes it of the
// lower-cased text, without going through QString: a byte-wise sort of ASCII words is the
// same as the ordinal sort of their UTF-16 forms.
void SetupLineParser::appendNormalizedAscii(QByteArrayView keyword)
{
    m_lower.assign(keyword.data(), static_cast<size_t>(keyword.size()));
    for (char& c : m_lower) {
        // "-" and "~" become spaces, so "Red-Apple" gives the words "red" and "apple".
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '-' || c == '~')
            c = ' ';
    }
    m_words.clear();
    const std::string_view lower(m_lower);
    for (size_t from = 0; from < lower.size();) {
        size_t to = lower.find(' ', from);
        if (to == std::string_view::npos)
            to = lower.size();
        // Runs of spaces leave empty words, which are dropped.
        if (to > from)
            m_words.push_back(lower.substr(from, to - from));
        from = to + 1;
    }
    // Words in byte order, so "red apple" is stored as "apple red"; duplicate words are kept.
    std::sort(m_words.begin(), m_words.end());
    const size_t start = m_text.size();
    for (const std::string_view word : m_words) {
        // A single space between words, none before the first.
        if (m_text.size() > start)
            m_text += ' ';
        m_text += word;
    }
}

void SetupLineParser::appendNormalized(QByteArrayView keyword, Row& row)
{
    const QString kw =
        zentrel::StoredKeys::identity(zentrel::MParser::NormalizeKW(zentrel::MParser::LowerCase(
            zentrel::MParser::StripInvisible(QString::fromUtf8(keyword)).trimmed())));
    const QByteArray utf8 = kw.toUtf8();
    m_text.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    // Only a non-ASCII key gets its case-folded UTF-8 appended as the row's sort key.
    if (!utf8.isEmpty() && !isAscii(utf8)) {
        const QByteArray folded = kw.toCaseFolded().toUtf8();
        m_text.append(folded.constData(), static_cast<size_t>(folded.size()));
        row.sortKeyLength = static_cast<quint32>(folded.size());
    }
}
