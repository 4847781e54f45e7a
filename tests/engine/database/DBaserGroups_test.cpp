/*
 * Exercises DBaser's keyword groups: adding, renaming, moving and removing groups, reading them
 * back as a nested tree, and adding, moving and removing keyword memberships. SetUp opens both
 * files, adds four keywords and keeps their ids in kw in pkKeyword order. members reads a group's
 * rows from KWGroup, and memberList turns positions in kw into the same comma-joined id text, so
 * memberships are compared as strings. values flattens a node list into the tab-separated id, name
 * and count strings that GetGroups returns.
 */
#include <QSignalSpy>

#include "tests/engine/database/DBaserFixture.h"

using namespace dbasertest;

namespace {

class DBaserGroups : public DBaserFixture {
protected:
    void SetUp() override
    {
        openBoth();
        CDataNode operation;
        db->AddKWs(words({"blue widget", "red widget", "green widget", "cheap widget"}), operation);
        for (const QString& id : column("SELECT pkKeyword FROM Keyword ORDER BY pkKeyword"))
            kw << id.toInt();
    }

    QStringList members(int group) const
    {
        // Ordering by fkKW then rowid makes a duplicate membership show as a repeated id instead
        // of hiding it.
        return column(
            QString("SELECT fkKW FROM KWGroup WHERE fkGroup = %1 ORDER BY fkKW, rowid").arg(group));
    }

    static QStringList values(const CDataNodes& nodes)
    {
        QStringList list;
        for (const CDataNode& node : nodes)
            list << node.Value();
        return list;
    }

    QString memberList(std::initializer_list<int> positions) const
    {
        QStringList list;
        // Positions index kw, e.g. {0, 2} with ids 1, 2, 3, 4 gives '1,3'.
        for (int p : positions)
            list << QString::number(kw[p].toInt());
        return list.join(',');
    }

