/*
 * Tests the COP parser, which reads an HTML suggestion page into counts: one attribute per table
 * row, named by the row's phrase and holding the leading number of its count cell. The read helper
 * calls ReadCounts and flattens the result into name/number pairs, noting whether a ZError was
 * thrown, so each case checks both the rows kept and the failure. CraftedPages and the logging
 * test use Parse on a parser initialised with a log of its own. There, a failed read shows only as
 * growth of that log file. Other tests cover parsing on several threads at once and LeadingNumber
 * on its own.
 */
#include "engine/research/COP.h"

#include <thread>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/engine/research/QStringPrinter.h"

#include "engine/platform/ZError.h"
#include "tests/support/TestSupport.h"

using zentrel::CAttributes;
using zentrel::COP;
using zentrel::ZError;

namespace {
// Callers assert that the text is non-empty before they use it, so a fixture that cannot be read
// stops the test.
QString fixture(const QString& name)
{
    return testsupport::readTestData(QStringLiteral("research/") + name);
}

using Pairs = std::vector<std::pair<QString, int>>;

// Keeps the collection's order and takes each attribute's Item(1) value as its count.
Pairs pairs(const CAttributes& counts)
{
    Pairs list;
    for (const auto& attribute : counts)
        list.emplace_back(attribute.Name(), attribute.Values().Item(1).toInt());
    return list;
}

// The rows read from a page, and whether reading it failed.
std::pair<Pairs, bool> read(const QString& html)
{
    // Declared outside the try so that the failing branch still returns the rows read before the
    // throw.
    CAttributes counts;
    try {
        COP::ReadCounts(html, counts);
        return {pairs(counts), false};
    } catch (const ZError&) {
        return {pairs(counts), true};
    }
}

// A page without a form fails to read (see FixturePagesWithoutCounts), so every generated page
// carries a form ahead of its table.
QString page(const QString& rows)
{
    return QStringLiteral("<html><body><form><input name=term></form><table>%1</table>"
                          "</body></html>")
        .arg(rows);
}

// A parser that logs to a file of its own.
struct LoggedParser {
    // The log is attached to a file in the temporary directory before Init hands it to the parser,
    // so every message from Parse goes to a file the test can measure.
    LoggedParser()
    {
        log->Attach(dir.filePath(QStringLiteral("research.log")));
        parser.Init(log);
    }

    // Declared first because members are built in declaration order: the directory exists before
    // the constructor attaches the log inside it, and it is removed only after the parser and log
    // are destroyed.
    QTemporaryDir dir;
    std::shared_ptr<zentrel::CLog> log = std::make_shared<zentrel::CLog>();
    COP parser;
};

// Puts depth copies of open, then inner, then depth copies of close; nested("<b>", "1", "</b>", 2)
// gives "<b><b>1</b></b>".
QString nested(const QString& open, const QString& inner, const QString& close, int depth)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}
} // namespace

TEST(COP, SuggestionPage)
{
    const QString html = fixture(QStringLiteral("suggestions.html"));
    ASSERT_FALSE(html.isEmpty());
    const Pairs expected = {
        {QStringLiteral("red shoes"), 1}, // "1,234": the separator ends the number
        {QStringLiteral("red sale shoes"), 77},
        {QStringLiteral("red shoe"), 12},   // 12.5 rounds to even
        {QStringLiteral("boots red"), 14},  // 13.5 rounds to even
        {QStringLiteral("red sandals"), 0}, // no number
        {QStringLiteral("Heels Red"), 42},
        {QString::fromUtf8("caf\xc3\xa9 shoes"), 310},
    };
    EXPECT_EQ(read(html), std::make_pair(expected, false));
}

