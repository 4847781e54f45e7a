/*
 * Drives the real main window, with its real keyword pages, through each way of changing pages and
 * checks where the keyboard focus lands. Each test builds a fresh Window fixture. The fixture
 * loads the window, stores one unranked candidate and one kept keyword, refreshes the pages that
 * list them, and makes the window active. Its helpers imitate the user: a tab click, a wheel notch
 * over the tab bar, or a key sent to whatever widget has the focus. Keys therefore test focus as
 * it really is, and a key reaching a hidden page would show up as a wrong database change.
 */
#include <functional>

#include <QApplication>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWPageHost.h"
#include "app/keywords/ucKW.h"
#include "app/shell/FMain.h"
#include "app/shell/StatusPanel.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "engine/database/MParser.h"
#include "tests/support/Child.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

namespace {

// The real main window with its keyword pages, one candidate and one kept keyword.
struct Window : testsupport::WiredWindow {
    int candidate = 0;
    int kept = 0;

    Window()
    {
        EXPECT_TRUE(window.Form_Load());
        // A negative relevancy is stored as NULL, which leaves the keyword an unranked candidate.
        candidate = add(QStringLiteral("blue candidate"), -1);
        kept = add(QStringLiteral("kept widget"), 4);
        // The grids only list rows after a refresh, so these three tabs are refreshed before any
        // test selects a row.
        for (const int tab : {Tab::Raw, Tab::KWs, Tab::Banned})
            window.RefreshTab(tab);
        window.show();
        // key() sends to QApplication::focusWidget(), and there is none unless the window is
        // active.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Returns the id of the new Keyword row. A relevancy below zero becomes a null QVariant, so
    // the column is NULL.
    int add(const QString& kw, int relevancy) const
    {
        return static_cast<int>(window.database()->ProjectDB()->addRow(
            QStringLiteral("Keyword"),
            {QStringLiteral("KW"), QStringLiteral("Normalized"), QStringLiteral("Relevancy"),
             QStringLiteral("Searches")},
            {kw, zentrel::MParser::NormalizeKW(kw), relevancy < 0 ? QVariant() : relevancy, 100}));
    }
    int relevancyOf(int id) const
    {
        const QVariant value = window.database()->ProjectDB()->scalar(
            QStringLiteral("SELECT Relevancy FROM Keyword WHERE pkKeyword=?"), {id});
        // NULL reads back as -1, matching the value add() takes for an unranked candidate.
        return value.isNull() ? -1 : value.toInt();
    }
    ucKW* kwPage(int number) const
    {
        // Gives null when the page is not a KWPageHost, and child<ucKW> is never reached then.
        auto* host = dynamic_cast<KWPageHost*>(window.page(number));
        return host != nullptr ? testsupport::child<ucKW>(host, "kwPage") : nullptr;
    }
    void clickTab(int number)
    {
        QTabBar* ts = testsupport::child<QTabBar>(window, "ts");
        // Tab numbers start at 1 and tab bar indexes at 0, so number 3 clicks index 2.
        QTest::mouseClick(ts, Qt::LeftButton, {}, ts->tabRect(number - 1).center());
    }
    void wheelTabs(int steps) // a positive step goes to the tab on the left
    {
        QTabBar* ts = testsupport::child<QTabBar>(window, "ts");
        const QPointF at = ts->tabRect(0).center();
        // One step is a vertical angle delta of 120, one ordinary wheel notch. A step of -1 moves
        // one tab to the right.
        QWheelEvent wheel(at, ts->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the wheel event synchronously, so the page has changed when this
        // returns.
        QApplication::sendEvent(ts, &wheel);
    }
    // A key as the keyboard gives it: to the widget with the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        // A failed ASSERT here ends only this helper, but gtest still marks the test as failed.
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
};

} // namespace

TEST(FMainFocus, EveryWayOfSwitchingPagesFocusesThePageOnShow)
{
    Window w;
    struct Route {
        const char* name;
        std::function<void(Window&)> toCandidates;
        std::function<void(Window&)> toKeywords;
    };
    // Each route has a step that leaves the first landing page on show and a step that then
    // reaches the Keywords page. Ctrl+Tab goes right from Candidates, Ctrl+Shift+Tab goes left
    // from Groups, and a -1 wheel step goes right from Candidates.
    const Route routes[] = {
        {"tab click", [](Window& w) { w.clickTab(Tab::Raw); },
         [](Window& w) { w.clickTab(Tab::KWs); }},
        {"Ctrl+Tab", [](Window& w) { w.clickTab(Tab::Raw); },
         [](Window& w) { w.key(Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+Shift+Tab", [](Window& w) { w.clickTab(Tab::Groups); },
         [](Window& w) { w.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"status panel", [](Window& w) { QTest::mouseClick(w.window.panel(1), Qt::LeftButton); },
         [](Window& w) { w.clickTab(Tab::KWs); }},
        {"mouse wheel", [](Window& w) { w.clickTab(Tab::Raw); },
         [](Window& w) { w.wheelTabs(-1); }},
    };
    for (const Route& route : routes) {
        // Starting every route from the help page makes the first step a real change of page.
        w.clickTab(Tab::Help);
        route.toCandidates(w);
        const int first = w.window.currentPage();
        // Only routes that land on Candidates (page 2) check its grid. The Ctrl+Shift+Tab route
        // lands on Groups and skips this check.
        if (first == 2) {
            EXPECT_EQ(QApplication::focusWidget(),
                      testsupport::child<KWGridView>(w.kwPage(2), "lv"))
                << route.name;
        }
        route.toKeywords(w);
        ASSERT_EQ(w.window.currentPage(), Tab::KWs) << route.name;
        // The tab bar has to follow the page: index 2 is the third tab, Keywords.
        EXPECT_EQ(testsupport::child<QTabBar>(w.window, "ts")->currentIndex(), 2) << route.name;
        EXPECT_FALSE(w.window.pageWidget(Tab::KWs)->isHidden()) << route.name;
        // The Keywords grid, not the candidates' grid that may have had the focus a moment before,
        // must now hold the focus.
        EXPECT_EQ(QApplication::focusWidget(), testsupport::child<KWGridView>(w.kwPage(3), "lv"))
            << route.name;
    }
}

TEST(FMainFocus, TheWheelOverTheTabsMovesThePageWithTheTab)
{
    Window w;
    w.clickTab(Tab::KWs);
    // A +1 wheel step from Keywords goes one tab left, to Candidates. The page, the tab and the
    // menus must all follow the tab bar.
    w.wheelTabs(1);
    EXPECT_EQ(testsupport::child<QTabBar>(w.window, "ts")->currentIndex(), 1);
    EXPECT_EQ(w.window.currentPage(), Tab::Raw);
    EXPECT_FALSE(w.window.pageWidget(Tab::Raw)->isHidden());
    EXPECT_TRUE(w.window.pageWidget(Tab::KWs)->isHidden());
    EXPECT_TRUE(w.window.menuItem(QStringLiteral("mnuCopy"))->isEnabled());
}

TEST(FMainFocus, KeysActOnThePageOnShowOnly)
{
    Window w;
    w.clickTab(Tab::Raw);
    ucKW* candidates = w.kwPage(2);
    // This selects the candidate's row and also makes it the current index, so a hidden page that
    // reacted to keys would have something to act on.
    candidates->selectRows({0});
    testsupport::child<KWGridView>(candidates, "lv")
        ->selectionModel()
        ->setCurrentIndex(candidates->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    w.clickTab(Tab::KWs);
    ucKW* keywords = w.kwPage(3);
    // Only the kept keyword is listed on the Keywords page; the unranked candidate is not.
    ASSERT_EQ(keywords->model()->rowCount(), 1);
    keywords->selectRows({0});
    w.key(Qt::Key_Delete); // bans on the Keywords page
    // Delete on Keywords sets the kept row's relevancy to 0 and leaves the candidate NULL, read
    // back as -1.
    EXPECT_EQ(w.relevancyOf(w.candidate), -1);
    EXPECT_EQ(w.relevancyOf(w.kept), 0);

    // Ctrl+F reaches the page on show, which asks for the pattern; the hidden page asks nothing.
    w.script.clear();
    w.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(w.script.shown(MsgService::Kind::Input).size(), 1);

    // The status panel gives the candidates' grid the focus: Ctrl+4 ranks the candidate.
    QTest::mouseClick(w.window.panel(1), Qt::LeftButton);
    ASSERT_EQ(w.window.currentPage(), Tab::Raw);
    candidates->selectRows({0});
    w.key(Qt::Key_4, Qt::ControlModifier);
    // Ctrl+4 stores relevancy 4 for the selected candidate, which shows the status panel click
    // left the focus in that grid.
    EXPECT_EQ(w.relevancyOf(w.candidate), 4);
    w.window.close();
}
