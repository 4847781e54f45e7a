/*
 * Checks how opening a project repairs an identity index that another client made non-unique. The
 * fixture writes six keyword rows straight into the file, several sharing an identity, and each
 * test reopens the engine and compares the rows, flattened by keywords(), with what the merge
 * should leave. One test expects the duplicates merged into each identity's first row, the index
 * unique again, the kept counts right and new keywords landing on the merged rows. The other
 * blocks the merge with a trigger and expects the open to go on with the rows unchanged, and the
 * repair to happen at the next open.
 */
#include "engine/database/IdentityIndex.h"

#include "engine/platform/SqlConnection.h"
#include "tests/engine/database/DBaserFixture.h"

using namespace dbasertest;

namespace {

// A project whose identity index another client made non-unique, after which one identity got
// several rows.
class NonUniqueIdentities : public DBaserFixture {
protected:
    void SetUp() override
    {
        // The engine creates the files and both groups, then is destroyed so that a plain
        // connection can rewrite the schema under it.
        openBoth();
        m_top = db->AddGroup("top");
        m_other = db->AddGroup("other");
        db.reset();
        auto project = SqlConnection::open(projectFile);
        // The unique index is replaced by a plain one on the same column before any row goes in,
        // because rows 1 and 3 share the identity 'blue hat' exactly.
        project->exec(QStringLiteral(
            "DROP INDEX Normalized; CREATE INDEX Normalized ON Keyword (Normalized); "
            "INSERT INTO Operation (pkOperation, Processed, Description) VALUES ('{o1}', 0, "
            "'one'), ('{o2}', 0, 'two'), ('{o3}', 0, 'three');"));
        // id, shown text, identity, relevancy, searches, count date, lookup date, groups,
        // operations.
        row(*project, 1, "blue hat", "blue hat", 2, 10, 100.0, 20.0, {m_top}, {"{o1}"});
        // Row 2's identity differs from rows 1 and 3 only in case, yet repaired() expects it
        // merged with them, so the merge compares identities without regard to case.
        row(*project, 2, "Blue Hat", "BLUE HAT", 4, 30, 300.0, {}, {m_other}, {"{o2}"});
        row(*project, 3, "blue  hat", "blue hat", {}, {}, {}, 40.0, {m_top, m_other},
            {"{o1}", "{o3}"});
        // Rows 4 and 5 share 'hat red'. Row 4 is banned (relevancy 0) and row 5 has no relevancy,
        // and the merged row keeps 0.
        row(*project, 4, "red hat", "hat red", 0, 5, 50.0, {}, {}, {"{o1}"});
        row(*project, 5, "hat red", "hat red", {}, 7, 70.0, 10.0, {m_top}, {"{o3}"});
        row(*project, 6, "green hat", "green hat", 1, {}, {}, {}, {m_other}, {});
    }