TEST(COP, Rows)
{
    // In these cases a first row whose count cell is "count" in any case, ignoring blanks, is
    // skipped, while "Counts" counts as 0. Rows of one or three cells give nothing. A phrase's
    // words come out sorted, and a later row whose phrase reduces to the same words ("a  b",
    // "a-b") is dropped. Counts keep their sign and round half to even ("-2.5" gives -2, "1.5e3"
    // reads as 1.5 and gives 2). Cell text runs across inline tags.
    const struct {
        QString html;
        Pairs counts;
        bool fails;
    } cases[] = {
        {page(
             QStringLiteral("<tr><th>COUNT</th><th>Term</th></tr><tr><td>3</td><td>a b</td></tr>")),
         {{"a b", 3}},
         false},
        {page(QStringLiteral("<tr><td> count </td><td>a b</td></tr>")), {}, false},
        {page(QStringLiteral("<tr><td>Counts</td><td>a b</td></tr>")), {{"a b", 0}}, false},
        {page(QStringLiteral("<tr><td>1</td><td>a</td><td>b</td></tr><tr><td>2</td></tr>")),
         {},
         false},
        {page(QStringLiteral("<tr><td>5</td><td>b a</td></tr><tr><td>9</td><td>a  b</td></tr>"
                             "<tr><td>7</td><td>a-b</td></tr>")),
         {{"a b", 5}},
         false},
        {page(QStringLiteral("<tr><td>+8</td><td>x</td></tr><tr><td>-2.5</td><td>y</td></tr>"
                             "<tr><td>.5</td><td>z</td></tr><tr><td>1.5e3</td><td>w</td></tr>")),
         {{"x", 8}, {"y", -2}, {"z", 0}, {"w", 2}},
         false},
        {page(QStringLiteral("<tr><td><b>1</b>2</td><td><a href=x>red</a> <i>shoes</i></td></tr>")),
         {{"red shoes", 12}},
         false},
        // Phrases are the count list's attribute names, which ignore case.
        {page(QStringLiteral(
             "<tr><td>5</td><td>Red Shoes</td></tr><tr><td>9</td><td>red shoes</td></tr>")),
         {{"Red Shoes", 5}},
         false},
        // A row with an empty phrase names nothing.
        {page(QStringLiteral("<tr><td>4</td><td> </td></tr><tr><td>6</td><td>q</td></tr>")),
         {{"q", 6}},
         false},
        // Head and foot rows are rows of the table; a nested table's rows are not.
        {page(QStringLiteral("<tfoot><tr><td>3</td><td>foot</td></tr></tfoot>"
                             "<thead><tr><td>1</td><td>head</td></tr></thead>"
                             "<tr><td>2<table><tr><td>9</td><td>inner</td></tr></table></td>"
                             "<td>body</td></tr>")),
         {{"head", 1}, {"body", 2}, {"foot", 3}},
         false},
        // The rows before a count beyond 32 bits stay.
        {page(QStringLiteral("<tr><td>1</td><td>a</td></tr><tr><td>99999999999</td><td>b</td>"
                             "</tr><tr><td>3</td><td>c</td></tr>")),
         {{"a", 1}},
         true},
        {QStringLiteral("<form></form><p>No suggestions for <b>x</b></p>"
                        "<table><tr><td>1</td><td>x</td></tr></table>"),
         {},
         false},
        {QStringLiteral("<form></form><p>No suggestions for x</p>"
                        "<table><tr><td>1</td><td>x</td></tr></table>"),
         {{"x", 1}},
         false},
        {QString(), {}, true},
    };
    // The page is printed with a failing case to tell the cases apart. The "No suggestions for"
    // paragraph empties the result only when the term is in bold, and an empty page throws.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.html), std::make_pair(c.counts, c.fails)) << c.html.toStdString();
}

