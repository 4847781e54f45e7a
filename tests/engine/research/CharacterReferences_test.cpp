/*
 * Decode is checked against a table of inputs. Named references need the semicolon and exact case,
 * and numeric ones may omit it. Codes 128 to 159 map as windows-1252, and zero, surrogate or
 * out-of-range codes become U+FFFD. Anything that is not a complete reference stays as written,
 * and one pass decodes once, so "&amp;amp;" gives "&amp;".
 */
#include "engine/research/CharacterReferences.h"

#include <gtest/gtest.h>

#include "tests/engine/research/QStringPrinter.h"

using zentrel::CharacterReferences;

TEST(CharacterReferences, DecodesWhatIsAReferenceAndKeepsTheRest)
{
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"", ""},
        {"no reference", "no reference"},
        {"&quot;&amp;&lt;&gt;&apos;&nbsp;", "\"&<>'\u00A0"},
        {"&AElig;&aelig;&zwnj;&Omega;", "\u00C6\u00E6\u200C\u03A9"},
        {"&#34;&#x22;&#X22;&#0034;", "\"\"\"\""},
        {"&#233 and &#xe9", "\u00E9 and \u00E9"},     // numbers need no ";"
        {"&#128;&#150;&#159;", "\u20AC\u2013\u0178"}, // windows-1252
        {"&#0;&#xD800;&#x110000;&#99999999999;", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"&#1F600;", "\u0001F600;"}, // decimal stops at "F"
        {"&#x1F600;", "\U0001F600"},
        {"&quot &QUOT; &unknown; & &; &#; &#x;", "&quot &QUOT; &unknown; & &; &#; &#x;"},
        {"&amp;amp; &&amp;", "&amp; &&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterReferences::Decode(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.decoded))
            << c.text;
}