    // Inserts one keyword with an explicit id, then one KWGroup row per group and one
    // KeywordOperation row per operation. An empty QVariant is expected to be stored as NULL,
    // which keywords() shows as '-'.
    void row(SqlConnection& project, int id, const char* kw, const char* normalized,
             const QVariant& relevancy, const QVariant& searches, const QVariant& cacheDate,
             const QVariant& lookupDate, const QVariantList& groups, const QStringList& operations)
    {
        auto insert = project.prepare(
            "INSERT INTO Keyword (pkKeyword, KW, Normalized, Relevancy, Searches, CacheDate, "
            "LookupDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, id)
            .bind(2, QString::fromUtf8(kw))
            .bind(3, QString::fromUtf8(normalized))
            .bind(4, relevancy)
            .bind(5, searches)
            .bind(6, cacheDate)
            .bind(7, lookupDate);
        insert.execute();
        for (const QVariant& group : groups) {
            auto member = project.prepare("INSERT INTO KWGroup (fkKW, fkGroup) VALUES (?1, ?2)");
            member.bind(1, id).bind(2, group);
            member.execute();
        }
        for (const QString& operation : operations) {
            auto link = project.prepare(
                "INSERT INTO KeywordOperation (fkKeyword, fkOperation) VALUES (?1, ?2)");
            link.bind(1, id).bind(2, operation);
            link.execute();
        }
    }

    void reopen()
    {
        // A fresh DBaser opening both files; the open is where the index check and the merge run.
        db = std::make_unique<DBaser>();
        db->Init(log);
        openBoth();
    }

    // id, shown text, identity, relevancy, searches, count date, lookup date, groups,
    // operations.
    QStringList keywords() const
    {
        // One string per keyword, in id order, with fields joined by '|' and NULL shown as '-'.
        // Groups and operations are each sorted and comma-joined, and empty when there are none.
        // Real columns print with a decimal part, hence '100.0'.
        return column(
            "SELECT k.pkKeyword || '|' || k.KW || '|' || k.Normalized || '|' || "
            "coalesce(k.Relevancy, '-') || '|' || coalesce(k.Searches, '-') || '|' || "
            "coalesce(k.CacheDate, '-') || '|' || coalesce(k.LookupDate, '-') || '|' || "
            "coalesce((SELECT group_concat(fkGroup) FROM (SELECT fkGroup FROM KWGroup WHERE "
            "fkKW = k.pkKeyword ORDER BY fkGroup)), '') || '|' || coalesce((SELECT "
            "group_concat(fkOperation) FROM (SELECT fkOperation FROM KeywordOperation WHERE "
            "fkKeyword = k.pkKeyword ORDER BY fkOperation)), '') FROM Keyword AS k ORDER BY "
            "k.pkKeyword");
    }

    QStringList repaired() const
    {
        const QString top = QString::number(m_top);
        const QString other = QString::number(m_other);
        const QString both = top < other ? top + "," + other : other + "," + top;
        // Each identity's first row stays, with the highest relevancy, the newest count,
        // the latest lookup date, and every membership and operation of the others.
        return {
            "1|blue hat|blue hat|4|30|300.0|40.0|" + both + "|{o1},{o2},{o3}",
            "4|red hat|hat red|0|7|70.0|10.0|" + top + "|{o1},{o3}",
            "6|green hat|green hat|1|-|-|-|" + other + "|",
        };
    }

    int m_top = 0;
    int m_other = 0;
};

TEST_F(NonUniqueIdentities, AreMergedAtTheOpenThenTakeAdditions)
{
    // For 'blue hat' the merge keeps the highest relevancy of 2, 4 and none, the count 30 that has
    // the newest date 300, and the later lookup date of 20 and 40. Rows 2, 3 and 5 are gone.
    reopen();
    EXPECT_TRUE(IdentityIndex::isUnique(*db->ProjectDB()));
    EXPECT_EQ(keywords(), repaired());
    // The codes 123, 433 and 434 count keywords with no relevancy, a positive one and zero, as the
    // index tests spell out. Rows 1 (4), 4 (0) and 6 (1) give 0, 2 and 1.
    EXPECT_EQ(db->GetCount(123), 0);
    EXPECT_EQ(db->GetCount(433), 2);
    EXPECT_EQ(db->GetCount(434), 1);

    // 'blue hat' and 'hat red' meet merged identities and add no row. Only 'new hat' is new, with
    // the word-sorted identity 'hat new' and no relevancy, so the no-relevancy count becomes 1.
    addKeywords({"blue hat", "new hat", "hat red"});
    EXPECT_EQ(column("SELECT Normalized FROM Keyword ORDER BY pkKeyword"),
              QStringList({"blue hat", "hat red", "green hat", "hat new"}));
    EXPECT_EQ(db->GetCount(123), 1);

    // Repaired once: the next open finds the index as it should be.
    reopen();
    EXPECT_EQ(keywordCount(), 4);
    // No message about the unique index appears at this open, since the index it finds is already
    // unique.
    EXPECT_FALSE(logText().contains("unique index"));
}

TEST_F(NonUniqueIdentities, ThatCannotBeMergedOpenAsTheyAreAndAreRepairedAtALaterOpen)
{
    const QString top = QString::number(m_top);
    const QString other = QString::number(m_other);
    const QString both = top < other ? top + "," + other : other + "," + top;
    // The rows exactly as SetUp wrote them, which the blocked open must leave untouched.
    const QStringList before = {
        "1|blue hat|blue hat|2|10|100.0|20.0|" + top + "|{o1}",
        "2|Blue Hat|BLUE HAT|4|30|300.0|-|" + other + "|{o2}",
        "3|blue  hat|blue hat|-|-|-|40.0|" + both + "|{o1},{o3}",
        "4|red hat|hat red|0|5|50.0|-||{o1}",
        "5|hat red|hat red|-|7|70.0|10.0|" + top + "|{o3}",
        "6|green hat|green hat|1|-|-|-|" + other + "|",
    };
    {
        // A trigger of another client refuses the deletes the merge needs.
        auto project = SqlConnection::open(projectFile);
        // The trigger aborts every delete on Keyword, so the merge cannot remove the extra rows.
        project->exec(QStringLiteral("CREATE TRIGGER NoDelete BEFORE DELETE ON Keyword BEGIN "
                                     "SELECT RAISE(ABORT, 'kept by another client'); END"));
    }
    reopen();
    // The open still succeeds. The index stays non-unique, no row changes, and the log carries
    // both the index message and the trigger's own error text.
    EXPECT_FALSE(IdentityIndex::isUnique(*db->ProjectDB()));
    EXPECT_EQ(keywords(), before);
    EXPECT_TRUE(logText().contains("unique index of the keywords' identities"));
    EXPECT_TRUE(logText().contains("kept by another client"));
    // The trigger sits in the schema named project on the engine's connection, so it is dropped by
    // that qualified name.
    db->ProjectDB()->execute("DROP TRIGGER project.NoDelete");

    // With nothing blocking it, this open performs the same merge as the first test.
    reopen();
    EXPECT_TRUE(IdentityIndex::isUnique(*db->ProjectDB()));
    EXPECT_EQ(keywords(), repaired());
}

} // namespace