// Pages made to break a parser, each read through Parse as the search-count worker reads a
// downloaded page: the counts it gives, and whether reading it failed (and was logged). The
// parser nests elements at most 256 deep and stops reading at a deeper one: the page is read
// up to there, so a table beyond it is not found and a row cut there has one cell.
TEST(COP, CraftedPages)
{
    // Gives the parser the form it needs ahead of the table.
    const QString form = QStringLiteral("<form><input name=term></form>");
    const QString table = QStringLiteral("<table><tr><td>7</td><td>a b</td></tr></table>");
    // Closes the deep count cell, then adds its phrase cell and a second row. When the nesting
    // limit cuts the read inside the cell, the first row has one cell and the second is never
    // reached, so the result is empty without a failure.
    const QString deepCell = QStringLiteral("</td><td>red shoes</td></tr><tr><td>5</td>"
                                            "<td>boots</td></tr>");
    QString rows;
    Pairs manyRows;
    // Row i has count i and phrase "kw i". The expected phrase is "i kw" because words come out
    // sorted by character code and digits come before letters.
    for (int i = 1; i <= 10000; ++i) {
        rows += QStringLiteral("<tr><td>%1</td><td>kw %1</td></tr>").arg(i);
        manyRows.emplace_back(QStringLiteral("%1 kw").arg(i), i); // words in order
    }
    // Attributes " a0=x a1=x ..." up to the size given.
    auto attributes = [](qsizetype size) {
        QByteArray list;
        // The size is checked before each append, so the list ends at most one entry past size.
        for (int i = 0; list.size() < size; ++i)
            list.append(" a").append(QByteArray::number(i)).append("=x");
        return QString::fromLatin1(list);
    };
    const struct {
        const char* what;
        QString html;
        Pairs counts;
        bool fails;
    } cases[] = {
        {"a count cell nested 150,000 deep in spans",
         page(QStringLiteral("<tr><td>") +
              nested(QStringLiteral("<span>"), QStringLiteral("1234"), QStringLiteral("</span>"),
                     150000) +
              deepCell),
         {},
         false},
        {"a count cell nested 200 deep in spans",
         page(QStringLiteral("<tr><td>") +
              nested(QStringLiteral("<span>"), QStringLiteral("1234"), QStringLiteral("</span>"),
                     200) +
              deepCell),
         {{"red shoes", 1234}, {"boots", 5}},
         false},
        {"a count cell nested 150,000 deep in blocks",
         page(QStringLiteral("<tr><td>") +
              nested(QStringLiteral("<div><b>"), QStringLiteral("12"), QStringLiteral("</b></div>"),
                     150000) +
              deepCell),
         {},
         false},
        {"a count cell holding tables nested 50,000 deep",
         page(QStringLiteral("<tr><td>") +
              nested(QStringLiteral("<table><tr><td>"), QStringLiteral("9"),
                     QStringLiteral("</td></tr></table>"), 50000) +
              deepCell),
         {},
         false},
        {"300,000 nested divs before the table",
         form +
             nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"),
                    300000) +
             table,
         {},
         true},
        {"300,000 divs left open before the table",
         form + QStringLiteral("<div>").repeated(300000) + table,
         {},
         true},
        {"the table 250 divs deep",
         form + QStringLiteral("<div>").repeated(250) + table,
         {{"a b", 7}},
         false},
        // Pages on which gumbo, used before, failed one of its own assertions.
        {"a select in MathML in a table, without a form",
         QStringLiteral("<table><math><select><mi><select><td>"),
         {},
         true},
        {"a select in MathML in a table, with rows",
         QStringLiteral("<form></form><table><math><select><mi><select><td>4</td><td>a b</td>"
                        "</table>"),
         {},
         false},
        {"a CDATA section in SVG before the rows",
         QStringLiteral("<form></form><table><svg><foreignObject><![CDATA[x]]>y</foreignObject>"
                        "</svg><tr><td>4</td><td>a b</td></tr></table>"),
         {{"a b", 4}},
         false},
        {"10,000 rows", page(rows), manyRows, false},
        // Each attribute of a tag is checked against those before it: a tag of more than 174
        // ends the page a few kilobytes on, so no tag takes long.
        {"a tag of 170 attributes before the table",
         form + QStringLiteral("<div") + attributes(170 * 6) + QStringLiteral(">x</div>") + table,
         {{"a b", 7}},
         false},
        {"a tag of 5,000 attributes before the table",
         form + QStringLiteral("<div") + attributes(5000 * 7) + QStringLiteral(">x</div>") + table,
         {},
         true},
        {"a tag of attributes filling 16 MiB",
         form + QStringLiteral("<div") + attributes(16 * 1024 * 1024) + QStringLiteral(">") + table,
         {},
         true},
        {"NUL characters in the markup and the text",
         QStringLiteral("<form></form><ta") + QChar(0) + QStringLiteral("ble><tr><td>4</td><td>a") +
             QChar(0) + QStringLiteral(" b</td></tr></table>"),
         {{"a b", 4}},
         false},
        // The page reaches the parser decoded; what it declares changes nothing.
        {"a page declaring another character set",
         QStringLiteral("<meta charset=\"iso-8859-1\">") +
             page(QString::fromUtf8("<tr><td>3</td><td>caf\xc3\xa9</td></tr>")),
         {{QString::fromUtf8("caf\xc3\xa9"), 3}},
         false},
        {"character references",
         page(QStringLiteral("<tr><td>&#51;</td><td>caf&eacute; cr&#xE8;me &lt;b&gt;</td></tr>")),
         {{QString::fromUtf8("<b> caf\xc3\xa9 cr\xc3\xa8me"), 3}},
         false},
    };
    // One parser and one log serve every case, so each case's failure is judged by the log growing
    // since the previous case, not by the log's total size.
    const LoggedParser logged;
    ASSERT_TRUE(logged.dir.isValid());
    const COP& parser = logged.parser;
    qint64 logSize = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(pairs(parser.Parse(c.html).Attributes()), c.counts) << c.what;
        // Parse does not throw here. A failure shows only as new text in the log, so the size is
        // compared with the size after the case before.
        const qint64 size = QFileInfo(logged.log->LogFile()).size();
        EXPECT_EQ(size > logSize, c.fails) << c.what;
        logSize = size;
    }
}

