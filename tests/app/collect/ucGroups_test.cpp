/*
 * Tests the groups page: a tree of groups whose selection loads the embedded keyword grid, and
 * commands that add, rename, delete and move groups. The commands ask through prompts, message
 * boxes and dialogs that ScriptedServices answers from queued values. The fixture seeds a
 * kwtest::Project database first and then calls init(), which hands the page the database, store,
 * services, owner and memory. Its helpers read back the tree, the grid rows and the Group table so
 * each test can compare what the page shows with what was stored. One test drives the page inside
 * the full main window through WiredWindow and its MsgScript.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "app/collect/FMoveToGroup.h"
#include "app/collect/GroupTree.h"
#include "app/collect/MMisc.h"
#include "app/collect/ucGroups.h"
#include "app/keywords/KWGridModel.h"
#include "app/keywords/ucKW.h"
#include "app/shell/CSplitter.h"
#include "app/shell/FMain.h"
#include "app/shell/MsgScript.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "tests/app/collect/TreeOutline.h"
#include "tests/app/keywords/KWProjectFixture.h"
#include "tests/app/keywords/KWTestDoubles.h"
#include "tests/support/Child.h"
#include "tests/support/WiredWindow.h"

namespace {

using kwtest::ScriptedServices;

// Members are built in declaration order and destroyed in reverse, so the page goes first and
// never outlives the project, services, owner and memory that init() points it at.
class GroupsPage : public testing::Test {
protected:
    kwtest::Project project;
    ScriptedServices services;
    kwtest::PagesOwner owner;
    GroupPickMemory memory;
    ucGroups page;

    // SetUp does not call init(), so each test can add groups and keywords to the project before
    // the page reads them.
    void SetUp() override { page.resize(800, 600); }
    // init() may run more than once; FinalizeLetsGoOfTheEngine calls it twice in a row, as after
    // opening another project.
    void init() { page.init(project.db.get(), project.store.get(), &services, &owner, &memory); }

    // Looks the item up by the key GroupTree::keyOf builds from a group id; tests use a null
    // result to prove that a group has left the tree.
    QTreeWidgetItem* node(int id) const
    {
        return GroupTree::find(*testsupport::child<QTreeWidget>(page, "tv"), GroupTree::keyOf(id));
    }
    // Selecting through GroupTree::select also loads the grid: tests check shown() right after
    // select() without any click.
    void select(int id)
    {
        GroupTree::select(*testsupport::child<QTreeWidget>(page, "tv"), node(id));
    }
    int selectedId() const
    {
        return GroupTree::tag(GroupTree::selected(*testsupport::child<QTreeWidget>(page, "tv")));
    }
    // Collects the keyword column of every grid row in row order, so tests compare both which
    // keywords are listed and their order.
    QStringList shown() const
    {
        QStringList kws;
        for (int r = 0; r < testsupport::child<ucKW>(page, "KWs")->model()->rowCount(); ++r)
            kws << testsupport::child<ucKW>(page, "KWs")->model()->rowAt(r).keyword;
        return kws;
    }
    // The outline indents each level by two spaces, as the expected lists show: {"a", "d", "  b",
    // "    c"} has c under b under d.
    QStringList outline() const { return outlineOf(*testsupport::child<QTreeWidget>(page, "tv")); }
    static QStringList outlineOf(const QTreeWidget& tree) { return collecttest::treeOutline(tree); }
    // A null QVariant means a top-level group, which is what Move To Root leaves.
    QVariant parentOf(int id) const
    {
        return project.db->ProjectDB()->scalar(
            QStringLiteral("SELECT ParentGroup FROM [Group] WHERE pkGroup=?"), {id});
    }
    QString nameOf(int id) const
    {
        return project.db->ProjectDB()
            ->scalar(QStringLiteral("SELECT Name FROM [Group] WHERE pkGroup=?"), {id})
            .toString();
    }
    // Counts database rows rather than tree items, so tests can prove that a refused or cancelled
    // command stored nothing.
    int groupCount() const
    {
        return project.db->ProjectDB()
            ->scalar(QStringLiteral("SELECT count(*) FROM [Group]"))
            .toInt();
    }
    // A kept keyword in the group.
    int keyword(const QString& kw, int group)
    {
        // The returned id lets tests check with project.exists whether deleting a group or a
        // keyword removed it.
        const int id = project.add(kw, 10, 3);
        project.group({id}, group);
        return id;
    }
};

} // namespace

// With no groups, every command, key and popup must be a no-op: no message, prompt or dialog, and
// no visible context menu.
TEST_F(GroupsPage, EmptyProjectOffersNothing)
{
    init();
    EXPECT_EQ(testsupport::child<QTreeWidget>(page, "tv")->topLevelItemCount(), 0);
    EXPECT_EQ(GroupTree::selected(*testsupport::child<QTreeWidget>(page, "tv")), nullptr);
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->PageType(), 4);
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->GroupId(), 0);
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->model()->rowCount(), 0);
    int dialogs = 0;
    // Counting and rejecting any dialog keeps a wrongly opened one from blocking the test while
    // still failing the count.
    services.onDialog = [&](QDialog& d) {
        ++dialogs;
        d.reject();
    };
    page.cmdRemove_Click();
    page.cmdRename_Click();
    page.mnuMoveGroup_Click();
    page.mnuMoveGroupToRoot_Click();
    page.popupTreeMenu(QPoint(5, 5));
    // The page must be shown and the tree focused, or the key clicks would not reach the tree.
    page.show();
    testsupport::child<QTreeWidget>(page, "tv")->setFocus();
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_Delete);
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_F2);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.prompts.empty());
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(testsupport::child<QMenu>(page, "mnuTreeContext")->isVisible());
}

TEST_F(GroupsPage, FirstGroupIsShownOnceAndSelected)
{
    init();
    // The padded input is stored trimmed: nameOf reads back "first".
    services.inputs = {QStringLiteral("  first  ")};
    page.cmdAdd_Click();
    EXPECT_EQ(services.prompts, std::vector<QString>{StringTable::text(171)});
    ASSERT_EQ(GroupTree::count(*testsupport::child<QTreeWidget>(page, "tv")), 1);
    EXPECT_EQ(outline(), QStringList{"first"});
    const int first = selectedId();
    EXPECT_GT(first, 0);
    EXPECT_EQ(nameOf(first), QStringLiteral("first"));
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->GroupId(), first);
    // The new group is selected and loaded into the grid exactly once, which lastLoadedGroup
    // records.
    EXPECT_EQ(page.lastLoadedGroup(), first);

    // mnuAddGroup_Click adds a child of the selected group with its own prompt, expands the parent
    // and selects and loads the new child.
    services.inputs = {QStringLiteral("sub")};
    page.mnuAddGroup_Click();
    EXPECT_EQ(services.prompts.back(), StringTable::text(159));
    EXPECT_EQ(outline(), (QStringList{"first", "  sub"}));
    EXPECT_TRUE(node(first)->isExpanded());
    EXPECT_EQ(parentOf(selectedId()).toInt(), first);
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->GroupId(), selectedId());

    // An empty answer counts as cancel, so the group count stays at 2.
    services.inputs = {QString()}; // cancelled
    page.cmdAddRoot_Click();
    EXPECT_EQ(groupCount(), 2);
}

// A group with subgroups is refused with message 160 and nothing asked; a leaf is deleted only
// when the style-52 question is answered Yes.
TEST_F(GroupsPage, GroupWithSubgroupsIsNotDeletedALeafOnlyAfterYes)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"), a);
    const int kw = keyword(QStringLiteral("kept"), b);
    init();
    select(a);
    page.cmdRemove_Click();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, StringTable::text(160));
    EXPECT_EQ(services.messages[0].style, 48);
    EXPECT_EQ(groupCount(), 2);

    select(b);
    services.msgAnswers = {KWServices::No};
    page.cmdRemove_Click();
    EXPECT_EQ(services.messages.back().prompt,
              QStringLiteral("Are you sure you want to delete group 'b'?"));
    EXPECT_EQ(services.messages.back().style, 52);
    EXPECT_EQ(groupCount(), 2);
    EXPECT_NE(node(b), nullptr);

    services.msgAnswers = {KWServices::Yes};
    page.cmdRemove_Click();
    EXPECT_EQ(groupCount(), 1);
    EXPECT_EQ(node(b), nullptr);
    EXPECT_EQ(outline(), QStringList{"a"});
    // Deleting a group keeps its keywords and removes only their KWGroup links; b held the only
    // link, so the count drops to 0.
    EXPECT_TRUE(project.exists(kw));
    EXPECT_EQ(
        project.db->ProjectDB()->scalar(QStringLiteral("SELECT count(*) FROM KWGroup")).toInt(), 0);
}

TEST_F(GroupsPage, MovedSubtreeKeepsItsChildren)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"), a);
    project.db->AddGroup(QStringLiteral("c"), b);
    const int d = project.db->AddGroup(QStringLiteral("d"));
    init();
    select(b);
    // Move To Root carries c along with b, and the selection and grid stay on b.
    page.mnuMoveGroupToRoot_Click();
    EXPECT_EQ(outline(), (QStringList{"a", "b", "  c", "d"}));
    EXPECT_TRUE(parentOf(b).isNull());
    EXPECT_EQ(selectedId(), b);
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->GroupId(), b);

    QStringList offered;
    // The picker lists neither b nor its child c, so a group cannot be moved under itself or its
    // own subtree.
    services.onDialog = [&](QDialog& dialog) {
        auto& picker = static_cast<FMoveToGroup&>(dialog);
        EXPECT_EQ(picker.windowTitle(), StringTable::text(169));
        for (QTreeWidgetItemIterator it(testsupport::child<QTreeWidget>(picker, "tv")); *it; ++it)
            offered << (*it)->text(0);
        GroupTree::select(
            *testsupport::child<QTreeWidget>(picker, "tv"),
            GroupTree::find(*testsupport::child<QTreeWidget>(picker, "tv"), GroupTree::keyOf(d)));
        // Choosing d and pressing OK reparents b under d in both the database and the tree, with c
        // still beneath b.
        testsupport::child<QPushButton>(picker, "cmdOK")->click();
    };
    page.mnuMoveGroup_Click();
    EXPECT_EQ(offered, (QStringList{"a", "d"}));
    EXPECT_EQ(outline(), (QStringList{"a", "d", "  b", "    c"}));
    EXPECT_EQ(parentOf(b).toInt(), d);
    EXPECT_EQ(selectedId(), b);

    // The picker's own Move To Root button has the same effect as the menu command.
    services.onDialog = [&](QDialog& dialog) {
        testsupport::child<QPushButton>(static_cast<FMoveToGroup&>(dialog), "cmdMoveToRoot")
            ->click();
    };
    page.mnuMoveGroup_Click();
    EXPECT_EQ(outline(), (QStringList{"a", "b", "  c", "d"}));
    EXPECT_TRUE(parentOf(b).isNull());

    // A rejected picker changes nothing.
    services.onDialog = [&](QDialog& dialog) { dialog.reject(); };
    select(a);
    page.mnuMoveGroup_Click();
    EXPECT_EQ(outline(), (QStringList{"a", "b", "  c", "d"}));
}

// The rename prompt names the old group and offers its name as the default; a blank answer, once
// trimmed, is ignored and a padded one is stored trimmed.
TEST_F(GroupsPage, BlankRenameChangesNothing)
{
    const int a = project.db->AddGroup(QStringLiteral("old name"));
    init();
    select(a);
    services.inputs = {QStringLiteral("   ")};
    page.cmdRename_Click();
    EXPECT_EQ(services.prompts.back(), QStringLiteral("Type new name for group 'old name'. "));
    EXPECT_EQ(services.lastDefault, QStringLiteral("old name"));
    EXPECT_EQ(nameOf(a), QStringLiteral("old name"));
    EXPECT_EQ(outline(), QStringList{"old name"});

    services.inputs = {QStringLiteral(" new name ")};
    page.cmdRename_Click();
    EXPECT_EQ(nameOf(a), QStringLiteral("new name"));
    EXPECT_EQ(outline(), QStringList{"new name"});
}

// init() already loads the first group, so "one" shows before any click. A click on the group that
// is already loaded skips the reload, which is why "two" stays hidden until b and then a are
// selected again.
TEST_F(GroupsPage, SameGroupClickedTwiceDoesNotReload)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"));
    keyword(QStringLiteral("one"), a);
    keyword(QStringLiteral("other"), b);
    init();
    EXPECT_EQ(shown(), QStringList{"one"});
    select(a);
    page.tv_NodeClick();
    EXPECT_EQ(page.lastLoadedGroup(), a);
    keyword(QStringLiteral("two"), a);
    page.tv_NodeClick();
    EXPECT_EQ(shown(), QStringList{"one"});
    select(b);
    EXPECT_EQ(shown(), QStringList{"other"});
    select(a);
    EXPECT_EQ(shown().size(), 2);
}

// A GroupInfoChanged rebuild selects and loads a, the first group, even though b was selected
// before it.
TEST_F(GroupsPage, GroupShownBeforeARebuildLoadsWhenClicked)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"));
    keyword(QStringLiteral("in a"), a);
    keyword(QStringLiteral("in b"), b);
    init();
    select(b);
    EXPECT_EQ(shown(), QStringList{"in b"});
    emit project.db->GroupInfoChanged();
    EXPECT_EQ(selectedId(), a);
    EXPECT_EQ(shown(), QStringList{"in a"});
    select(b);
    EXPECT_EQ(shown(), QStringList{"in b"});

    // The group a rebuild showed is the last one loaded: clicking it reloads nothing.
    emit project.db->GroupInfoChanged();
    EXPECT_EQ(page.lastLoadedGroup(), a);
    keyword(QStringLiteral("also in a"), a);
    page.tv_NodeClick();
    EXPECT_EQ(shown(), QStringList{"in a"});
}

// CS_MENU_DELETE acts on the widget that has focus. With the grid focused it deletes the selected
// keyword after message 129 and leaves both groups in place.
TEST_F(GroupsPage, MenuDeleteActsOnWhatHasTheFocus)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"));
    const int kw = keyword(QStringLiteral("kept"), a);
    init();
    page.show();
    select(a);
    testsupport::child<ucKW>(page, "KWs")->selectRows({0});
    testsupport::child<KWGridView>(testsupport::child<ucKW>(page, "KWs"), "lv")->setFocus();
    services.msgAnswers = {KWServices::OK};
    page.MenuEvent(QStringLiteral("CS_MENU_DELETE"), 0);
    EXPECT_EQ(services.messages.back().prompt, StringTable::text(129));
    EXPECT_FALSE(project.exists(kw));
    EXPECT_EQ(groupCount(), 2);

    // With the tree focused, the same menu identifier deletes the selected group b once it is
    // confirmed Yes.
    select(b);
    testsupport::child<QTreeWidget>(page, "tv")->setFocus();
    services.msgAnswers = {KWServices::Yes};
    page.MenuEvent(QStringLiteral("CS_MENU_DELETE"), 0);
    EXPECT_EQ(groupCount(), 1);
    EXPECT_EQ(node(b), nullptr);
}

TEST_F(GroupsPage, MenuDispatchByIdentifier)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    init();
    select(a);
    // The answers are used in order: "sub" for the new subgroup, "top" for the new root group,
    // "renamed" for the rename.
    services.inputs = {QStringLiteral("sub"), QStringLiteral("top"), QStringLiteral("renamed")};
    page.MenuEvent(QStringLiteral("CS_MENU_NEW_GROUP"), 0);
    page.MenuEvent(QStringLiteral("CS_MENU_NEW_GROUP_TO_ROOT"), 0);
    // Adding "sub" moved the selection to it, so a is selected again before the rename.
    select(a);
    page.MenuEvent(QStringLiteral("CS_MENU_RENAME_GROUP"), 0);
    EXPECT_EQ(outline(), (QStringList{"renamed", "  sub", "top"}));
    // Selects "sub", the first child of the first top-level item, so that Move To Root has
    // something to lift.
    GroupTree::select(*testsupport::child<QTreeWidget>(page, "tv"),
                      testsupport::child<QTreeWidget>(page, "tv")->topLevelItem(0)->child(0));
    page.MenuEvent(QStringLiteral("CS_MENU_MOVE_GROUP_TO_ROOT"), 0);
    EXPECT_EQ(outline(), (QStringList{"renamed", "sub", "top"}));
    int dialogs = 0;
    services.onDialog = [&](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
    };
    page.MenuEvent(QStringLiteral("CS_MENU_MOVE_GROUP"), 0);
    EXPECT_EQ(dialogs, 1);
    const size_t asked = services.prompts.size();
    // The page ignores Find Next and unknown identifiers, while CS_MENU_FIND reaches the grid,
    // which asks one prompt.
    page.MenuEvent(QStringLiteral("CS_MENU_FIND_NEXT"), 0);
    page.MenuEvent(QStringLiteral("CS_MENU_UNKNOWN"), 0);
    EXPECT_EQ(services.prompts.size(), asked);
    page.MenuEvent(QStringLiteral("CS_MENU_FIND"), 0); // the inner page asks
    EXPECT_EQ(services.prompts.size(), asked + 1);
}

TEST_F(GroupsPage, TreeKeysAndPopup)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    init();
    page.show();
    select(a);
    testsupport::child<QTreeWidget>(page, "tv")->setFocus();
    services.inputs = {QStringLiteral("by shift"), QStringLiteral("by ctrl"),
                       QStringLiteral("renamed")};
    // Insert without a modifier adds nothing, while Shift+Insert and Ctrl+Insert each add a group
    // at the top level, as the unindented outline shows.
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_Insert);
    EXPECT_EQ(groupCount(), 1);
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_Insert,
                    Qt::ControlModifier);
    EXPECT_EQ(outline(), (QStringList{"a", "by shift", "by ctrl"}));
    select(a);
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_F2);
    EXPECT_EQ(nameOf(a), QStringLiteral("renamed"));
    services.msgAnswers = {KWServices::Yes};
    // Delete on the tree asks its question and, answered Yes, removes a.
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_Delete);
    EXPECT_EQ(node(a), nullptr);

    // a is gone, so the test selects whatever group now stands first before it opens the popup.
    select(GroupTree::tag(testsupport::child<QTreeWidget>(page, "tv")->topLevelItem(0)));
    // Both the Menu key and a right click on an item open the same context menu; the test hides it
    // each time so the next check starts from a closed menu.
    QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), Qt::Key_Menu);
    EXPECT_TRUE(testsupport::child<QMenu>(page, "mnuTreeContext")->isVisible());
    testsupport::child<QMenu>(page, "mnuTreeContext")->hide();
    const QPoint at =
        testsupport::child<QTreeWidget>(page, "tv")
            ->visualItemRect(testsupport::child<QTreeWidget>(page, "tv")->topLevelItem(0))
            .center();
    QTest::mouseClick(testsupport::child<QTreeWidget>(page, "tv")->viewport(), Qt::RightButton, {},
                      at);
    EXPECT_TRUE(testsupport::child<QMenu>(page, "mnuTreeContext")->isVisible());
    testsupport::child<QMenu>(page, "mnuTreeContext")->hide();
    QStringList items;
    for (QAction* action : testsupport::child<QMenu>(page, "mnuTreeContext")->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"New &Group...", "New &Subgroup...", "-", "&Move...",
                                  "Move To R&oot", "-", "&Rename...", "-", "&Delete"}));
}

// The splitter limits are compared after dividing ucGroups' constants by 15. A drag of -2000 or
// +2000 must stop at the top limit and at the room kept below the bar.
TEST_F(GroupsPage, SplitterBarKeepsItsLimits)
{
    init();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CSplitter* splitter = testsupport::child<CSplitter>(page, "splitter");
    splitter->splitterDown();
    splitter->splitterMove(-2000);
    splitter->splitterUp();
    EXPECT_GE(splitter->barPosition(), ucGroups::kMinBarTop / 15);
    splitter->splitterDown();
    splitter->splitterMove(2000);
    splitter->splitterUp();
    EXPECT_GE(page.height() - splitter->barPosition(), ucGroups::kMinBelowBar / 15);
    EXPECT_GE(page.minimumHeight(), ucGroups::kMinHeight / 15);
    // The Add button has to sit to the right of the tree's right edge.
    EXPECT_GT(testsupport::child<QPushButton>(
                  testsupport::child<QTreeWidget>(page, "tv")->parentWidget(), "cmdAdd")
                  ->x(),
              testsupport::child<QTreeWidget>(page, "tv")->geometry().right());
}

// The menu identifier reaches the groups page through the main window even before its tab is
// shown, and a second InitTab does not add the group twice.
TEST(GroupsPageInTheWindow, NewGroupFromTheMainMenu)
{
    testsupport::WiredWindow wired;
    FMain& window = wired.window;
    MsgScript& script = wired.script;
    ASSERT_TRUE(window.Form_Load());
    auto* groups = dynamic_cast<ucGroups*>(window.page(Tab::Groups));
    ASSERT_NE(groups, nullptr);
    script.input(QStringLiteral("from the menu"));
    window.DispatchMenuEvent(QStringLiteral("CS_MENU_NEW_GROUP_TO_ROOT"), 0);
    ASSERT_EQ(testsupport::child<QTreeWidget>(groups, "tv")->topLevelItemCount(), 1);
    EXPECT_EQ(testsupport::child<QTreeWidget>(groups, "tv")->topLevelItem(0)->text(0),
              QStringLiteral("from the menu"));
    window.InitTab(Tab::Groups);
    EXPECT_EQ(testsupport::child<QTreeWidget>(groups, "tv")->topLevelItemCount(), 1);

    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTabBar* ts = testsupport::child<QTabBar>(window, "ts");
    // Clicking tab index 3 has to make Groups the current page and put the focus on the tree.
    QTest::mouseClick(ts, Qt::LeftButton, {}, ts->tabRect(3).center());
    ASSERT_EQ(window.currentPage(), Tab::Groups);
    EXPECT_EQ(QApplication::focusWidget(), testsupport::child<QTreeWidget>(groups, "tv"));
    // The tree's Delete wins over the menu's shortcut.
    script.answer(MsgService::Yes);
    QTest::keyClick(testsupport::child<QTreeWidget>(groups, "tv"), Qt::Key_Delete);
    EXPECT_EQ(testsupport::child<QTreeWidget>(groups, "tv")->topLevelItemCount(), 0);
    window.close();
}

// After Finalize, a GroupInfoChanged does not rebuild the tree (b stays out) and cmdAdd prompts
// nothing, so neither of the two init calls left the page listening.
TEST_F(GroupsPage, FinalizeLetsGoOfTheEngine)
{
    project.db->AddGroup(QStringLiteral("a"));
    init();
    init(); // again, as after another project was opened
    page.Finalize();
    project.db->AddGroup(QStringLiteral("b"));
    emit project.db->GroupInfoChanged();
    EXPECT_EQ(outline(), QStringList{"a"});
    page.cmdAdd_Click();
    EXPECT_TRUE(services.prompts.empty());
}

TEST_F(GroupsPage, RefusedNamesAreLoggedAndLeaveTheTree)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    init();
    select(a);
    // A 300-character name is refused both for a new root group and for a rename. Each refusal is
    // logged at level 4 under the slot's name, with no message box and no change to the tree.
    const QString tooLong(300, QLatin1Char('x'));
    services.inputs = {tooLong, tooLong};
    page.cmdAddRoot_Click();
    page.cmdRename_Click();
    EXPECT_EQ(outline(), QStringList{"a"});
    EXPECT_EQ(nameOf(a), QStringLiteral("a"));
    ASSERT_EQ(services.log.size(), 2u);
    EXPECT_EQ(services.log[0].source, QStringLiteral("ucGroups.cmdAddRoot_Click"));
    EXPECT_EQ(services.log[0].level, 4);
    EXPECT_EQ(services.log[1].source, QStringLiteral("ucGroups.cmdRename_Click"));
    EXPECT_TRUE(services.messages.empty());
}

// What a command raises ends its slot as one entry, whatever its type: nothing leaves the page
// for the event loop.
TEST_F(GroupsPage, AnErrorOfAnyTypeEndsTheCommandAsOneEntry)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    project.db->AddGroup(QStringLiteral("b"));
    init();
    select(a);
    // A thrown int has no text of its own, so the log entry carries number 0 and "Unknown error",
    // and the exception does not leave mnuMoveGroup_Click.
    services.onDialog = [](QDialog&) { throw 7; };
    EXPECT_NO_THROW(page.mnuMoveGroup_Click());
    ASSERT_EQ(services.log.size(), 1u);
    EXPECT_EQ(services.log[0].number, 0);
    EXPECT_EQ(services.log[0].text, QStringLiteral("Unknown error"));
    EXPECT_EQ(services.log[0].level, 4);
    EXPECT_EQ(services.log[0].source, QStringLiteral("ucGroups.mnuMoveGroup_Click"));
    EXPECT_EQ(outline(), (QStringList{"a", "b"}));
    EXPECT_TRUE(services.messages.empty());
}

// After each move the page's tree must match a tree filled afresh from the database, so a moved
// group lands where a full refill would put it, and it stays selected.
TEST_F(GroupsPage, AMovedGroupStandsWhereTheTreeFilledAfreshShowsIt)
{
    // 1 a, 2 b under a, 3 c under b, 4 d, 5 e under d, 6 f
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"), a);
    project.db->AddGroup(QStringLiteral("c"), b);
    const int d = project.db->AddGroup(QStringLiteral("d"));
    const int e = project.db->AddGroup(QStringLiteral("e"), d);
    const int f = project.db->AddGroup(QStringLiteral("f"));
    struct Case {
        int group;
        int newParent; // 0: Move To Root
    };
    // The moves run in sequence on one tree. For example, {b, 0} lifts b and c to the root, then
    // {b, d} puts them under d next to e, and {a, f} moves a, now without children, under f.
    const Case cases[] = {{b, 0}, {b, d}, {a, f}, {a, 0}, {e, 0}, {f, e}, {f, 0}, {e, d}};
    init();
    for (const Case& c : cases) {
        select(c.group);
        if (c.newParent == 0) {
            page.mnuMoveGroupToRoot_Click();
        } else {
            // The lambda captures c by reference; it runs during mnuMoveGroup_Click in the same
            // iteration, so it picks the parent of the current case.
            services.onDialog = [&](QDialog& dialog) {
                auto& picker = static_cast<FMoveToGroup&>(dialog);
                GroupTree::select(*testsupport::child<QTreeWidget>(picker, "tv"),
                                  GroupTree::find(*testsupport::child<QTreeWidget>(picker, "tv"),
                                                  GroupTree::keyOf(c.newParent)));
                testsupport::child<QPushButton>(picker, "cmdOK")->click();
            };
            page.mnuMoveGroup_Click();
        }
        // What the group picker shows, collapsed as the page's tree is.
        QTreeWidget fresh;
        // The outline comparison uses the same helper the picker relies on to fill its tree.
        MMisc::FillGroupTree(nullptr, project.db->GetGroups(nullptr), fresh, false, false, 0);
        EXPECT_EQ(outline(), outlineOf(fresh)) << c.group << " to " << c.newParent;
        EXPECT_EQ(selectedId(), c.group);
    }
}

// Deleting b passes the current item to a neighbour, a or c. That neighbour must be the only
// selected item and the group loaded in the grid.
TEST_F(GroupsPage, TheFramedGroupIsTheOneShownAndActedOn)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"));
    const int c = project.db->AddGroup(QStringLiteral("c"));
    keyword(QStringLiteral("in a"), a);
    keyword(QStringLiteral("in c"), c);
    init();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // A deleted group hands the frame to a neighbour, which is selected and shown.
    select(b);
    services.msgAnswers = {KWServices::Yes};
    page.cmdRemove_Click();
    ASSERT_EQ(node(b), nullptr);
    ASSERT_NE(testsupport::child<QTreeWidget>(page, "tv")->currentItem(), nullptr);
    const int framed = GroupTree::tag(testsupport::child<QTreeWidget>(page, "tv")->currentItem());
    EXPECT_EQ(testsupport::child<QTreeWidget>(page, "tv")->selectedItems(),
              QList<QTreeWidgetItem*>{node(framed)});
    EXPECT_EQ(testsupport::child<ucKW>(page, "KWs")->GroupId(), framed);
    // Either neighbour is accepted, so the expected keyword follows whichever group received the
    // frame.
    EXPECT_EQ(shown(), QStringList{framed == a ? "in a" : "in c"});
}

// The tree keeps the grid's rule: a click or a key that moves the frame selects that group alone;
// once Ctrl+click or Ctrl+Space took the selection away, no group is shown and the group commands
// ask nothing.
TEST_F(GroupsPage, GroupCommandsActOnTheSelectedGroupAlone)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"));
    project.db->AddGroup(QStringLiteral("c"));
    keyword(QStringLiteral("in b"), b);
    init();
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    using Step = std::function<void()>;
    // Looks up the item by its exact text at click time and clicks the centre of its rectangle
    // with the given modifiers.
    auto click = [&](const char* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) -> Step {
        return [=, this] {
            const QList<QTreeWidgetItem*> items =
                testsupport::child<QTreeWidget>(page, "tv")
                    ->findItems(QString::fromLatin1(name), Qt::MatchExactly);
            QTest::mouseClick(testsupport::child<QTreeWidget>(page, "tv")->viewport(),
                              Qt::LeftButton, modifiers,
                              testsupport::child<QTreeWidget>(page, "tv")
                                  ->visualItemRect(items.first())
                                  .center());
        };
    };
    auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) -> Step {
        return [=, this] {
            QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), key, modifiers);
        };
    };
    // Moves the focus to the Add button and back to the tree, to show that regaining focus does
    // not bring back a selection that Ctrl+click removed.
    const Step refocus = [&] {
        testsupport::child<QPushButton>(testsupport::child<QTreeWidget>(page, "tv")->parentWidget(),
                                        "cmdAdd")
            ->setFocus();
        testsupport::child<QTreeWidget>(page, "tv")->setFocus(Qt::ActiveWindowFocusReason);
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* selectedBefore; // "" for none
        Qt::Key command;
        const char* actedOn; // the group asked about, "" for none
    };
    // Trace "End, F2": clicking a selects it, End moves the frame to c and selects c alone, so F2
    // asks prompt 161 naming c. In the Ctrl cases that deselect, nothing is selected and the
    // command asks nothing.
    const Case cases[] = {
        {"click, Delete", {click("b")}, "b", Qt::Key_Delete, "b"},
        {"Ctrl+click off, Delete",
         {click("b"), click("b", Qt::ControlModifier)},
         "",
         Qt::Key_Delete,
         ""},
        {"Ctrl+Space off, F2",
         {click("b"), key(Qt::Key_Space, Qt::ControlModifier)},
         "",
         Qt::Key_F2,
         ""},
        {"Ctrl+click off, focus back, F2",
         {click("b"), click("b", Qt::ControlModifier), refocus},
         "",
         Qt::Key_F2,
         ""},
        {"Ctrl+Home, Delete",
         {click("b"), key(Qt::Key_Home, Qt::ControlModifier)},
         "a",
         Qt::Key_Delete,
         "a"},
        {"End, F2", {click("a"), key(Qt::Key_End)}, "c", Qt::Key_F2, "c"},
        {"Ctrl+Down, Delete",
         {click("a"), key(Qt::Key_Down, Qt::ControlModifier)},
         "b",
         Qt::Key_Delete,
         "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a selected a and a focused tree, so one case's selection cannot
        // carry over into the next.
        select(a);
        testsupport::child<QTreeWidget>(page, "tv")->setFocus();
        for (const Step& step : c.steps)
            step();
        const QList<QTreeWidgetItem*> items =
            testsupport::child<QTreeWidget>(page, "tv")->selectedItems();
        // ASSERT stops the test at the first case whose selection differs, because the command
        // checks that follow would make no sense.
        ASSERT_EQ(items.isEmpty() ? QString() : items.first()->text(0),
                  QString::fromLatin1(c.selectedBefore));
        if (items.isEmpty()) {
            EXPECT_TRUE(shown().isEmpty());
        }
        services.messages.clear();
        services.prompts.clear();
        QTest::keyClick(testsupport::child<QTreeWidget>(page, "tv"), c.command);
        QStringList asked;
        for (const auto& message : services.messages)
            asked << message.prompt;
        for (const QString& prompt : services.prompts)
            asked << prompt;
        const QString group = QString::fromLatin1(c.actedOn);
        // A delete asks question 162 and a rename asks prompt 161, each formatted with the group's
        // name.
        const int question = c.command == Qt::Key_Delete ? 162 : 161;
        EXPECT_EQ(asked, group.isEmpty() ? QStringList()
                                         : QStringList{StringTable::format(question, {group})});
        // No answer is scripted in this test, so the delete question never goes through, and all
        // three groups remain after every case.
        EXPECT_EQ(GroupTree::count(*testsupport::child<QTreeWidget>(page, "tv")), 3);
    }
}
