/*
 * Cleans and keys keyword text, and builds the research URLs. StripInvisible, LowerCase and
 * NormalizeKW clean keyword text and give it its identity, and TrimBlanks serves both them and
 * encodedQuery. The URL builders encode a keyword, site or term into a search-host or
 * suggestion-host address. invisibleKind sorts each character, and StripInvisible keeps a joiner
 * only when joinsLetters finds a letter, number or mark on both sides once the other invisible
 * characters are dropped. RandomWord draws from the process-wide generator and feeds the site
 * query.
 */
#include "engine/database/MParser.h"

#include <algorithm>
#include <cmath>

#include <QRandomGenerator>
#include <QStringList>

#include "engine/platform/CUtilities.h"
#include "engine/platform/ResearchHosts.h"

namespace zentrel {

namespace {
// Rounds half to even, as every rounding of the engine does.
int roundEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless changed,
    // so 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// The words of a keyword joined by "+", each encoded on its own so that a "+" inside a word
// stays a character of the word.
QString encodedQuery(const QString& kw)
{
    // A one-word keyword skips the split; otherwise empty pieces from repeated blanks are dropped,
    // so "red  shoes" gives "red+shoes".
    if (!kw.contains(QLatin1Char(' ')))
        return CUtilities::URLEncode(kw);
    const QStringList pieces = MParser::TrimBlanks(kw).split(QLatin1Char(' '));
    QStringList kept;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The last piece is kept even when empty, so a keyword of blanks only still yields one
        // encoded empty piece rather than nothing.
        if (!pieces.at(i).isEmpty() || i == pieces.size() - 1)
            kept.append(CUtilities::URLEncode(pieces.at(i)));
    }
    return kept.join(QLatin1Char('+'));
}

enum class Invisible { Keep, Blank, Remove };

// Printable ASCII returns at once. Tab, line feed and carriage return turn into blanks. Other C0
// and C1 controls, bidi controls and zero-width characters are removed. Joiners return Keep here
// and are judged by StripInvisible.
Invisible invisibleKind(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return Invisible::Keep;
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return Invisible::Blank;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return Invisible::Remove;
    const bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069);
    const bool zeroWidth = c == 0x200B || c == 0x2060 || c == 0xFEFF;
    return bidi || zeroWidth ? Invisible::Remove : Invisible::Keep;
}

bool isJoiner(QChar c)
{
    return c.unicode() == 0x200C || c.unicode() == 0x200D;
}

bool isLetterPart(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The characters on either side of a joiner once the other invisible characters are gone; a
// joiner at a word's start or end (or beside no letter, as in emoji sequences) joins nothing.
bool joinsLetters(const QString& cleaned, QStringView rest)
{
    if (cleaned.isEmpty())
        return false;
    // The character before the joiner is the last one already written, so a removed control
    // between a letter and the joiner is looked past; a trailing surrogate pair is combined so
    // that letters outside the BMP count.
    char32_t before = cleaned.back().unicode();
    if (cleaned.size() > 1 && cleaned.back().isLowSurrogate() &&
        cleaned.at(cleaned.size() - 2).isHighSurrogate())
        before = QChar::surrogateToUcs4(cleaned.at(cleaned.size() - 2), cleaned.back());
    if (!isLetterPart(before))
        return false;
    // Joiners and removable characters after this one are skipped, a tab or line break ends the
    // search as a non-letter, and the first kept character decides. Example: in "a", U+200D,
    // U+200B, "b" the joiner stays, since the zero-width space goes and "b" follows.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (isJoiner(c) || invisibleKind(c.unicode()) == Invisible::Remove)
            continue;
        if (invisibleKind(c.unicode()) != Invisible::Keep)
            return false;
        if (c.isHighSurrogate() && i + 1 < rest.size() && rest.at(i + 1).isLowSurrogate())
            return isLetterPart(QChar::surrogateToUcs4(c, rest.at(i + 1)));
        return isLetterPart(c.unicode());
    }
    return false;
}
} // namespace