// Search-count jobs parse their pages on worker threads of their own, at the same time.
TEST(COP, PagesParsedOnSeveralThreadsAtOnce)
{
    const QString html = fixture(QStringLiteral("suggestions.html"));
    ASSERT_FALSE(html.isEmpty());
    // A cell opened 300 bold tags deep and never closed, past the nesting limit. Each parse of it
    // yields no counts, so the total for a round stays at the fixture's 7.
    const QString deep = page(QStringLiteral("<tr><td>") + QStringLiteral("<b>").repeated(300));
    // One counter per thread. Each thread writes only its own element, so the counters need no
    // lock.
    std::vector<int> read(4, 0);
    {
        // Declared in an inner block so that every jthread joins when the block ends, before the
        // counters are compared.
        std::vector<std::jthread> threads;
        for (int& count : read) {
            threads.emplace_back([&html, &deep, &count] {
                for (int i = 0; i < 25; ++i) {
                    // Each parse builds its own COP without Init, so the threads share no parser
                    // object.
                    count += COP().Parse(html).Attributes().Count();
                    count += COP().Parse(deep).Attributes().Count();
                }
            });
        }
    }
    // Each of the 4 threads runs 25 rounds of 7 counts from the fixture and 0 from the deep page:
    // 25 * 7 = 175.
    EXPECT_EQ(read, std::vector<int>(4, 25 * 7));
}

TEST(COP, FixturePagesWithoutCounts)
{
    const struct {
        const char* file;
        bool fails;
    } cases[] = {
        {"no_suggestions.html", false},
        {"no_form.html", true},            // the form is removed before the table is looked for
        {"table_only_in_form.html", true}, // the form's table is never taken
    };
    for (const auto& c : cases) {
        const QString html = fixture(QLatin1String(c.file));
        ASSERT_FALSE(html.isEmpty()) << c.file;
        // Every fixture yields no pairs; only the failure flag differs.
        EXPECT_EQ(read(html), std::make_pair(Pairs{}, c.fails)) << c.file;
    }
}

TEST(COP, LeadingNumber)
{
    // The cases trace the rule. A number is an optional sign, then digits, then an optional
    // fraction rounded half to even ("12.5" gives 12, "13.5" gives 14, "0.49" gives 0). Any other
    // character ends it ("1,234" gives 1, "1.2.3" gives 1), and text without leading digits gives
    // 0.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"42", 42},  {"1,234", 1},  {"12.5", 12}, {"13.5", 14},
        {"-7", -7},  {"+3", 3},     {"", 0},      {"abc", 0},
        {"-", 0},    {".", 0},      {"5.", 5},    {"2147483647", 2147483647},
        {"0.49", 0}, {"7 days", 7}, {"1.2.3", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COP::LeadingNumber(QLatin1String(c.text)), c.number) << c.text;
    // One past the largest 32-bit int throws ZError. That is why ReadCounts fails on 99999999999
    // in the Rows cases.
    EXPECT_THROW(COP::LeadingNumber(QStringLiteral("2147483648")), ZError);
}

TEST(COP, ParseLogsAPageItCannotReadAndKeepsWhatItRead)
{
    const LoggedParser logged;
    ASSERT_TRUE(logged.dir.isValid());
    const COP& parser = logged.parser;

    // The second row's count overflows, so Parse stops there but keeps the first row, with its
    // phrase sorted to "a b".
    const zentrel::CDataNode counts = parser.Parse(page(
        QStringLiteral("<tr><td>1</td><td>b a</td></tr><tr><td>99999999999</td><td>c</td></tr>")));
    EXPECT_EQ(pairs(counts.Attributes()), (Pairs{{"a b", 1}}));
    // The counts live only in attributes; no child nodes are made.
    EXPECT_EQ(counts.Children().Count(), 0);
    // no_form.html gives the second logged failure, and suggestions.html reads fully without
    // logging.
    EXPECT_EQ(parser.Parse(fixture(QStringLiteral("no_form.html"))).Attributes().Count(), 0);
    EXPECT_EQ(parser.Parse(fixture(QStringLiteral("suggestions.html"))).Attributes().Count(), 7);

    QFile file(logged.log->LogFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The two failing parses leave exactly two entries naming COP.Parse; the successful parse adds
    // none.
    EXPECT_EQ(text.count(QStringLiteral("COP.Parse")), 2) << text.toStdString();
}
