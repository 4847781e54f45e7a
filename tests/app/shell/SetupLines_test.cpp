/*
 * Checks that SetupLines, which takes a whole text in memory, and SetupRuns, which reads a file in
 * pieces, sorts each piece into a run and merges the runs, hand out the same rows in the same
 * order as a plain reference built here. expectedRows parses each tab-separated line through
 * QString, lowercases and normalizes the keyword, and stable-sorts the lines on a key. rowsOf
 * collects whatever forEachInKeyOrder hands out, and mixedText builds repeatable input. Both
 * classes must also report as many skipped lines as the reference, and SetupRuns must leave no
 * .run file in the folder.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/shell/SetupLines.h"
#include "app/shell/SetupRuns.h"
#include "engine/database/MParser.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::pair<QByteArray, int>>;

// True when every byte is below 0x80; an empty array counts as ASCII, since all_of holds on an
// empty range.
bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The lines read one by one through QString, then sorted by the cache's key, equal keys in
// file order.
Rows expectedRows(const QByteArray& text, int& skipped)
{
    // sortKey decides the order and keyword is what is handed out; the two differ only for keys
    // beyond ASCII.
    struct Line {
        QByteArray sortKey;
        QByteArray keyword;
        int count;
    };
    std::vector<Line> lines;
    skipped = 0;
    // A trailing newline leaves an empty last piece after split, which is dropped so it is not
    // counted as skipped; an empty line in the middle still is. E.g. "a\nb\n" splits into three
    // pieces and keeps two.
    QList<QByteArray> raw = text.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (const QByteArray& line : raw) {
        // Carriage returns are removed anywhere in the line, not only at its end, before the split
        // on tabs; fields past the second, such as "more" from mixedText, are ignored.
        const QStringList fields = QString::fromUtf8(line).remove(QLatin1Char('\r')).split('\t');
        bool ok = fields.size() >= 2;
        // toLongLong clears ok on a count such as "12x" or an empty field; the 64-bit result lets
        // a count outside int be caught below instead of wrapping.
        const qint64 count = ok ? fields[0].trimmed().toLongLong(&ok) : 0;
        const QString kw =
            ok ? zentrel::MParser::NormalizeKW(zentrel::MParser::LowerCase(fields[1].trimmed()))
               : QString();
        // A line is skipped for a missing tab, a bad count, a keyword that comes out empty or a
        // count outside int; e.g. "5\t   " trims to an empty keyword.
        if (!ok || kw.isEmpty() || count < INT32_MIN || count > INT32_MAX) {
            ++skipped;
            continue;
        }
        const QByteArray utf8 = kw.toUtf8();
        // ASCII keys sort on their own bytes, other keys on the UTF-8 of their case-folded form,
        // while the row keeps the normalized spelling.
        lines.push_back(
            {isAscii(utf8) ? utf8 : kw.toCaseFolded().toUtf8(), utf8, static_cast<int>(count)});
    }
    // stable_sort keeps lines with equal keys in file order, the order both classes must
    // reproduce.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.sortKey < b.sortKey; });
    Rows rows;
    for (const Line& line : lines)
        rows.emplace_back(line.keyword, line.count);
    return rows;
}

// Serves any type whose forEachInKeyOrder passes (QByteArrayView, int), so both SetupLines and
// SetupRuns; the view owns nothing, so its bytes are copied out.
template <class Lines> Rows rowsOf(const Lines& lines)
{
    Rows rows;
    lines.forEachInKeyOrder([&](QByteArrayView keyword, int count) {
        rows.emplace_back(keyword.toByteArray(), count);
    });
    return rows;
}

// Lines of many shapes: repeated keys in other capitals and word orders far apart, keys
// beyond ASCII, keys that share long beginnings, and lines that cannot be used.
QByteArray mixedText(int lines)
{
    // Capitals, accents, a dotted capital I, words that share beginnings and punctuation, so case
    // folding, normalization and prefix order all come into play.
    const QStringList words = {
        "blue",    "widget", "Été", "zug", "ÄRGER", "a", "blue-green", "x~y", "widgetwidgetwidget",
        "İstanbul"};
    QByteArray text;
    unsigned state = 7;
    // A fixed seed gives the same lines on every call, so a failing case repeats; next(n) yields a
    // value from 0 to n-1.
    const auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int i = 0; i < lines; ++i) {
        QString kw;
        const unsigned length = 1 + next(3);
        for (unsigned w = 0; w < length; ++w)
            kw += words[static_cast<int>(next(10))] + (next(4) == 0 ? "  " : " ");
        if (next(3) == 0)
            kw = kw.toUpper();
        // About three lines in twenty are unusable: no tab, a count that is not a number, or a
        // blank keyword; continue keeps a usable line from being added for them.
        switch (next(20)) {
        case 0:
            text += "no tab here\r\n";
            continue;
        case 1:
            text += "12x\t" + kw.toUtf8() + "\n";
            continue;
        case 2:
            text += QByteArray::number(i) + "\t   \n";
            continue;
        default:
            break;
        }
        // Usable lines end either in CRLF or in an extra tab field, so both the carriage-return
        // removal and the ignored third field are met; the count is the line's index.
        text += QByteArray::number(i) + "\t" + kw.toUtf8() + (next(2) ? "\r\n" : "\tmore\n");
    }
    return text;
}

} // namespace

// Each case goes through the reference and SetupLines; the comparison prints both sides of the
// first differing row and stops there.
TEST(SetupLines, RowsComeInTheCacheKeyOrderWithEqualKeysInFileOrder)
{
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"one line without an end", "5\tBlue Widget"},
        {"only unusable lines", "x\ty\n\n\t\n"},
        {"a few lines", mixedText(20)},
        {"many lines", mixedText(20000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int skipped = 0;
        const Rows expected = expectedRows(c.text, skipped);
        const SetupLines lines(c.text);
        EXPECT_EQ(lines.skipped(), skipped);
        const Rows rows = rowsOf(lines);
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i], expected[i])
                << "row " << i << ": " << rows[i].first.toStdString() << " (" << rows[i].second
                << ") instead of " << expected[i].first.toStdString() << " (" << expected[i].second
                << ")";
        }
    }
}

// The callback throws on the hundredth row; the exception must pass out of forEachInKeyOrder and
// no row may be handed out after it, so handed stays at 100.
TEST(SetupLines, AStoreThatRaisesStopsTheHandOut)
{
    const SetupLines lines(mixedText(5000));
    int handed = 0;
    EXPECT_THROW(lines.forEachInKeyOrder([&](QByteArrayView, int) {
        if (++handed == 100)
            throw std::runtime_error("full");
    }),
                 std::runtime_error);
    EXPECT_EQ(handed, 100);
}

// A file read a piece at a time, each piece sorted into a run of its own and the runs merged,
// hands out what the whole file sorted at once would, equal keys of different runs in file
// order too; nothing of the runs stays behind.
TEST(SetupRuns, RunsMergedComeInTheOrderOfTheWholeFile)
{
    testsupport::TempHome home;
    const QString file = home.file("SetupKWs.txt");
    const struct {
        const char* name;
        QByteArray text;
        qsizetype pieceBytes;
        // The exact run count expected, or -1 when any count above one will do.
        int runs;
    } cases[] = {
        {"one piece", mixedText(2000), SetupRuns::kPieceBytes, 0},
        {"pieces of 4 KiB", mixedText(2000), 4096, -1},
        {"pieces smaller than a line", mixedText(50), 8, -1},
        {"no line end at the end", "5\tBlue Widget\n7\tblue  widget\n3\tBLUE WIDGET", 12, -1},
        {"empty", QByteArray(), 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.text);
        }
        int skipped = 0;
        const Rows expected = expectedRows(c.text, skipped);
        {
            // The SetupRuns is destroyed at the end of this block, before the folder is checked,
            // so any .run files it made must be gone by then.
            const SetupRuns runs(file, c.pieceBytes);
            // One piece of kPieceBytes, or an empty text, must give zero runs; 4 KiB or 8-byte
            // pieces must split the text into several.
            if (c.runs >= 0)
                EXPECT_EQ(runs.runCount(), c.runs);
            else
                EXPECT_GT(runs.runCount(), 1);
            EXPECT_EQ(runs.skipped(), skipped);
            const Rows rows = rowsOf(runs);
            ASSERT_EQ(rows.size(), expected.size());
            for (size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i], expected[i]) << "row " << i;
        }
        EXPECT_EQ(QDir(home.path()).entryList({"*.run"}, QDir::Files), QStringList());
    }
}