QString MParser::TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString MParser::StripInvisible(const QString& text)
{
    const auto isKept = [](QChar c) {
        return invisibleKind(c.unicode()) == Invisible::Keep && !isJoiner(c);
    };
    // When every character is kept and none is a joiner, the input is returned as it is, without
    // building a copy.
    const auto first = std::find_if_not(text.cbegin(), text.cend(), isKept);
    if (first == text.cend())
        return text;
    QString cleaned;
    cleaned.reserve(text.size());
    // Characters before the first one to judge are copied in one go.
    cleaned.append(text.constData(), first - text.cbegin());
    for (auto it = first; it != text.cend(); ++it) {
        switch (invisibleKind(it->unicode())) {
        case Invisible::Keep:
            // joinsLetters looks at what was already written and at the text after the joiner, so
            // a joiner at the start, at the end or next to a blank is dropped.
            if (!isJoiner(*it) ||
                joinsLetters(cleaned, QStringView(text).sliced(it - text.cbegin() + 1)))
                cleaned.append(*it);
            break;
        case Invisible::Blank:
            cleaned.append(QLatin1Char(' '));
            break;
        case Invisible::Remove:
            break;
        }
    }
    return cleaned;
}

QString MParser::LowerCase(const QString& text)
{
    QString lower = text.toLower();
    // Only a length change triggers the per-letter path: "İ" lowers to "i" plus U+0307, two
    // characters for one. Each code point is then lowered alone and its first code point kept,
    // falling back to the letter itself when the lowering is empty.
    if (lower.size() != text.size()) {
        // Some letter became more than one character: take the first of each letter's lower
        // case.
        lower.clear();
        for (const char32_t letter : text.toUcs4()) {
            const QString one = QStringView(QChar::fromUcs4(letter)).toString().toLower();
            lower += QStringView(QChar::fromUcs4(one.toUcs4().value(0, letter)));
        }
    }
    return lower;
}

QString MParser::NormalizeKW(const QString& kw)
{
    QString text = kw;
    // Example: "blue-shoes  Red" becomes "blue shoes  Red", splits into three words with the empty
    // one skipped, and sorts by UTF-16 code unit to "Red blue shoes", since capitals precede small
    // letters.
    text.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('~'), QLatin1Char(' '));
    QStringList words = TrimBlanks(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return words.join(QLatin1Char(' '));
}

QString MParser::GetGoogleSearchURL(const QString& kw, int count)
{
    return QStringLiteral("http://%1/search?as_q=%2&num=%3")
        .arg(ResearchHosts::SearchHost(), encodedQuery(kw), QString::number(count));
}

QString MParser::GetGoogleSiteURL(const QString& siteName, int count)
{
    return QStringLiteral("http://%1/search?q=+-%2+site:%3&num=%4&filter=0")
        .arg(ResearchHosts::SearchHost(), RandomWord(), CUtilities::URLEncode(siteName),
             QString::number(count));
}

QString MParser::RandomWord()
{
    QRandomGenerator* random = QRandomGenerator::global();
    // generateDouble lies in [0, 1), so after rounding the length runs from 3 to 13 and each code
    // from 97 to 122, the letters "a" to "z".
    const int length = roundEven(random->generateDouble() * 10 + 3);
    QString word;
    word.reserve(length);
    for (int i = 0; i < length; ++i)
        word.append(QChar(roundEven(random->generateDouble() * 25 + 97)));
    return word;
}

QString MParser::GetOvertureURL(const QString& term)
{
    // The service's own separators are "&amp;", as its pages link them.
    return QStringLiteral("http://%1%2?term=%3&amp;mkt=us&amp;lang=en_US")
        .arg(ResearchHosts::SuggestHost(), ResearchHosts::suggestPath(),
             CUtilities::URLEncode(term));
}

bool MParser::IsCrawlable(const QString& url)
{
    // The checks run on a lower-cased copy, so "HTTPS:" and ".PDF" count too; the endings are
    // matched at the very end of the URL.
    const QString lower = url.toLower();
    if (lower.startsWith(QLatin1String("https:")))
        return false;
    static const char* const documents[] = {".pdf", ".doc", ".xls", ".ppt", ".rtf", ".ps"};
    return std::none_of(std::begin(documents), std::end(documents),
                        [&lower](const char* end) { return lower.endsWith(QLatin1String(end)); });
}

} // namespace zentrel
