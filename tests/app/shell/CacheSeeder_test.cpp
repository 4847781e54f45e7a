/*
 * Tests for CacheSeeder::SeedCache, which loads a setup file of "count TAB keyword" lines into the
 * Cache table of a copy of the Cache.tdb template. Each test copies the template into a temporary
 * home and writes the setup file at CacheSeeder::setupFile(). It then seeds and reads the rows
 * back in KW order, checking them against the stored and skipped counts in Result. The cases cover
 * how keywords are normalised, which lines are skipped, that the first of equal keys wins, and
 * failures that leave the cache as it was, including a setup file cut while SetupRuns reads it.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include "app/shell/CacheSeeder.h"
#include "app/shell/ProgramSettings.h"
#include "app/shell/SetupRuns.h"
#include "engine/database/MParser.h"
#include "engine/database/StoredKeys.h"
#include "engine/platform/Folders.h"
#include "engine/platform/SqlConnection.h"
#include "engine/platform/SqlDate.h"
#include "engine/platform/ZError.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives each test its own cache, named seed.vxc in the temporary home and starting with the
// template's rows.
QString freshCache(const testsupport::TempHome& home)
{
    const QString path = home.file("seed.vxc");
    QFile::copy(QDir(zentrel::Folders::binaryFolder()).filePath("Cache.tdb"), path);
    // Owner read and write are set on the copy so SeedCache can write it even when the template's
    // permissions say otherwise.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// WriteOnly truncates, so each call replaces the whole setup file. A failed ASSERT here returns
// only from this helper.
void writeSetup(const QByteArray& text)
{
    QFile file(CacheSeeder::setupFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// One Cache row. dte is compared with SqlDate::now(), so both use the same units.
struct Row {
    QString kw;
    int count;
    double dte;
};

QList<Row> rows(const QString& cache)
{
    QList<Row> result;
    auto connection = zentrel::SqlConnection::open(cache);
    // Ordering by KW lets the tests index rows by their sorted key.
    auto select = connection->prepare("SELECT KW, Count, dte FROM Cache ORDER BY KW");
    while (select.next())
        result.append({select.text(0), select.int32(1), select.real(2)});
    return result;
}

} // namespace

TEST(CacheSeeder, StoresTheExampleLine)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    // The trailing CRLF must not become part of the keyword.
    writeSetup("1200\tblue widgets\r\n");
    const double before = zentrel::SqlDate::now();
    const CacheSeeder::Result result = CacheSeeder::SeedCache(cache, CacheSeeder::setupFile());
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(result.stored, 1);
    const QList<Row> stored = rows(cache);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().kw, QStringLiteral("blue widgets"));
    EXPECT_EQ(stored.first().count, 1200);
    // The 1e-6 margins allow for rounding when dte is stored as a real.
    EXPECT_GE(stored.first().dte, before - 1e-6);
    EXPECT_LE(stored.first().dte, zentrel::SqlDate::now() + 1e-6);
}

TEST(CacheSeeder, LinesAreCleanedAndBadOnesSkipped)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    // The trace gives 3 stored and 5 skipped. "x" and "12.5" are not whole counts, "30" has no
    // tab, "40" has an empty keyword, and "50" repeats the first key. "red-gadgets" is split at
    // the hyphen into sorted words, and the text after a second tab is dropped. The last line is
    // kept without a newline.
    writeSetup("10\t  Widgets Blue \r\n"
               "x\tnot a count\n"
               "12.5\tfractional\n"
               "30\n"
               "40\t\n"
               "50\tblue widgets\n" // the same key again: skipped
               "60\tred-gadgets\textra field\n"
               "70\tlast line");
    const CacheSeeder::Result result = CacheSeeder::SeedCache(cache, CacheSeeder::setupFile());
    EXPECT_EQ(result.stored, 3);
    EXPECT_EQ(result.skipped, 5);
    const QList<Row> stored = rows(cache);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0).kw, QStringLiteral("blue widgets"));
    EXPECT_EQ(stored.at(0).count, 10);
    EXPECT_EQ(stored.at(1).kw, QStringLiteral("gadgets red"));
    EXPECT_EQ(stored.at(1).count, 60);
    EXPECT_EQ(stored.at(2).kw, QStringLiteral("last line"));
}

TEST(CacheSeeder, KeywordsAreStoredAsAReaderSeesThem)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    // Zero-width characters, control bytes, bidi marks and the BOM are dropped, and a lone CR
    // splits "pink" from "bags". The lines with only invisible characters and the zero-width twin
    // of "blue widgets" give the 3 skipped lines.
    writeSetup("10\tblue\u200B widgets\n"
               "20\tred\x01 Gadgets\x7f\n"
               "30\t\u202Egreen tools\u202C\n"
               "40\tpink\rbags\n"
               "50\t\xef\xbb\xbfgrey\u2066 boxes\u2069\r\n"
               "60\tblue widgets\u200D\n" // an invisible twin of the first line: skipped
               "70\t\u200B\u200B\n"
               "80\t\x1b\n");
    const CacheSeeder::Result result = CacheSeeder::SeedCache(cache, CacheSeeder::setupFile());
    EXPECT_EQ(result.stored, 5);
    EXPECT_EQ(result.skipped, 3);
    QStringList stored;
    for (const Row& row : rows(cache))
        stored << row.kw;
    EXPECT_EQ(stored, (QStringList{"bags pink", "blue widgets", "boxes grey", "gadgets red",
                                   "green tools"}));
}

TEST(CacheSeeder, MissingSetupFileRaises)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    // No setup file is written in this home, so SeedCache throws and the template stays empty.
    EXPECT_ANY_THROW(CacheSeeder::SeedCache(cache, CacheSeeder::setupFile()));
    EXPECT_TRUE(rows(cache).isEmpty());
}

TEST(CacheSeeder, EveryLineIsReadAsTheEngineNormalisesIt)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    const QStringList keywords = {
        "  Blue-Widget  ", "cheap~blue  shoes", "z a  m", " Tab\tx", "Café Noir", "ÉCLAIR au",
        "İSTANBUL x", "x-ray- -", "Zebra", "b A",
        // Stored in the form of keys: the fold of "µ" sorts after "ñ", final sigma is "σ".
        "µz Ña", "ΛΌΓΟΣ σου"};
    // Counts are trimmed and may carry a sign or leading zeros, up to the full int32 range.
    // 2147483648 overflows and is skipped, along with the repeated "éclair AU" and the blank
    // keyword.
    const QStringList counts = {"1",          " 12 ",        "+5", "-3", "007", "6",
                                "2147483647", "-2147483648", "0",  "42", "3",   "4"};
    QByteArray text;
    for (int i = 0; i < keywords.size(); ++i)
        text += counts[i].toUtf8() + "\t" + keywords[i].toUtf8() + "\r\n";
    text += "2147483648\ttoo big\n"
            "1\téclair AU\n" // the same key as an earlier line, in other capitals: skipped
            "9\t   \n";
    writeSetup(text);
    const CacheSeeder::Result result = CacheSeeder::SeedCache(cache, CacheSeeder::setupFile());
    EXPECT_EQ(result.stored, keywords.size());
    EXPECT_EQ(result.skipped, 3);
    QMap<QString, int> expected;
    for (int i = 0; i < keywords.size(); ++i) {
        const QString field = i == 3 ? QStringLiteral("Tab") : keywords[i]; // a tab ends the field
        // The expected keys come from the engine's own LowerCase, NormalizeKW and
        // StoredKeys::identity, so the seeder must match the engine exactly.
        expected.insert(zentrel::StoredKeys::identity(zentrel::MParser::NormalizeKW(
                            zentrel::MParser::LowerCase(field.trimmed()))),
                        counts[i].trimmed().toInt());
    }
    QMap<QString, int> stored;
    for (const Row& row : rows(cache))
        stored.insert(row.kw, row.count);
    EXPECT_EQ(stored, expected);
    // These expected keys are written out directly as a check on the folding and sorting that the
    // computed map above relies on.
    EXPECT_EQ(stored.value("ña μz"), 3);
    EXPECT_EQ(stored.value("λόγοσ σου"), 4);
}

TEST(CacheSeeder, TheFirstOfEqualKeysAnywhereInTheFileIsStored)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    // Equal keys in every part of a long file, in other capitals and word orders.
    constexpr int kKeys = 97;
    constexpr int kLines = 3000;
    QByteArray text;
    for (int i = 0; i < kLines; ++i) {
        const int key = i % kKeys;
        // Key k first appears on line k, which is neither uppercased (k is even) nor rotated.
        // Later lines use other capitals, and every fifth line moves the first word to the end.
        QString kw = key % 3 == 0 ? QStringLiteral("été %1 Zug").arg(key)
                                  : QStringLiteral("word %1 blue").arg(key);
        if (i % 2 == 1)
            kw = kw.toUpper();
        if (i % 5 == 4)
            kw = kw.section(' ', 1) + ' ' + kw.section(' ', 0, 0);
        text += QByteArray::number(i) + '\t' + kw.toUtf8() + "\r\n";
    }
    writeSetup(text);
    const CacheSeeder::Result result = CacheSeeder::SeedCache(cache, CacheSeeder::setupFile());
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(result.stored, kKeys);
    EXPECT_EQ(result.skipped, kLines - kKeys);
    const QList<Row> stored = rows(cache);
    ASSERT_EQ(stored.size(), kKeys);
    for (const Row& row : stored) {
        // The count holds the line number, so a count below 97 shows that the first line of its
        // key was stored and no later one.
        const int key = row.count;
        ASSERT_LT(key, kKeys) << row.kw.toStdString();
        const QString first = key % 3 == 0 ? QStringLiteral("été %1 Zug").arg(key)
                                           : QStringLiteral("word %1 blue").arg(key);
        EXPECT_EQ(row.kw, zentrel::MParser::NormalizeKW(zentrel::MParser::LowerCase(first)));
    }
}

TEST(CacheSeeder, ALoadThatSQLiteRollsBackLeavesTheCacheAsItWas)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    {
        auto connection = zentrel::SqlConnection::open(cache);
        // The trigger's RAISE(ROLLBACK) aborts the whole load when "boom" is inserted. "aaa" must
        // then be gone and only the "kept" row must stay.
        connection->exec("INSERT INTO Cache (KW, Count, dte) VALUES ('kept', 1, 0);"
                         "CREATE TRIGGER Refuse BEFORE INSERT ON Cache WHEN new.KW = 'boom' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END");
    }
    writeSetup("1\taaa\n2\tboom\n3\tzzz\n");
    EXPECT_ANY_THROW(CacheSeeder::SeedCache(cache, CacheSeeder::setupFile()));
    const QList<Row> stored = rows(cache);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().kw, QStringLiteral("kept"));
    // A failed load must not remove the setup file.
    EXPECT_TRUE(QFile::exists(CacheSeeder::setupFile()));
}

TEST(CacheSeeder, AnEmptySetupFileStoresNothing)
{
    testsupport::TempHome home;
    const QString cache = freshCache(home);
    writeSetup(QByteArray());
    // An empty file still commits, with both counts zero.
    const CacheSeeder::Result result = CacheSeeder::SeedCache(cache, CacheSeeder::setupFile());
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_TRUE(rows(cache).isEmpty());
}

// Another program cuts the file between the size taken and the bytes read: a failed read that
// leaves the file and the cache alone, not a crash.
TEST(CacheSeeder, ASetupFileCutWhileItIsReadIsAFailedRead)
{
    testsupport::TempHome home;
    QByteArray text;
    // Builds at least 1 MiB of numbered lines, so a 100-byte cut lands well inside the data.
    while (text.size() < 1 << 20)
        text += QByteArray::number(text.size()) + "\tcut keyword " +
                QByteArray::number(text.size()) + "\r\n";
    writeSetup(text);
    // Passed to SetupRuns as the callback that runs between taking the file's size and reading its
    // bytes.
    const auto cut = [] { QFile::resize(CacheSeeder::setupFile(), 100); };
    // Both the default piece size and 4096-byte pieces must detect the cut.
    for (const qsizetype piece : {SetupRuns::kPieceBytes, qsizetype(4096)}) {
        writeSetup(text);
        EXPECT_THROW(SetupRuns(CacheSeeder::setupFile(), piece, cut), zentrel::ZError);
    }
    // Without a callback the file, now cut to 100 bytes, is read as it stands.
    const SetupRuns whole(CacheSeeder::setupFile(), 4096);
    int rows = 0;
    whole.forEachInKeyOrder([&](QByteArrayView, int) { ++rows; });
    // A 100-byte file holds its whole lines plus one partial last line, so it gives one more row
    // than the number of newlines in it.
    EXPECT_EQ(rows, text.left(100).count('\n') + 1) << "a file that stays as it is is read whole";
}
