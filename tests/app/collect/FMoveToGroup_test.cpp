/*
 * Tests the group picker dialog FMoveToGroup, the group tree that MMisc::FillGroupTree builds, the
 * group folder icons, and putting candidate keywords into a group through the picker. PickerTest
 * gives each test a fresh project database, scripted services and one GroupPickMemory. The
 * services' onDialog hook receives each dialog the picker shows, and the memory carries the
 * remembered group key and rank from one pick to the next within a test. Each test drives the
 * dialog through its child widgets by object name, then checks the return value, the picked id and
 * rank, the memory, and the messages and log recorded by the services. The PutToGroup tests reach
 * the same picker through PickerOwner or the wired main window and check the keyword pages and the
 * database afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "app/collect/FMoveToGroup.h"
#include "app/collect/GroupIcons.h"
#include "app/collect/GroupTree.h"
#include "app/collect/MMisc.h"
#include "app/collect/MainWindowKWOwner.h"
#include "app/collect/ucGroups.h"
#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWPageHost.h"
#include "app/keywords/ucKW.h"
#include "app/shell/FMain.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "tests/app/collect/TreeOutline.h"
#include "tests/app/keywords/KWProjectFixture.h"
#include "tests/app/keywords/KWTestDoubles.h"
#include "tests/support/Child.h"
#include "tests/support/OnModal.h"
#include "tests/support/WiredWindow.h"

namespace {

using kwtest::ScriptedServices;

// Renders a tree as its node names indented two spaces per level, as the expected lists below
// show.
const auto outline = collecttest::treeOutline;

// Finds a group's node by the key GroupTree derives from its id; the tests assert against nullptr
// where the node might not be there.
QTreeWidgetItem* nodeOf(const QTreeWidget& tree, int id)
{
    return GroupTree::find(tree, GroupTree::keyOf(id));
}

class PickerTest : public testing::Test {
protected:
    kwtest::Project project;
    ScriptedServices services;
    GroupPickMemory memory;
    // Counts how often a picker dialog reached the services, so a test can prove that a path
    // returned without showing it.
    int dialogs = 0;

    // Runs one picker; onDialog acts on the shown dialog.
    bool pick(bool pickRank, int& picked, bool moveGroupMode = false, int hidden = 0,
              int* rank = nullptr, const std::function<void(FMoveToGroup&)>& onDialog = {})
    {
        // The hook is reassigned on every pick. With no onDialog given, the dialog is rejected, so
        // that pick returns false.
        services.onDialog = [&](QDialog& dialog) {
            ++dialogs;
            if (onDialog)
                onDialog(static_cast<FMoveToGroup&>(dialog));
            else
                dialog.reject();
        };
        // A new picker is made for each call; only memory carries state from one pick to the next.
        FMoveToGroup picker;
        picker.init(&services, project.db.get(), &memory);
        return picker.ShowPicker(StringTable::text(166), StringTable::text(167), pickRank, picked,
                                 moveGroupMode, hidden, rank);
    }
    // Counts rows of the Group table straight from the project database, apart from anything the
    // picker reports.
    int groupCount() const
    {
        return project.db->ProjectDB()
            ->scalar(QStringLiteral("SELECT count(*) FROM [Group]"))
            .toInt();
    }
};

} // namespace

TEST(FillGroupTree, NestsHidesCountsAndExpands)
{
    kwtest::Project project;
    const int fruit = project.db->AddGroup(QStringLiteral("fruit"));
    const int apples = project.db->AddGroup(QStringLiteral("apples"), fruit);
    project.db->AddGroup(QStringLiteral("green"), apples);
    const int pears = project.db->AddGroup(QStringLiteral("pears"), fruit);
    project.db->AddGroup(QStringLiteral("tools"));
    const int kw = project.add(QStringLiteral("pear tart"), 10, 3);
    project.group({kw}, pears);

    QTreeWidget tree;
    // No counts, no expanding, nothing hidden. Children nest under their parents in the order they
    // were added, each node's key is "pk" plus the id, and its tag is the id.
    MMisc::FillGroupTree(nullptr, project.db->GetGroups(nullptr), tree, false, false, 0);
    EXPECT_EQ(outline(tree), (QStringList{"fruit", "  apples", "    green", "  pears", "tools"}));
    QTreeWidgetItem* node = nodeOf(tree, apples);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(GroupTree::key(node), QStringLiteral("pk%1").arg(apples));
    EXPECT_EQ(GroupTree::tag(node), apples);
    EXPECT_FALSE(node->icon(0).isNull());
    // With the fifth argument false, top-level nodes stay collapsed; the loop below passes true
    // and expects the first one expanded.
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());

    struct Case {
        int hidden;
        bool showCount;
        QStringList expected;
    };
    // Passing this attribute to GetGroups brings keyword counts along, which showCount then
    // appends as " (n)".
    zentrel::CAttributes counts;
    counts.Add(QStringLiteral("CS_INCLUDE_KWS_COUNT"), QString());
    // Hiding apples drops green with it, and hiding fruit leaves only tools. Pears holds the one
    // keyword grouped above, so its count is 1. A hidden id of 0 hides nothing.
    const Case cases[] = {
        {apples, false, {"fruit", "  pears", "tools"}},
        {fruit, false, {"tools"}},
        {pears, true, {"fruit (0)", "  apples (0)", "    green (0)", "tools (0)"}},
        {0, true, {"fruit (0)", "  apples (0)", "    green (0)", "  pears (1)", "tools (0)"}},
    };
    for (const Case& c : cases) {
        QTreeWidget other;
        MMisc::FillGroupTree(nullptr, project.db->GetGroups(&counts), other, true, c.showCount,
                             c.hidden);
        EXPECT_EQ(outline(other), c.expected) << c.hidden;
        EXPECT_TRUE(other.topLevelItem(0)->isExpanded());
    }
}

TEST(GroupIcons, ClosedAndOpenFolders)
{
    // "kf" gives the closed folder and "kfo" the open one; an unknown name gives a null pixmap.
    const QImage closed = GroupIcons::pixmap(QStringLiteral("kf")).toImage();
    const QImage open = GroupIcons::pixmap(QStringLiteral("kfo")).toImage();
    EXPECT_EQ(closed.size(), QSize(16, 16));
    EXPECT_EQ(open.size(), QSize(16, 16));
    EXPECT_NE(closed, open);
    EXPECT_TRUE(GroupIcons::pixmap(QStringLiteral("other")).isNull());
}

// With no groups and no rank wanted, the picker asks for a first group's name with prompt 174 and
// never shows the dialog.
TEST_F(PickerTest, NoGroupsAndNoRankAsksOnceWithoutTheDialog)
{
    int picked = -5;
    // No inputs are queued, so the prompt gets an empty answer: no group is made and picked keeps
    // its -5.
    EXPECT_FALSE(pick(false, picked)); // empty answer
    EXPECT_EQ(services.prompts, (std::vector<QString>{StringTable::text(174)}));
    EXPECT_EQ(groupCount(), 0);
    EXPECT_EQ(picked, -5);

    // A blank answer makes nothing. The second pick gets " first ", stores it trimmed to "first"
    // and returns its new id, all without a dialog.
    services.inputs = {QStringLiteral("  "), QStringLiteral(" first ")};
    EXPECT_FALSE(pick(false, picked)); // blank: nothing made
    EXPECT_EQ(groupCount(), 0);
    ASSERT_TRUE(pick(false, picked));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(groupCount(), 1);
    EXPECT_EQ(project.db->ProjectDB()
                  ->scalar(QStringLiteral("SELECT Name FROM [Group] WHERE pkGroup=?"), {picked})
                  .toString(),
              QStringLiteral("first"));
}

// When a rank is wanted, the first group is made from the prompt and the dialog is then shown so a
// rank can be chosen. Move-to-root is hidden outside moveGroupMode.
TEST_F(PickerTest, NoGroupsWithRankShowsTheNewGroup)
{
    services.inputs = {QStringLiteral("first")};
    int picked = 0;
    int rank = -1;
    QStringList shown;
    ASSERT_TRUE(pick(true, picked, false, 0, &rank, [&](FMoveToGroup& dialog) {
        shown = outline(*testsupport::child<QTreeWidget>(dialog, "tv"));
        EXPECT_TRUE(dialog.optRank(3)->isVisible());
        EXPECT_FALSE(testsupport::child<QPushButton>(dialog, "cmdMoveToRoot")->isVisible());
        GroupTree::select(*testsupport::child<QTreeWidget>(dialog, "tv"),
                          testsupport::child<QTreeWidget>(dialog, "tv")->topLevelItem(0));
        dialog.optRank(3)->click();
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    }));
    EXPECT_EQ(shown, QStringList{"first"});
    EXPECT_EQ(rank, 3);
    EXPECT_EQ(memory.lastRank, 3);
    // The picked id must match the first tab-separated field of Item(1) from GetGroups, the only
    // group there is.
    EXPECT_EQ(picked, project.db->GetGroups(nullptr).Item(1).Value().section('\t', 0, 0).toInt());
}

// In moveGroupMode, hiding the only group leaves nothing to offer, so the picker shows warning 178
// with style 48 and no dialog.
TEST_F(PickerTest, MovedGroupAndItsDescendantsAreNeverOffered)
{
    const int only = project.db->AddGroup(QStringLiteral("only"));
    int picked = 0;
    EXPECT_FALSE(pick(false, picked, true, only));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, StringTable::text(178));
    EXPECT_EQ(services.messages[0].style, 48);

    // Hiding child also drops grandchild but keeps the parent "only" and the other branch.
    // Move-to-root is shown in moveGroupMode, and the rank label is hidden because no rank is
    // asked for.
    const int child = project.db->AddGroup(QStringLiteral("child"), only);
    project.db->AddGroup(QStringLiteral("grandchild"), child);
    const int other = project.db->AddGroup(QStringLiteral("other"));
    project.db->AddGroup(QStringLiteral("under other"), other);
    QStringList shown;
    EXPECT_FALSE(pick(false, picked, true, child, nullptr, [&](FMoveToGroup& dialog) {
        shown = outline(*testsupport::child<QTreeWidget>(dialog, "tv"));
        EXPECT_TRUE(testsupport::child<QPushButton>(dialog, "cmdMoveToRoot")->isVisible());
        EXPECT_FALSE(testsupport::child<QLabel>(dialog, "lblRank")->isVisible());
        testsupport::child<QPushButton>(dialog, "cmdCancel")->click();
    }));
    EXPECT_EQ(shown, (QStringList{"only", "other", "  under other"}));
}

// OK with nothing selected shows message 163 and leaves the dialog open; once a node is selected,
// OK closes it and returns that group.
TEST_F(PickerTest, OkWithNothingSelectedKeepsTheDialogOpen)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    int picked = 0;
    ASSERT_TRUE(pick(false, picked, false, 0, nullptr, [&](FMoveToGroup& dialog) {
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].prompt, StringTable::text(163));
        EXPECT_EQ(services.messages[0].style, 48);
        GroupTree::select(*testsupport::child<QTreeWidget>(dialog, "tv"),
                          nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), a));
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_FALSE(dialog.isVisible());
    }));
    EXPECT_EQ(picked, a);
}

// The first pick starts with nothing selected. A double-click on b picks it and remembers its key,
// and the next pick starts with b selected.
TEST_F(PickerTest, RememberedGroupUntilMoveToRoot)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"), a);
    int picked = 0;
    ASSERT_TRUE(pick(false, picked, false, 0, nullptr, [&](FMoveToGroup& dialog) {
        EXPECT_EQ(GroupTree::selected(*testsupport::child<QTreeWidget>(dialog, "tv")), nullptr);
        EXPECT_TRUE(nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), a)->isExpanded());
        // Real mouse events need the window exposed so that visualItemRect maps onto pixels that
        // are actually shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint at =
            testsupport::child<QTreeWidget>(dialog, "tv")
                ->visualItemRect(nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), b))
                .center();
        QTest::mouseClick(testsupport::child<QTreeWidget>(dialog, "tv")->viewport(), Qt::LeftButton,
                          {}, at);
        // The double-click alone ends the pick with b; no OK is pressed.
        QTest::mouseDClick(testsupport::child<QTreeWidget>(dialog, "tv")->viewport(),
                           Qt::LeftButton, {}, at);
    }));
    EXPECT_EQ(picked, b);
    EXPECT_EQ(memory.lastKey, GroupTree::keyOf(b));

    ASSERT_TRUE(pick(false, picked, true, 0, nullptr, [&](FMoveToGroup& dialog) {
        EXPECT_EQ(
            GroupTree::tag(GroupTree::selected(*testsupport::child<QTreeWidget>(dialog, "tv"))), b);
        // Move to root ends the pick with true and group 0, and it clears the remembered key, so
        // the next pick selects nothing.
        testsupport::child<QPushButton>(dialog, "cmdMoveToRoot")->click();
    }));
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(memory.lastKey.isEmpty());

    EXPECT_FALSE(pick(false, picked, false, 0, nullptr, [&](FMoveToGroup& dialog) {
        EXPECT_EQ(GroupTree::selected(*testsupport::child<QTreeWidget>(dialog, "tv")), nullptr);
        dialog.reject();
    }));
    // A remembered group that is gone is passed over.
    memory.lastKey = GroupTree::keyOf(777);
    EXPECT_FALSE(pick(false, picked, false, 0, nullptr, [&](FMoveToGroup& dialog) {
        EXPECT_EQ(GroupTree::selected(*testsupport::child<QTreeWidget>(dialog, "tv")), nullptr);
        dialog.reject();
    }));
}

// While no rank option is chosen, OK is disabled, and neither a click, a direct call to
// cmdOK_Click, a double-click nor Return ends the pick.
TEST_F(PickerTest, WhereARankIsAskedForOkWaitsForOne)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    int picked = 0;
    int rank = -1;
    ASSERT_TRUE(pick(true, picked, false, 0, &rank, [&](FMoveToGroup& dialog) {
        GroupTree::select(*testsupport::child<QTreeWidget>(dialog, "tv"),
                          nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), a));
        EXPECT_FALSE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
        dialog.cmdOK_Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint at =
            testsupport::child<QTreeWidget>(dialog, "tv")
                ->visualItemRect(nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), a))
                .center();
        QTest::mouseDClick(testsupport::child<QTreeWidget>(dialog, "tv")->viewport(),
                           Qt::LeftButton, {}, at);
        QTest::keyClick(testsupport::child<QTreeWidget>(dialog, "tv"), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.OKPressed());
        // Choosing a rank enables OK, and the chosen rank is written to both rank and
        // memory.lastRank.
        dialog.optRank(2)->click();
        EXPECT_TRUE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    }));
    EXPECT_EQ(picked, a);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(memory.lastRank, 2);

    // A remembered rank is chosen from the start; without a rank to ask for, OK waits for none.
    for (const bool pickRank : {true, false}) {
        // No node is selected here: the remembered group a is preselected, and with pickRank the
        // remembered rank 2 is preselected too, so OK is enabled at once.
        ASSERT_TRUE(pick(pickRank, picked, false, 0, &rank, [&](FMoveToGroup& dialog) {
            EXPECT_TRUE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled()) << pickRank;
            testsupport::child<QPushButton>(dialog, "cmdOK")->click();
        }));
    }
}

// The tree keeps the grid's rule: the group the program frames is selected and picked; once
// Ctrl+click took the selection away, OK picks nothing and asks for a group.
TEST_F(PickerTest, TheSelectedGroupIsTheOnePicked)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    const int b = project.db->AddGroup(QStringLiteral("b"));
    struct Case {
        const char* name;
        std::function<void(FMoveToGroup&)> frame; // leaves the frame on a node
        int framed;
        int expected; // 0: nothing picked
    };
    // In the first case, focusing the tree makes a, the first node, current and selected, so OK
    // picks it. In the second, a click and then a Ctrl+click on b leaves b current but unselected,
    // so OK shows one message and keeps the dialog open.
    const Case cases[] = {
        {"the tree takes the focus",
         [](FMoveToGroup& dialog) { testsupport::child<QTreeWidget>(dialog, "tv")->setFocus(); }, a,
         a},
        {"Ctrl+click takes the selection away",
         [&](FMoveToGroup& dialog) {
             const QPoint at =
                 testsupport::child<QTreeWidget>(dialog, "tv")
                     ->visualItemRect(nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), b))
                     .center();
             QTest::mouseClick(testsupport::child<QTreeWidget>(dialog, "tv")->viewport(),
                               Qt::LeftButton, {}, at);
             QTest::mouseClick(testsupport::child<QTreeWidget>(dialog, "tv")->viewport(),
                               Qt::LeftButton, Qt::ControlModifier, at);
             EXPECT_TRUE(testsupport::child<QTreeWidget>(dialog, "tv")->selectedItems().isEmpty());
         },
         b, 0},
    };
    for (const Case& c : cases) {
        int picked = 0;
        // Reset for each case so that no remembered key preselects a node and the message count
        // belongs to this case alone.
        memory.lastKey.clear();
        services.messages.clear();
        EXPECT_EQ(
            pick(
                false, picked, false, 0, nullptr,
                [&](FMoveToGroup& dialog) {
                    // Focus and modifier clicks only act on the active window, so the test waits
                    // until the dialog is active.
                    dialog.activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                    c.frame(dialog);
                    ASSERT_NE(testsupport::child<QTreeWidget>(dialog, "tv")->currentItem(), nullptr)
                        << c.name;
                    EXPECT_EQ(GroupTree::tag(
                                  testsupport::child<QTreeWidget>(dialog, "tv")->currentItem()),
                              c.framed)
                        << c.name;
                    testsupport::child<QPushButton>(dialog, "cmdOK")->click();
                    // The dialog stays open only when nothing was picked, and it is then cancelled
                    // so that the pick returns false.
                    EXPECT_EQ(dialog.isVisible(), c.expected == 0) << c.name;
                    if (dialog.isVisible())
                        testsupport::child<QPushButton>(dialog, "cmdCancel")->click();
                }),
            c.expected != 0)
            << c.name;
        EXPECT_EQ(picked, c.expected) << c.name;
        EXPECT_EQ(services.messages.size(), c.expected == 0 ? 1u : 0u) << c.name;
    }
}

// Closing the window acts as cancel even with a node selected: the pick returns false, picked
// stays 0 and nothing is remembered.
TEST_F(PickerTest, CloseBoxIsCancel)
{
    const int a = project.db->AddGroup(QStringLiteral("a"));
    int picked = 0;
    EXPECT_FALSE(pick(false, picked, false, 0, nullptr, [&](FMoveToGroup& dialog) {
        GroupTree::select(*testsupport::child<QTreeWidget>(dialog, "tv"),
                          nodeOf(*testsupport::child<QTreeWidget>(dialog, "tv"), a));
        dialog.close();
    }));
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(memory.lastKey.isEmpty());
}

// The window title and caption label come from the first two arguments of ShowPicker, and
// OKPressed stays false after a reject.
TEST_F(PickerTest, CaptionsOfTheCall)
{
    project.db->AddGroup(QStringLiteral("a"));
    services.onDialog = [&](QDialog& dialog) {
        auto& picker = static_cast<FMoveToGroup&>(dialog);
        EXPECT_EQ(picker.windowTitle(), StringTable::text(169));
        EXPECT_EQ(testsupport::child<QLabel>(picker, "lblCaption")->text(), StringTable::text(170));
        dialog.reject();
    };
    FMoveToGroup picker;
    picker.init(&services, project.db.get(), &memory);
    int picked = 0;
    EXPECT_FALSE(
        picker.ShowPicker(StringTable::text(169), StringTable::text(170), false, picked, true, 0));
    EXPECT_FALSE(picker.OKPressed());
}

namespace {

// The main window's side of the keyword pages with the real picker.
class PickerOwner final : public kwtest::PagesOwner {
public:
    PickerOwner(ScriptedServices& services, zentrel::DBaser& db)
        : m_services(services)
        , m_db(db)
    {
    }
    bool PickGroup(QWidget*, const QString& caption, const QString& prompt, bool withRank,
                   int& group, int& relevancy) override
    {
        FMoveToGroup picker;
        picker.init(&m_services, &m_db, &memory);
        return picker.ShowPicker(caption, prompt, withRank, group, false, 0, &relevancy);
    }
    GroupPickMemory memory;

private:
    ScriptedServices& m_services;
    zentrel::DBaser& m_db;
};

} // namespace

// The raw candidates page (type 0, tab 2) and the kept page (type 2, tab 3) share one store.
// Keywords start with relevancy -1, which relevancyOf confirms later.
TEST(PutToGroup, FromTheCandidatesPageWithAndWithoutARank)
{
    kwtest::Project project;
    ScriptedServices services;
    PickerOwner owner(services, *project.db);
    ucKW raw;
    ucKW kws;
    raw.setPageType(0);
    kws.setPageType(2);
    owner.tabs = {{2, &raw}, {3, &kws}};
    const int blue = project.add(QStringLiteral("blue"), 5, -1);
    const int red = project.add(QStringLiteral("red"), 6, -1);
    const int group = project.db->AddGroup(QStringLiteral("colours"));
    raw.init(project.store.get(), &services, &owner);
    kws.init(project.store.get(), &services, &owner);
    auto inGroup = [&](int id) {
        return project.db->ProjectDB()
                   ->scalar(QStringLiteral("SELECT count(*) FROM KWGroup WHERE fkKW=? AND "
                                           "fkGroup=?"),
                            {id, group})
                   .toInt() == 1;
    };
    // Selects just the row that holds this keyword id on the raw page.
    auto selectOnly = [&](int id) { raw.selectRows({raw.model()->rowOfId(id)}); };
    auto pickGroupWithRank = [&](int rank) {
        // rank is copied into the handler because the handler is kept in services after this
        // lambda returns.
        services.onDialog = [&, rank](QDialog& dialog) {
            auto& picker = static_cast<FMoveToGroup&>(dialog);
            EXPECT_TRUE(picker.optRank(1)->isVisible());
            GroupTree::select(*testsupport::child<QTreeWidget>(picker, "tv"),
                              nodeOf(*testsupport::child<QTreeWidget>(picker, "tv"), group));
            // A rank of 0 means no option is clicked, so OK stays refused.
            if (rank > 0)
                picker.optRank(rank)->click();
            testsupport::child<QPushButton>(picker, "cmdOK")->click();
            // If OK was refused, cancelling ends the modal pick.
            if (picker.isVisible())
                testsupport::child<QPushButton>(picker, "cmdCancel")->click();
        };
    };

    // No rank chosen: OK does nothing, and the user can only cancel.
    selectOnly(blue);
    // The cancelled pick leaves blue ungrouped, at relevancy -1, still on the raw page and with
    // nothing logged.
    pickGroupWithRank(0);
    raw.mnuAddToGroup_Click();
    EXPECT_FALSE(inGroup(blue));
    EXPECT_EQ(project.relevancyOf(blue), -1);
    EXPECT_GE(raw.model()->rowOfId(blue), 0);
    EXPECT_FALSE(services.logged(QStringLiteral("ucKW.mnuAddToGroup_Click")));

    // A rank: kept, on the kept page, in the group.
    selectOnly(red);
    // Rank 4 groups red, sets its relevancy to 4 and moves it from the raw page to the kept page.
    pickGroupWithRank(4);
    raw.mnuAddToGroup_Click();
    EXPECT_TRUE(inGroup(red));
    EXPECT_EQ(project.relevancyOf(red), 4);
    EXPECT_LT(raw.model()->rowOfId(red), 0);
    EXPECT_GE(kws.model()->rowOfId(red), 0);
}

// Runs the same flow through the main window's own wiring and its shared pick memory.
TEST(PutToGroup, ThroughTheMainWindowsPicker)
{
    testsupport::WiredWindow wired;
    FMain& window = wired.window;
    ASSERT_TRUE(window.Form_Load());
    auto* candidates = dynamic_cast<KWPageHost*>(window.page(Tab::Raw));
    ASSERT_NE(candidates, nullptr);
    zentrel::CKeyedCollection kws;
    kws.Add(QStringLiteral("green tea"));
    zentrel::CDataNode operation;
    window.database()->AddKWs(kws, operation);
    const int group = window.database()->AddGroup(QStringLiteral("drinks"));
    window.RefreshTab(Tab::Raw);
    ucKW* raw = testsupport::child<ucKW>(candidates, "kwPage");
    ASSERT_EQ(raw->model()->rowCount(), 1);
    const int id = raw->model()->rowAt(0).id;
    raw->selectRows({0});

    // Registered before the menu action so that it handles the FMoveToGroup the action opens.
    testsupport::onModal<FMoveToGroup>([&](FMoveToGroup* picker) {
        EXPECT_EQ(picker->windowTitle(), StringTable::text(166));
        GroupTree::select(*testsupport::child<QTreeWidget>(picker, "tv"),
                          nodeOf(*testsupport::child<QTreeWidget>(picker, "tv"), group));
        picker->optRank(5)->click();
        testsupport::child<QPushButton>(picker, "cmdOK")->click();
    });
    raw->mnuAddToGroup_Click();
    // Once grouped with a rank, the keyword leaves the candidates page, its Keyword row holds
    // relevancy 5, and the owner remembers both the group key and the rank.
    EXPECT_EQ(raw->model()->rowCount(), 0);
    EXPECT_EQ(window.database()
                  ->ProjectDB()
                  ->scalar(QStringLiteral("SELECT Relevancy FROM Keyword WHERE pkKeyword=?"), {id})
                  .toInt(),
              5);
    EXPECT_EQ(wired.wiring.owner()->groupPicks().lastKey, GroupTree::keyOf(group));
    EXPECT_EQ(wired.wiring.owner()->groupPicks().lastRank, 5);
    window.close();
}

// A 300-character name is refused: no group is made, one entry is logged at level 0 from
// FMoveToGroup.ShowPicker, and no override cursor is left set.
TEST_F(PickerTest, RefusedFirstGroupIsLoggedAndPicksNothing)
{
    services.inputs = {QString(300, QLatin1Char('x'))};
    int picked = 0;
    EXPECT_FALSE(pick(false, picked));
    EXPECT_EQ(groupCount(), 0);
    ASSERT_EQ(services.log.size(), 1u);
    EXPECT_EQ(services.log[0].source, QStringLiteral("FMoveToGroup.ShowPicker"));
    EXPECT_EQ(services.log[0].level, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Three candidates go into Roses, which already holds two keywords, and the group page's count
// rises from 2 to 5.
TEST(PutToGroup, CandidatesPutIntoAGroupAreCountedThere)
{
    kwtest::Project project;
    ScriptedServices services;
    PickerOwner owner(services, *project.db);
    const int roses = project.db->AddGroup(QStringLiteral("Roses"));
    for (const char* kw : {"red roses", "white roses"})
        project.group({project.add(QString::fromLatin1(kw), 50, 3)}, roses);
    QList<int> candidates;
    for (const char* kw : {"roses delivery", "cheap roses", "roses online"})
        candidates << project.add(QString::fromLatin1(kw), 10, -1);
    ucKW raw;
    raw.setPageType(0);
    ucGroups groups;
    // Tab 4 is the groups page's inner keyword list, named "KWs".
    owner.tabs = {{2, &raw}, {4, testsupport::child<ucKW>(groups, "KWs")}};
    raw.init(project.store.get(), &services, &owner);
    GroupPickMemory memory;
    groups.init(project.db.get(), project.store.get(), &services, &owner, &memory);
    // The groups page opens on Roses, the only group, so its list and total label show that group.
    ASSERT_EQ(testsupport::child<ucKW>(groups, "KWs")->GroupId(), roses);
    EXPECT_EQ(
        testsupport::child<QLabel>(testsupport::child<ucKW>(groups, "KWs"), "lblTotal")->text(),
        QStringLiteral("Total in group: 2 keyword(s). "));

    raw.selectRows({0, 1, 2});
    int shown = 0;
    services.onDialog = [&](QDialog& dialog) {
        auto& picker = static_cast<FMoveToGroup&>(dialog);
        ++shown;
        GroupTree::select(*testsupport::child<QTreeWidget>(picker, "tv"),
                          nodeOf(*testsupport::child<QTreeWidget>(picker, "tv"), roses));
        testsupport::child<QPushButton>(picker, "cmdOK")->click(); // no rank yet: nothing
        EXPECT_TRUE(picker.isVisible());
        picker.optRank(3)->click();
        testsupport::child<QPushButton>(picker, "cmdOK")->click();
    };
    // One dialog handles all three selected rows: shown stays 1, the raw page empties, and every
    // candidate gets rank 3.
    raw.mnuAddToGroup_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(raw.model()->rowCount(), 0);
    EXPECT_EQ(testsupport::child<ucKW>(groups, "KWs")->model()->rowCount(), 5);
    EXPECT_EQ(
        testsupport::child<QLabel>(testsupport::child<ucKW>(groups, "KWs"), "lblTotal")->text(),
        QStringLiteral("Total in group: 5 keyword(s). "));
    for (const int id : candidates)
        EXPECT_EQ(project.relevancyOf(id), 3);
}
