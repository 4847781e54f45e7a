/*
 * Checks the two due-keyword stamps that dueReads() hands out. A test takes a stamp, runs one
 * write, takes the stamp again and asks sameWrites whether anything that matters changed. A
 * parameterised suite runs one write per case on a fixture of two keywords and two cache rows. It
 * expects each stamp to move only for writes that can add a due keyword or reorder them. Two more
 * tests check that a write through another connection, and a fresh open of the project, also move
 * the stamps.
 */
#include <gtest/gtest.h>

#include "engine/database/DBaser.h"
#include "engine/platform/SqlDate.h"
#include "tests/engine/database/DBaserFixture.h"

using namespace zentrel;
using namespace dbasertest;

namespace {

// Which writes on the connection change the stamps of the research timers' due keywords: those
// that may add a due keyword or move one in the order. Those that can only take keywords off
// (a delete, a count stored or copied, a lookup dated on) leave them.
struct WriteCase {
    // Used as the test's name suffix by the instantiation's name generator, so each must be a
    // distinct, valid gtest name.
    const char* name;
    const char* sql;
    // True when NotOverturedStamp is expected to stop matching after the write.
    bool counts;
    // True when ForLookupStamp is expected to stop matching after the write.
    bool lookups;
};

class DueStamps : public DBaserFixture, public ::testing::WithParamInterface<WriteCase> {
protected:
    void SetUp() override
    {
        openBoth();
        addKeywords({"blue widget", "red widget"});
        // Afterwards 'blue widget' has no relevancy, no count and no lookup date. 'red widget' is
        // ranked 3, has 10 searches and a lookup date 40 before now. Every case below is judged
        // against these two rows.
        db->ProjectDB()->execute("UPDATE Keyword SET Relevancy = 3, Searches = 10, LookupDate = "
                                 "?1 WHERE KW = 'red widget'",
                                 {SqlDate::now() - 40});
        // 'red widget' gets a cache count and 'green' a cache row without one. 'green' is no
        // keyword unless a case adds it, so writes to its row touch a key with no keyword.
        db->CacheDB()->execute("INSERT INTO Cache (KW, Count, dte) VALUES ('red widget', 10, 1), "
                               "('green', NULL, 1)");
    }
};

TEST_P(DueStamps, ChangeWithTheWritesThatMatter)
{
    // Both stamps are taken before the write, so each can be compared with itself afterwards.
    const DueStamp counts = db->dueReads().NotOverturedStamp();
    const DueStamp lookups = db->dueReads().ForLookupStamp();
    // Every case runs through the project connection, Cache statements included, so the cache
    // table must be reachable from that connection too.
    db->ProjectDB()->execute(QString::fromLatin1(GetParam().sql));
    // sameWrites returns false when the stamp moved; negating it lines the result up with the
    // expected flag.
    EXPECT_EQ(!db->dueReads().NotOverturedStamp().sameWrites(counts), GetParam().counts);
    EXPECT_EQ(!db->dueReads().ForLookupStamp().sameWrites(lookups), GetParam().lookups);
}

// Worked cases: 'RankedDown' lowers red widget from 3 to 1, which can only take it off, so neither
// stamp moves. 'Respelled' changes only the text of unranked, uncounted blue widget and moves the
// counts stamp alone. 'RespelledRanked' does the reverse for ranked, counted red widget.
// 'LookedUpNow' dates the lookup far ahead and moves nothing, while dating it back or clearing it
// moves the lookup stamp.
INSTANTIATE_TEST_SUITE_P(
    Writes, DueStamps,
    ::testing::Values(
        WriteCase{"Nothing", "SELECT 1", false, false},
        WriteCase{"Added", "INSERT INTO Keyword (KW, Normalized) VALUES ('green', 'green')", true,
                  false},
        WriteCase{"AddedRanked",
                  "INSERT INTO Keyword (KW, Normalized, Relevancy) VALUES ('green', 'green', 3)",
                  true, true},
        WriteCase{"AddedBanned",
                  "INSERT INTO Keyword (KW, Normalized, Relevancy) VALUES ('green', 'green', 0)",
                  false, false},
        WriteCase{"AddedCounted",
                  "INSERT INTO Keyword (KW, Normalized, Relevancy, Searches) VALUES ('green', "
                  "'green', 4, 5)",
                  false, true},
        WriteCase{"Deleted", "DELETE FROM Keyword", false, false},
        WriteCase{"Ranked", "UPDATE Keyword SET Relevancy = 4 WHERE KW = 'blue widget'", true,
                  true},
        WriteCase{"RankedDown", "UPDATE Keyword SET Relevancy = 1 WHERE KW = 'red widget'", false,
                  false},
        WriteCase{"Banned", "UPDATE Keyword SET Relevancy = 0 WHERE KW = 'blue widget'", false,
                  false},
        WriteCase{"RankedTheSame", "UPDATE Keyword SET Relevancy = 3 WHERE KW = 'red widget'",
                  false, false},
        WriteCase{"Respelled", "UPDATE Keyword SET KW = 'blue  widget' WHERE KW = 'blue widget'",
                  true, false},
        WriteCase{"RespelledRanked",
                  "UPDATE Keyword SET KW = 'red  widget' WHERE KW = 'red widget'", false, true},
        WriteCase{"Rekeyed", "UPDATE Keyword SET pkKeyword = pkKeyword + 100", true, true},
        WriteCase{"NewIdentity",
                  "UPDATE Keyword SET Normalized = 'blue widgets' WHERE KW = 'blue widget'", true,
                  false},
        WriteCase{"CountCopied",
                  "UPDATE Keyword SET Searches = 5, CacheDate = 1 WHERE KW = 'blue "
                  "widget'",
                  false, false},
        WriteCase{"CountCleared", "UPDATE Keyword SET Searches = NULL WHERE KW = 'red widget'",
                  true, false},
        WriteCase{"LookedUpNow", "UPDATE Keyword SET LookupDate = 2e9 WHERE KW = 'red widget'",
                  false, false},
        WriteCase{"LookupDatedBack", "UPDATE Keyword SET LookupDate = 1 WHERE KW = 'red widget'",
                  false, true},
        WriteCase{"LookupDateCleared",
                  "UPDATE Keyword SET LookupDate = NULL WHERE KW = 'red widget'", false, true},
        WriteCase{"CacheCountStored",
                  "INSERT INTO Cache (KW, Count, dte) VALUES ('yellow', 3, 1) ON CONFLICT (KW) "
                  "DO UPDATE SET Count = excluded.Count",
                  false, false},
        WriteCase{"CacheCountGiven", "UPDATE Cache SET Count = 4 WHERE KW = 'green'", false, false},
        WriteCase{"CacheCountChanged", "UPDATE Cache SET Count = 11 WHERE KW = 'red widget'", false,
                  false},
        WriteCase{"CacheCountCleared", "UPDATE Cache SET Count = NULL WHERE KW = 'red widget'",
                  true, false},
        WriteCase{"CacheCountRenamed",
                  "UPDATE Cache SET KW = 'red widgets' WHERE KW = 'red widget'", true, false},
        WriteCase{"CacheCountDeleted", "DELETE FROM Cache WHERE KW = 'red widget'", true, false},
        WriteCase{"CacheEmptied", "DELETE FROM Cache", true, false},
        WriteCase{"CacheNoCountDeleted", "DELETE FROM Cache WHERE KW = 'green'", false, false},
        WriteCase{"CacheCountReplacedByNone",
                  "INSERT OR REPLACE INTO Cache (KW, Count, dte) VALUES ('red widget', NULL, 2)",
                  true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program's write reaches the stamps through the files.
TEST_F(DBaserFixture, DueStampsChangeWithAnotherConnectionsWrite)
{
    // One keyword is enough, since the foreign write below touches every row.
    openBoth();
    addKeywords({"blue widget"});
    const DueStamp counts = db->dueReads().NotOverturedStamp();
    const DueStamp lookups = db->dueReads().ForLookupStamp();
    {
        // The other connection closes at the end of this block, so its write is in the file before
        // the stamps are read again.
        auto other = SqlConnection::open(projectFile);
        other->exec("UPDATE Keyword SET LookupDate = 1");
    }
    // Both stamps move, the counts one included. Yet the same lookup-date write made on this
    // connection ('LookupDatedBack') leaves the counts stamp as it is, so another connection's
    // write is not told apart by what it changed.
    EXPECT_FALSE(db->dueReads().NotOverturedStamp().sameWrites(counts));
    EXPECT_FALSE(db->dueReads().ForLookupStamp().sameWrites(lookups));
}

// The stamps of one open never match those of another.
TEST_F(DBaserFixture, DueStampsChangeWithAnOpen)
{
    openBoth();
    const DueStamp counts = db->dueReads().NotOverturedStamp();
    // Reopening the same file, with no write in between, is enough to make the stamp differ.
    db->OpenProjectDB(projectFile);
    EXPECT_FALSE(db->dueReads().NotOverturedStamp().sameWrites(counts));
}

} // namespace