    QVariantList kw;
};

TEST_F(DBaserGroups, OnlyTheFirstGroupEverRaisesGroupInfoChanged)
{
    // Only the first AddGroup signals; removing that group and adding another does not raise it
    // again.
    QSignalSpy changed(db.get(), &DBaser::GroupInfoChanged);
    const int first = db->AddGroup("first");
    db->AddGroup("second");
    db->RemoveGroup(first);
    db->AddGroup("third");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(DBaserGroups, TheTreeNestsSubgroupsAndCarriesCountsOnlyWhenAsked)
{
    EXPECT_EQ(db->GetGroups(nullptr).Count(), 0);
    const int top = db->AddGroup("Top");
    // A negative parent is stored as NULL, so this group stands at the top, as the ParentGroup
    // check below confirms.
    const int negative = db->AddGroup("Also top", -3);
    const int child = db->AddGroup("Child", top);
    const int grandChild = db->AddGroup("Grandchild", child);
    db->AddToGroup(items({kw[0], kw[1]}), child);

    const CDataNodes tree = db->GetGroups(nullptr);
    // Top-level groups come in id order, and each value ends with an empty count field unless
    // counts are asked for; Item indexes from 1.
    EXPECT_EQ(values(tree), QStringList({QString("%1\tTop\t").arg(top),
                                         QString("%1\tAlso top\t").arg(negative)}));
    EXPECT_EQ(values(tree.Item(1).Children()), QStringList({QString("%1\tChild\t").arg(child)}));
    EXPECT_EQ(values(tree.Item(1).Children().Item(1).Children()),
              QStringList({QString("%1\tGrandchild\t").arg(grandChild)}));
    EXPECT_TRUE(
        projectScalar("SELECT ParentGroup FROM \"Group\" WHERE pkGroup = ?1", {negative}).isNull());

    CAttributes counts;
    counts.Add("CS_INCLUDE_KWS_COUNT", true);
    const CDataNodes counted = db->GetGroups(&counts);
    // With CS_INCLUDE_KWS_COUNT the third field holds the member count: 2 for Child, 0 for the
    // empty top group.
    EXPECT_EQ(values(counted.Item(1).Children()),
              QStringList({QString("%1\tChild\t2").arg(child)}));
    EXPECT_EQ(counted.Item(2).Value(), QString("%1\tAlso top\t0").arg(negative));
}

TEST_F(DBaserGroups, ManyGroupsAllComeBack)
{
    for (int i = 0; i < 250; ++i)
        db->AddGroup(QString("group %1").arg(i));
    EXPECT_EQ(db->GetGroups(nullptr).Count(), 250);
}

// A group moved under one made after it still stands under it, siblings in id order; a group
// whose parent is gone is left out; a chain of many levels comes back whole.
TEST_F(DBaserGroups, EveryGroupStandsUnderItsParentWhateverTheIds)
{
    const int a = db->AddGroup("a");
    const int b = db->AddGroup("b");
    const int c = db->AddGroup("c");
    // Both groups go under one made after them, so a parent with a larger id must still enclose
    // them.
    db->MoveGroup(a, c);
    db->MoveGroup(b, c);
    const int lost = db->AddGroup("lost", c);
    // Pointing the group at an id no group has makes the tree leave it out, rather than show it at
    // the top.
    db->ProjectDB()->execute("UPDATE project.\"Group\" SET ParentGroup = 999999 WHERE pkGroup = ?1",
                             {lost});
    int parent = db->AddGroup("chain", c);
    // The chain holds 5000 levels: 'chain' plus 4999 subgroups, each under the one before.
    for (int level = 1; level < 5000; ++level)
        parent = db->AddGroup(QString("chain %1").arg(level), parent);

    const CDataNodes tree = db->GetGroups(nullptr);
    EXPECT_EQ(values(tree), QStringList({QString("%1\tc\t").arg(c)}));
    const CDataNodes& under = tree.Item(1).Children();
    // under holds a, b and the chain's head, which shows the lost group is not listed.
    ASSERT_EQ(under.Count(), 3);
    EXPECT_EQ(under.Item(1).Value(), QString("%1\ta\t").arg(a));
    EXPECT_EQ(under.Item(2).Value(), QString("%1\tb\t").arg(b));
    int depth = 0;
    for (const CDataNode* node = &under.Item(3); node; ++depth)
        node = node->Children().Count() > 0 ? &node->Children().Item(1) : nullptr;
    EXPECT_EQ(depth, 5000);
}

TEST_F(DBaserGroups, TheTableRulesRefuseBadNamesAsErrors)
{
    // An empty name and one of 256 characters both throw; 255 characters are accepted below, which
    // sets the limit between them.
    for (const QString& bad : {QString(), QString(256, 'x')}) {
        EXPECT_THROW(db->AddGroup(bad), ZError) << bad.size();
    }
    // The streamed text names the SQLite result that the logged code is expected to be.
    EXPECT_TRUE(logged(4, 0x113, "DBaser.AddGroup")) << "SQLITE_CONSTRAINT_CHECK";
    EXPECT_EQ(db->GetCount(542), 0);
    // Neither refused add left a group behind.
    EXPECT_EQ(db->GetGroups(nullptr).Count(), 0);
    const int ok = db->AddGroup(QString(255, 'x'));
    EXPECT_THROW(db->UpdateGroup(ok, QString(256, 'y')), ZError);
}

TEST_F(DBaserGroups, UpdateGroupRunsWhatWasGiven)
{
    const int a = db->AddGroup("a");
    const int b = db->AddGroup("b");
    // UpdateGroup returns 0 both for a rename and for a move; a name holding an apostrophe is
    // stored as given.
    EXPECT_EQ(db->UpdateGroup(a, "it's mine"), 0);
    EXPECT_EQ(db->UpdateGroup(a, {}, b), 0);
    // Passing 0 as the parent stores 0 itself, unlike MoveGroup with 0, which stores NULL.
    db->UpdateGroup(b, "renamed b", 0);
    // With only the id given, the name and parent stay as they were.
    db->UpdateGroup(b);
    EXPECT_EQ(column("SELECT Name || '/' || ifnull(ParentGroup, 'null') FROM \"Group\" ORDER BY "
                     "pkGroup"),
              QStringList({QString("it's mine/%1").arg(b), "renamed b/0"}));
}

TEST_F(DBaserGroups, MoveGroupToTheTopClearsTheParentAndACycleLeavesTheTree)
{
    const int top = db->AddGroup("top");
    const int child = db->AddGroup("child", top);
    const int grandChild = db->AddGroup("grandchild", child);
    db->MoveGroup(child, 0);
    EXPECT_TRUE(
        projectScalar("SELECT ParentGroup FROM \"Group\" WHERE pkGroup = ?1", {child}).isNull());
    db->MoveGroup(child, top);
    // Moving top under its own grandchild makes a cycle; no group in it reaches the top, so the
    // tree comes back empty.
    db->MoveGroup(top, grandChild); // under its own subgroup
    EXPECT_EQ(db->GetGroups(nullptr).Count(), 0);
}

TEST_F(DBaserGroups, AddToGroupLeavesExactlyOneMembershipEach)
{
    const int g = db->AddGroup("g");
    db->AddToGroup(items({kw[0]}), g);
    // Adding the same keyword again leaves one row, as members would show a repeat.
    db->AddToGroup(items({kw[0]}), g);
    EXPECT_EQ(members(g).join(','), memberList({0}));
    db->AddToGroup(items({kw[0], kw[1], kw[2]}), g);
    EXPECT_EQ(members(g).join(','), memberList({0, 1, 2}));
    // An empty list adds nothing and keeps the three memberships.
    db->AddToGroup(items({}), g);
    EXPECT_EQ(members(g).size(), 3);
}

TEST_F(DBaserGroups, AFailingAddToGroupKeepsTheOldMemberships)
{
    const int g = db->AddGroup("g");
    db->AddToGroup(items({kw[0], kw[1]}), g);
    // 99999 names no keyword, so the foreign key fails and the whole add is undone, leaving kw[0]
    // and kw[1] once each.
    EXPECT_THROW(db->AddToGroup(items({kw[0], kw[1], 99999}), g), ZError);
    EXPECT_EQ(members(g).join(','), memberList({0, 1}));
    EXPECT_TRUE(logged(4, 787, "DBaser.AddToGroup")) << "SQLITE_CONSTRAINT_FOREIGNKEY";
}

TEST_F(DBaserGroups, MoveToGroupMovesOrChangesNothing)
{
    const int from = db->AddGroup("from");
    const int to = db->AddGroup("to");
    db->AddToGroup(items({kw[0], kw[1], kw[2]}), from);
    db->MoveToGroup(items({kw[0], kw[1]}), from, to);
    EXPECT_EQ(members(from).join(','), memberList({2}));
    EXPECT_EQ(members(to).join(','), memberList({0, 1}));

    // to + 100 names no group, and the failing move also keeps kw[2] in from.
    EXPECT_THROW(db->MoveToGroup(items({kw[2]}), from, to + 100), ZError);
    EXPECT_EQ(members(from).join(','), memberList({2})) << "a failed move removes nothing";
    // An empty list moves nothing.
    db->MoveToGroup(items({}), from, to);
    EXPECT_EQ(members(from).size(), 1);
}

TEST_F(DBaserGroups, RemovingTakesMembershipsButNotKeywords)
{
    const int g = db->AddGroup("g");
    const int h = db->AddGroup("h");
    db->AddToGroup(items({kw[0], kw[1], kw[2]}), g);
    db->AddToGroup(items({kw[0]}), h);
    db->RemoveFromGroup(items({kw[0]}), g);
    db->RemoveFromGroup(items({kw[1], kw[2]}), g);
    EXPECT_TRUE(members(g).isEmpty());
    // Removing a group takes its memberships; the keywords themselves stay, all four.
    db->RemoveGroup(h);
    EXPECT_EQ(projectScalar("SELECT count(*) FROM KWGroup").toInt(), 0);
    EXPECT_EQ(keywordCount(), 4);
}

} // namespace
