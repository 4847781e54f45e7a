/*
 * Tests MMisc's search helpers. EscapeURLPart replaces only plus, backslash, CR and LF.
 * OpenSERForKW turns an engine number from 1 to 7 into a results URL built from that engine's
 * template and the encoded keyword. It hands the URL to the browser, which BrowserRecorder
 * captures. Numbers outside the table are only logged. Each test builds its own Fixture, so every
 * test starts with an empty recorder and a fresh log.
 */
#include <memory>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/shell/MMisc.h"
#include "app/shell/ProgramSettings.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CRegistry.h"
#include "tests/support/BrowserRecorder.h"
#include "tests/support/TestSupport.h"

using zentrel::CRegistry;

namespace {

// An unreadable or missing file reads as an empty string, so a check that the text contains
// something fails instead of throwing.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Members are built in declaration order, so the temporary home exists before the log is opened
// inside it.
struct Fixture {
    testsupport::TempHome home;
    testsupport::BrowserRecorder browser;
    std::shared_ptr<zentrel::CLog> log = testsupport::openLog(home.path());

    QString logText() const { return readText(home.file("full.log")); }

    void open(const QString& kw, int se) { MMisc::OpenSERForKW(kw, se, log); }

    // Polls the recorder until exactly one URL has arrived; on timeout it returns an empty string,
    // which makes the caller's comparison fail visibly.
    QString waitForOne()
    {
        if (!testsupport::waitUntil([&] { return browser.opened().size() == 1; }))
            return {};
        return browser.opened().first();
    }
};

} // namespace

// Every other character passes through unchanged, including space, &, %, tab and non-ASCII
// letters. For example, "c++" becomes "c%2B%2B", and in "%2B+" only the trailing plus changes.
TEST(MMiscSearch, EscapeURLPart)
{
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {"", ""},
        {"plain words & 100% ?=#/", "plain words & 100% ?=#/"},
        {"c++", "c%2B%2B"},
        {"a\r\nb", "a%0D%0Ab"},
        {"dir\\file", "dir%5Cfile"},
        // Replacements made earlier are not escaped again.
        {"%2B+", "%2B%2B"},
        {"+\\\r\n", "%2B%5C%0D%0A"},
        {QString::fromUtf8("caf\xc3\xa9 \t"), QString::fromUtf8("caf\xc3\xa9 \t")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MMisc::EscapeURLPart(c.text), c.escaped) << c.text.toStdString();
}

TEST(MMiscSearch, OpensTheEnginesResultsPage)
{
    Fixture f;
    // The keyword is trimmed, its plus signs become %2B and its inner spaces become +, giving
    // "c%2B%2B+source+code" in engine 1's template.
    f.open("  c++ source code  ", 1);
    EXPECT_EQ(f.waitForOne(), "http://www.google.com/search?hl=en&q=c%2B%2B+source+code");
    // A successful open writes no log entry naming the method.
    EXPECT_FALSE(f.logText().contains("MMisc.OpenSERForKW"));
}

// Unlike EscapeURLPart, the query is fully percent-encoded: & becomes %26, % becomes %25, #
// becomes %23, ? becomes %3F, = becomes %3D, / becomes %2F, and é becomes its UTF-8 bytes %C3%A9.
TEST(MMiscSearch, KeywordIsPercentEncodedWholly)
{
    const struct {
        QString kw;
        QString query;
    } cases[] = {
        {"black & decker", "black+%26+decker"},
        {"50% off #1?", "50%25+off+%231%3F"},
        {"a=b/c", "a%3Db%2Fc"},
        {QString::fromUtf8("caf\xc3\xa9 au lait"), "caf%C3%A9+au+lait"},
    };
    Fixture f;
    for (const auto& c : cases) {
        f.open(c.kw, 6);
        // One fixture serves every case, so the recorder accumulates URLs; contains() looks for
        // this case's URL among them.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return f.browser.opened().contains("http://www.teoma.com/search?q=" + c.query);
        })) << c.kw.toStdString();
    }
}

// The SearchEngineHost7 setting replaces only the host of engine 7's template, keeping its
// results.asp path. The backslash in the keyword is encoded as %5C.
TEST(MMiscSearch, LastEngineAndHostFromSettings)
{
    Fixture f;
    CRegistry().WriteString(CRegistry::kCurrentUser, ProgramSettings::programKey(),
                            "SearchEngineHost7", "127.0.0.1:8080");
    f.open("back\\slash a", 7);
    EXPECT_EQ(f.waitForOne(), "http://127.0.0.1:8080/results.asp?q=back%5Cslash+a");
}

TEST(MMiscSearch, EachEngineHasItsDefaultTemplate)
{
    const QStringList expected = {
        "http://www.google.com/search?hl=en&q=k+w",
        "http://www.alltheweb.com/search?cat=web&q=k+w",
        "http://www.altavista.com/web/results?q=k+w&kgs=0&kls=0&avkw=aapt",
        "http://search.yahoo.com/search?p=k+w&fr=fp-top",
        "http://www.overture.com/d/search/?type=home&mkt=us&Keywords=k+w",
        "http://www.teoma.com/search?q=k+w",
        "http://search.msn.com/results.asp?q=k+w",
    };
    Fixture f;
    // Waiting for the count to reach se after each open keeps the recorded order equal to engine
    // order, so expected[se - 1] lines up with engine se.
    for (int se = 1; se <= 7; ++se) {
        f.open("k w", se);
        ASSERT_TRUE(testsupport::waitUntil([&] { return f.browser.opened().size() == se; }));
    }
    EXPECT_EQ(f.browser.opened(), expected);
}

TEST(MMiscSearch, EngineOutsideTheTableIsLoggedAndNothingOpens)
{
    Fixture f;
    // The numbers 0 and 8 sit just outside each end of the range 1 to 7.
    f.open("kw", 0);
    f.open("kw", 8);
    // The log ends with a newline, and SkipEmptyParts drops the empty piece after it, so exactly
    // one line per rejected call remains.
    const QStringList lines = f.logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        // Log lines are tab-separated; the test expects "4" in field 1 and the method name in
        // field 3.
        const QStringList fields = line.split('\t');
        ASSERT_GE(fields.size(), 5);
        EXPECT_EQ(fields.at(1), "4");
        EXPECT_EQ(fields.at(3), "MMisc.OpenSERForKW");
    }
    EXPECT_TRUE(readText(f.home.file("short.log")).contains("MMisc.OpenSERForKW"));
    // A valid call afterwards is the only one the browser sees.
    f.open("kw", 6);
    EXPECT_EQ(f.waitForOne(), "http://www.teoma.com/search?q=kw");
    // A count of one shows that the two rejected calls queued nothing for the browser.
    EXPECT_EQ(f.browser.opened().size(), 1);
}
