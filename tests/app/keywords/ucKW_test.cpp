/*
 * Tests the keyword page widget ucKW through its public commands, key presses and mouse clicks.
 * Most tests run three pages (candidates, kept and banned) on a real project store with
 * ScriptedServices and a recording PagesOwner. A few tests use MemoryStore, a store wrapper that
 * records the ids it is handed, or the fully wired main window. Tests change the Keyword table
 * directly, refresh a page, and check its rows, its selection, its current row (the frame), its
 * labels, the owner's refresh order and what the services recorded. The frame and the selection
 * are checked separately throughout, because many commands depend on which row a page frames and
 * picks after a refresh or a rank.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/keywords/FExportParams.h"
#include "app/keywords/FReorderWords.h"
#include "app/keywords/FReorderWordsL.h"
#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWPageHost.h"
#include "app/shell/FMain.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "engine/database/MParser.h"
#include "tests/app/keywords/KWProjectFixture.h"
#include "tests/app/keywords/KWTestDoubles.h"
#include "tests/support/Child.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

namespace {

using kwtest::MemoryStore;
using kwtest::PagesOwner;
using kwtest::ScriptedServices;

// The three pages of the main window on one store.
class PagesTest : public testing::Test {
protected:
    kwtest::Project project;
    // A reference into project, so project must be declared, and built, before it.
    KWStore& store = *project.store;
    ScriptedServices services;
    PagesOwner owner;
    QTemporaryDir dir;
    QWidget window;
    // The pages are children of window, which deletes them when it is destroyed. window is
    // destroyed before owner, services and project, which the pages hold.
    ucKW* raw = new ucKW(&window);
    ucKW* kws = new ucKW(&window);
    ucKW* banned = new ucKW(&window);

    // Each page gets its type before init. The tab map lets the owner's RefreshTab reach the three
    // pages, and temporary names land in this test's own folder.
    void SetUp() override
    {
        services.tempFolder = dir.path();
        raw->setPageType(0);
        kws->setPageType(2);
        banned->setPageType(3);
        owner.tabs = {{2, raw}, {3, kws}, {5, banned}};
        window.resize(800, 600);
        for (ucKW* page : {raw, kws, banned})
            page->resize(700, 500);
    }
    void initAll()
    {
        // All three pages share one store, one set of services and one owner, so a rank on one
        // page can refresh the others.
        for (ucKW* page : {raw, kws, banned})
            page->init(&store, &services, &owner);
    }
    // The keyword column in the model's current row order.
    static QStringList keywords(const ucKW* page)
    {
        QStringList list;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            list << page->model()->rowAt(r).keyword;
        return list;
    }
    static QStringList selected(const ucKW* page)
    {
        QStringList list;
        for (const int row : page->selectedRows())
            list << page->model()->rowAt(row).keyword;
        return list;
    }
    // Selects every row whose keyword is listed. The frame is then moved to the first of them with
    // NoUpdate, so the selection is left unchanged. An empty list selects nothing and leaves the
    // frame where it was.
    static void selectKeywords(ucKW* page, const QStringList& kws)
    {
        QList<int> rows;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            if (kws.contains(page->model()->rowAt(r).keyword))
                rows << r;
        page->selectRows(rows);
        if (!rows.isEmpty())
            testsupport::child<KWGridView>(page, "lv")
                ->selectionModel()
                ->setCurrentIndex(page->model()->index(rows.first(), 0),
                                  QItemSelectionModel::NoUpdate);
    }
    static QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(PagesTest, TotalsHintsAndCaps)
{
    // The counts start from an empty project. The panel shows the saved icon while no candidate
    // awaits a rank.
    initAll();
    EXPECT_EQ(testsupport::child<QLabel>(raw, "lblRawDescription")->text(), StringTable::text(186));
    EXPECT_EQ(owner.panel1Text, QStringLiteral("Awaiting for rank: 0 keyword(s)"));
    EXPECT_EQ(owner.panel1.cacheKey(), owner.saved.cacheKey());
    EXPECT_EQ(testsupport::child<QLabel>(raw, "lblTotal")->text(),
              QStringLiteral("Total: 0 keyword(s). "));

    // Three candidates switch the description text and the panel icon to the attention one. Fifty
    // candidates switch the description to a third text.
    for (int i = 0; i < 3; ++i)
        project.add(QStringLiteral("candidate %1").arg(i), i * 100, -1);
    raw->Refresh();
    EXPECT_EQ(testsupport::child<QLabel>(raw, "lblRawDescription")->text(), StringTable::text(187));
    EXPECT_EQ(owner.panel1Text, QStringLiteral("Awaiting for rank: 3 keyword(s)"));
    EXPECT_EQ(owner.panel1.cacheKey(), owner.attention.cacheKey());
    for (int i = 3; i < 50; ++i)
        project.add(QStringLiteral("candidate %1").arg(i), i, -1);
    raw->Refresh();
    EXPECT_EQ(testsupport::child<QLabel>(raw, "lblRawDescription")->text(), StringTable::text(185));

    // 1005 banned rows exceed the banned page's cap of 1000. The grid stops at the cap and the
    // total label says ">1000" rather than the real number.
    for (int i = 0; i < 1005; ++i)
        project.add(QStringLiteral("banned %1").arg(i), i, 0);
    banned->Refresh();
    EXPECT_EQ(banned->RowCap(), 1000);
    EXPECT_EQ(banned->model()->rowCount(), 1000);
    EXPECT_EQ(testsupport::child<QLabel>(banned, "lblTotal")->text(),
              QStringLiteral("Total: >1000 keywords. "));
    // The kept page has a much higher cap of 32000.
    EXPECT_EQ(kws->RowCap(), 32000);

    // A page of type 1 on the same store, which holds candidates and banned rows, shows none of
    // them.
    ucKW unused;
    unused.setPageType(1);
    unused.init(&store, &services, &owner);
    EXPECT_EQ(unused.model()->rowCount(), 0);
    EXPECT_EQ(ucKW::PageTypeToTab(1), 0);
}

TEST_F(PagesTest, RefreshInPlaceKeepsTheSelection)
{
    // All three keywords are kept with the same relevancy, so searches alone order them: alpha,
    // beta, gamma.
    const int a = project.add(QStringLiteral("alpha"), 900, 2);
    project.add(QStringLiteral("beta"), 300, 2);
    const int c = project.add(QStringLiteral("gamma"), 30, 2);
    initAll();
    selectKeywords(kws, {"alpha", "gamma"});
    project.setSearches(c, 90000); // gamma's score changes: it moves up
    // 901 searches give the same one-decimal score text as 900, so alpha's row text still reads
    // "30.0" after the refresh.
    project.setSearches(a, 901);   // alpha's score text stays
    kws->Refresh();
    // The rows are re-sorted by the new counts, and the selection follows the keywords, not their
    // old row numbers.
    EXPECT_EQ(keywords(kws), (QStringList{"gamma", "alpha", "beta"}));
    EXPECT_EQ(selected(kws), (QStringList{"gamma", "alpha"}));
    EXPECT_EQ(kws->model()->index(1, KWGridModel::Searches).data().toString(),
              QStringLiteral("30.0"));
}

TEST_F(PagesTest, RankingMovesKeywordsBetweenPages)
{
    for (const char* kw : {"soft toys", "soft blue toys", "hard toys", "toy shop"})
        project.add(QString::fromLatin1(kw), 100, -1);
    initAll();
    ASSERT_EQ(raw->model()->rowCount(), 4);
    selectKeywords(raw, {"soft toys", "hard toys", "toy shop"});
    // The grid must have the focus for the Ctrl+digit key press to reach the page's rank handling.
    testsupport::child<KWGridView>(raw, "lv")->setFocus();
    owner.refreshed.clear();
    // The first single-time message is answered unticked, so it will be shown again on the next
    // rank.
    services.singleTimeAnswers = {false};
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_3, Qt::ControlModifier);
    // A rank from the candidates page refreshes the candidates, the kept page and the groups, in
    // that order.
    EXPECT_EQ(owner.refreshed, (std::vector<int>{Tab::Raw, Tab::KWs, Tab::Groups}));
    EXPECT_EQ(keywords(raw), QStringList{"soft blue toys"});
    EXPECT_EQ(keywords(kws).size(), 3);
    // The first kept row's relevancy column shows the rank's name, not its number.
    EXPECT_EQ(kws->model()->index(0, KWGridModel::Relevancy).data().toString(),
              QStringLiteral("More or Less"));
    EXPECT_EQ(services.singleTimeShown, 1);
    EXPECT_EQ(services.lastSingleTime, StringTable::text(137));

    // Not ticked: shown again; ticked: stored, and never again.
    project.add(QStringLiteral("next"), 5, -1);
    raw->Refresh();
    selectKeywords(raw, {"next"});
    // This answer ticks the box. The choice is then stored as -1 under the program key and the
    // message is not shown again.
    services.singleTimeAnswers = {true};
    raw->cmdRank_Click(4);
    EXPECT_EQ(services.singleTimeShown, 2);
    EXPECT_EQ(services.settings[KWServices::ProgramKey() +
                                QStringLiteral("Do not show Keywords Moved message")],
              QStringLiteral("-1"));
    selectKeywords(raw, {"soft blue toys"});
    raw->cmdRank_Click(5);
    EXPECT_EQ(services.singleTimeShown, 2);
    // A new page reads the stored choice through the same services, so its rank shows no message
    // either.
    ucKW later; // a later run reads the stored choice
    later.setPageType(0);
    project.add(QStringLiteral("later"), 5, -1);
    later.init(&store, &services, &owner);
    selectKeywords(&later, {"later"});
    later.cmdRank_Click(2);
    EXPECT_EQ(services.singleTimeShown, 2);

    // Ban from the kept page, then take back from the banned page.
    selectKeywords(kws, {"hard toys"});
    owner.refreshed.clear();
    // Rank 0 from the kept page bans. The refresh order now ends with the banned page instead of
    // starting with the candidates.
    kws->cmdRank_Click(0);
    EXPECT_EQ(owner.refreshed, (std::vector<int>{Tab::KWs, Tab::Groups, Tab::Banned}));
    EXPECT_EQ(keywords(banned), QStringList{"hard toys"});
    selectKeywords(banned, {"hard toys"});
    owner.refreshed.clear();
    // Rank 1 on the banned page brings the keyword back and refreshes the same three tabs.
    banned->cmdRank_Click(1);
    EXPECT_EQ(owner.refreshed, (std::vector<int>{Tab::KWs, Tab::Groups, Tab::Banned}));
    EXPECT_TRUE(keywords(banned).isEmpty());

    // Insert takes the selection, as the simple mode's caption says.
    const int inserted = project.add(QStringLiteral("inserted"), 5, -1);
    raw->Refresh();
    selectKeywords(raw, {"inserted"});
    // Insert gives the selected candidate relevancy 4, which moves it to the kept page.
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert);
    EXPECT_EQ(project.relevancyOf(inserted), 4);
    EXPECT_TRUE(keywords(kws).contains(QStringLiteral("inserted")));
}

TEST_F(PagesTest, TheGridsKeysWinOverTheMenuShortcuts)
{
    QMainWindow main;
    // Menu actions with the same shortcuts as the grid's own keys. The spies prove they never fire
    // while the page handles the keys.
    QMenu* edit = main.menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* del = edit->addAction(QStringLiteral("&Delete"));
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    QAction* find = edit->addAction(QStringLiteral("&Find..."));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QSignalSpy deletes(del, &QAction::triggered);
    QSignalSpy finds(find, &QAction::triggered);
    // Created without a parent. setCentralWidget then makes the window its owner.
    auto* page = new ucKW;
    page->setPageType(2);
    main.setCentralWidget(page);
    project.add(QStringLiteral("kept one"), 10, 3);
    project.add(QStringLiteral("kept two"), 20, 3);
    // The tab map is replaced so that refreshes reach this page and the banned page.
    owner.tabs = {{3, page}, {5, banned}};
    page->init(&store, &services, &owner);
    banned->init(&store, &services, &owner);
    main.show();
    // The window must be exposed and active for its menu shortcuts to be live, and only then does
    // the test mean something.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    testsupport::child<KWGridView>(page, "lv")->setFocus();
    selectKeywords(page, {"kept one"});
    QTest::keyClick(testsupport::child<KWGridView>(page, "lv"), Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 0);
    EXPECT_TRUE(services.messages.empty()); // no delete question: Delete bans here
    EXPECT_EQ(keywords(page), QStringList{"kept two"});
    EXPECT_EQ(keywords(banned), QStringList{"kept one"});

    // Ctrl+F on the grid opens the page's find prompt. The scripted answer "two" selects "kept
    // two".
    services.inputs = {QStringLiteral("two")};
    QTest::keyClick(testsupport::child<KWGridView>(page, "lv"), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds.count(), 0);
    EXPECT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(selected(page), QStringList{"kept two"});

    // Elsewhere on the page its keys still run once.
    testsupport::child<QPushButton>(page, "cmdAdd")->setFocus();
    services.inputs = {QStringLiteral("one")};
    // With the focus on a page button, Ctrl+F still runs the page's find once, and the menu action
    // still does not fire.
    QTest::keyClick(testsupport::child<QPushButton>(page, "cmdAdd"), Qt::Key_F,
                    Qt::ControlModifier);
    EXPECT_EQ(finds.count(), 0);
    EXPECT_EQ(services.prompts.size(), 2u);

    // Delete on the banned page asks and deletes.
    selectKeywords(banned, {"kept one"});
    testsupport::child<KWGridView>(banned, "lv")->setFocus();
    // The first delete question is answered Cancel, which keeps the row. The second is answered
    // OK, which deletes it.
    services.msgAnswers = {KWServices::Cancel, KWServices::OK};
    QTest::keyClick(testsupport::child<KWGridView>(banned, "lv"), Qt::Key_Delete);
    EXPECT_EQ(keywords(banned), QStringList{"kept one"});
    QTest::keyClick(testsupport::child<KWGridView>(banned, "lv"), Qt::Key_Delete);
    EXPECT_TRUE(keywords(banned).isEmpty());
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].prompt, StringTable::text(129));
    EXPECT_EQ(services.messages[0].style, 49);
    // "kept one" was the first row added to this fresh project, so it is the row with id 1, and it
    // is now gone from the table.
    EXPECT_FALSE(project.exists(1));
}

TEST_F(PagesTest, FindFindNextAndSelectByWords)
{
    // All rows have equal searches and relevancy, so they keep the order in which they were added,
    // and find moves through them in this order.
    for (const char* kw : {"soft toys", "hard toys", "soft blue toys", "blue widgets",
                           "widgets in blue", "Soft cushions", "toy shop"})
        project.add(QString::fromLatin1(kw), 100, 2);
    initAll();
    services.inputs = {QStringLiteral("soft")};
    kws->mnuFindKW_Click();
    EXPECT_EQ(selected(kws), QStringList{"soft toys"});
    // "Find next" continues after the framed row. "Soft cushions" is skipped, so matching is
    // case-sensitive.
    kws->mnuFindNextKW_Click();
    EXPECT_EQ(selected(kws), QStringList{"soft blue toys"});
    // After the last match, further "find next" calls select nothing and never start again from
    // the top.
    kws->mnuFindNextKW_Click(); // no wrap-around: nothing is selected
    EXPECT_TRUE(selected(kws).isEmpty());
    kws->mnuFindNextKW_Click();
    EXPECT_TRUE(selected(kws).isEmpty());

    // The upper-case pattern finds nothing for the same case-sensitive reason.
    services.inputs = {QStringLiteral("SOFT")};
    kws->MenuEvent(QStringLiteral("CS_MENU_FIND"), 0);
    EXPECT_TRUE(selected(kws).isEmpty());

    // A pattern containing a blank is used as typed. Here ? stands for one character, so "toy
    // s?op" matches "toy shop".
    services.inputs = {QStringLiteral("toy s?op")}; // with a blank: as typed
    kws->mnuFindKW_Click();
    EXPECT_EQ(selected(kws), QStringList{"toy shop"});
    kws->MenuEvent(QStringLiteral("CS_MENU_FIND_NEXT"), 0);
    EXPECT_TRUE(selected(kws).isEmpty());

    // An unclosed bracket is an invalid pattern. It produces one message starting "Invalid pattern
    // string" and a log entry under the command's source.
    services.inputs = {QStringLiteral("[abc")};
    kws->mnuFindKW_Click();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Invalid pattern string")));
    EXPECT_TRUE(services.logged(QStringLiteral("ucKW.mnuFindKW_Click")));

    // Selection by words ignores extra blanks and word order, so both keywords containing
    // "widgets" and "blue" are selected.
    services.inputs = {QStringLiteral("  widgets  blue ")};
    kws->mnuSelectByWildCard_Click();
    EXPECT_EQ(selected(kws), (QStringList{"blue widgets", "widgets in blue"}));

    // No keyword contains all four words, and "#" matches none, so both leave the selection empty.
    services.inputs = {QStringLiteral("a b c d")};
    kws->mnuSelectByWildCard_Click();
    EXPECT_TRUE(selected(kws).isEmpty());
    services.inputs = {QStringLiteral("#")};
    kws->MenuEvent(QStringLiteral("CS_MENU_SELECT"), 0);
    EXPECT_TRUE(selected(kws).isEmpty());
}

TEST_F(PagesTest, ReorderWords)
{
    const int two = project.add(QStringLiteral("blue widgets"), 500, 4);
    const int three = project.add(QStringLiteral("cheap blue widgets"), 400, 4);
    const int five = project.add(QStringLiteral("very cheap blue widgets online"), 300, 4);
    initAll();
    selectKeywords(kws, {"blue widgets"});
    // F2 on a two-word keyword swaps the words at once, with no dialog, and the new text is
    // written to the project.
    QTest::keyClick(testsupport::child<KWGridView>(kws, "lv"), Qt::Key_F2);
    EXPECT_EQ(project.textOf(two), QStringLiteral("widgets blue"));
    EXPECT_TRUE(keywords(kws).contains(QStringLiteral("widgets blue")));

    // Three words open FReorderWords, which lists 3! = 6 orders. Choosing the item at index 5
    // gives "widgets blue cheap".
    services.onDialog = [](QDialog& dialog) {
        auto* picker = qobject_cast<FReorderWords*>(&dialog);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(testsupport::child<QTreeWidget>(picker, "lv")->topLevelItemCount(), 6);
        testsupport::child<QTreeWidget>(picker, "lv")
            ->setCurrentItem(testsupport::child<QTreeWidget>(picker, "lv")->topLevelItem(5));
        picker->accept();
    };
    selectKeywords(kws, {"cheap blue widgets"});
    kws->ReorderWords();
    EXPECT_EQ(project.textOf(three), QStringLiteral("widgets blue cheap"));
    EXPECT_TRUE(keywords(kws).contains(QStringLiteral("widgets blue cheap")));

    // Five words open FReorderWordsL instead. MakeFirst on row 4 moves the last word, "online", to
    // the front.
    services.onDialog = [](QDialog& dialog) {
        auto* mover = qobject_cast<FReorderWordsL*>(&dialog);
        ASSERT_NE(mover, nullptr);
        testsupport::child<QListWidget>(mover, "lv")->setCurrentRow(4);
        mover->MakeFirst();
        mover->accept();
    };
    selectKeywords(kws, {"very cheap blue widgets online"});
    kws->ReorderWords();
    EXPECT_EQ(project.textOf(five), QStringLiteral("online very cheap blue widgets"));
    EXPECT_TRUE(keywords(kws).contains(QStringLiteral("online very cheap blue widgets")));

    // A rejected dialog leaves the keyword text unchanged.
    services.onDialog = [](QDialog& dialog) { dialog.reject(); };
    kws->ReorderWords();
    EXPECT_EQ(project.textOf(five), QStringLiteral("online very cheap blue widgets"));
}

TEST_F(PagesTest, ExportAllSelectedTopAndWords)
{
    // "low" has the fewest searches and is put in a group below, so the hide-grouped checkbox
    // hides it from the grid.
    const int low = project.add(QStringLiteral("low"), 30, 1);
    project.add(QStringLiteral("it's \"quoted\", really"), 3000, 5);
    project.add(QStringLiteral("unknown"), -1, 3);
    project.add(QStringLiteral("mid one"), 900, 3);
    project.add(QStringLiteral("mid two"), 900, 3);
    initAll();
    testsupport::child<QCheckBox>(kws, "chkHideGrouped")->setChecked(true);
    project.group({low}, project.db->AddGroup(QStringLiteral("grouped"))); // still exported
    kws->Refresh();
    // Four rows are shown because the grouped "low" is hidden, yet Export All below still writes
    // all five.
    EXPECT_EQ(kws->model()->rowCount(), 4);

    const QString target = dir.filePath(QStringLiteral("all.txt"));
    services.saveAs = target;
    // The first write fails. The scripted Retry answer to the box with style 53 makes the page
    // write again, and the failure is logged under ucKW.ExportWords.
    services.failWrites = 1;
    services.msgAnswers = {KWServices::Retry};
    // The handler sets the search and score columns and a double-quote qualifier, then accepts the
    // dialog.
    services.onDialog = [](QDialog& dialog) {
        auto& params = static_cast<FExportParams&>(dialog);
        testsupport::child<QCheckBox>(params, "chkSearchs")->click();
        testsupport::child<QCheckBox>(params, "chkScore")->click();
        testsupport::child<QComboBox>(params, "cboTextQualifier")
            ->setCurrentText(QStringLiteral("\""));
        params.accept();
    };
    kws->MenuEvent(QStringLiteral("CS_MENU_EXPORT_ALL"), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].style, 53);
    EXPECT_TRUE(services.logged(QStringLiteral("ucKW.ExportWords")));
    // Each text is quoted, with inner quotes doubled. A keyword with no search count gets a blank
    // in that column.
    EXPECT_EQ(readFile(target), QStringLiteral("\"it's \"\"quoted\"\", really\",100.0,7.5\r\n"
                                               "\"mid one\",30.0,5.0\r\n"
                                               "\"mid two\",30.0,5.0\r\n"
                                               "\"low\",1.0,1.5\r\n"
                                               "\"unknown\", ,0.5\r\n"));

    // Top 100 of a short page takes every row in the grid's order.
    QString preview;
    // From here on the handler only keeps the preview and rejects the dialog, so no file is
    // written.
    services.onDialog = [&](QDialog& dialog) {
        preview = static_cast<FExportParams&>(dialog).PreviewText();
        dialog.reject();
    };
    kws->mnuExportTop_Click(3);
    // Four line ends: Top takes only the four rows the grid shows, not the hidden grouped one.
    EXPECT_EQ(preview.count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(preview.startsWith(QStringLiteral("\"it's")));

    // Selected with neither a selected nor a current row opens no dialog.
    preview.clear();
    // With no selected row and no current row, Export Selected returns before any dialog opens.
    testsupport::child<KWGridView>(kws, "lv")->selectionModel()->clear();
    kws->mnuExportSelected_Click();
    EXPECT_TRUE(preview.isEmpty());
    selectKeywords(kws, {"mid two"});
    kws->MenuEvent(QStringLiteral("CS_MENU_EXPORT_SELECTED"), 0);
    // The preview carries the qualifier and columns chosen in the first export dialog.
    EXPECT_EQ(preview, QStringLiteral("\"mid two\",30.0,5.0\r\n"));

    kws->mnuContextExportWords_Click();
    EXPECT_EQ(services.prompts.back(), QStringLiteral("Used words: "));
    // The default lists the words of the four grid rows, with "mid" only once. The hidden "low"
    // contributes nothing.
    EXPECT_EQ(services.lastDefault,
              QStringLiteral("mid, it's, \"quoted\",, really, one, two, unknown"));

    // An empty page exports nothing.
    preview = QStringLiteral("untouched");
    // The candidates page is empty, so neither command opens a dialog and the preview keeps its
    // marker.
    raw->mnuExportAll_Click();
    raw->mnuExportTop_Click(0);
    EXPECT_EQ(preview, QStringLiteral("untouched"));
}

TEST_F(PagesTest, DeferredRefreshIsNotPutOffByAStreamOfEvents)
{
    initAll();
    // A short interval keeps the test quick. 150 ms later is then halfway through the wait.
    raw->Timer1()->setInterval(300);
    project.add(QStringLiteral("arrived"), 10, -1);
    // New keywords start the candidates page's deferred refresh only. The kept page's timer stays
    // idle.
    emit project.db->NewKws(nullptr, nullptr);
    ASSERT_TRUE(raw->Timer1()->isActive());
    EXPECT_FALSE(kws->Timer1()->isActive());
    QTest::qWait(150);
    emit project.db->NewKws(nullptr, nullptr);
    // A second signal does not restart the wait: less than 200 ms remain, where a restart would
    // leave nearly 300.
    EXPECT_LT(raw->Timer1()->remainingTime(), 200);
    EXPECT_TRUE(testsupport::waitUntil([&] { return raw->model()->rowCount() == 1; }));
    EXPECT_FALSE(raw->Timer1()->isActive());

    // Any other refresh cancels a pending one.
    emit project.db->NewKws(nullptr, nullptr);
    // A direct refresh stops a pending deferred refresh, so the timer does not fire again
    // afterwards.
    raw->Refresh();
    EXPECT_FALSE(raw->Timer1()->isActive());
}

TEST(ucKW, InitAgainConnectsOnceAndFinalizeDetaches)
{
    MemoryStore store;
    ScriptedServices services;
    PagesOwner owner;
    ucKW raw;
    raw.setPageType(0);
    ucKW kws;
    kws.setPageType(2);
    ucKW banned;
    for (ucKW* page : {&raw, &kws, &banned})
        page->init(&store, &services, &owner);
    // A second init of the kept page, to show that it does not connect the store's signals twice.
    kws.init(&store, &services, &owner);
    const int before = store.fetches;
    emit store.NewOvertureCounts();
    // Two fetches in total, not three: the second init added no second connection.
    EXPECT_EQ(store.fetches - before, 2); // raw and kept once each; the banned page ignores it
    // Finalize detaches each page, so later store signals cause no fetch and start no timer.
    for (ucKW* page : {&raw, &kws, &banned})
        page->Finalize();
    emit store.NewOvertureCounts();
    emit store.NewKws();
    EXPECT_EQ(store.fetches - before, 2);
    EXPECT_FALSE(raw.Timer1()->isActive());
}

TEST_F(PagesTest, CommandsThatNeedAFocusedRow)
{
    project.add(QStringLiteral("blue widgets"), 10, 2);
    initAll();
    // With no selection and no current row, each of these three commands shows the same message,
    // text 112 with style 48, and does nothing else.
    testsupport::child<KWGridView>(kws, "lv")->selectionModel()->clear();
    kws->MenuEvent(QStringLiteral("CS_MENU_COPY"), 0);
    kws->MenuEvent(QStringLiteral("CS_MENU_OPEN_SER_FOR_KW"), 0);
    kws->MenuEvent(QStringLiteral("CS_MENU_COLLECT_BY_SELECTED_KEYWORD"), 0);
    ASSERT_EQ(services.messages.size(), 3u);
    for (const auto& shown : services.messages) {
        EXPECT_EQ(shown.prompt, StringTable::text(112));
        EXPECT_EQ(shown.style, 48);
    }
    selectKeywords(kws, {"blue widgets"});
    kws->MenuEvent(QStringLiteral("CS_MENU_COPY"), 0);
    EXPECT_EQ(services.clipboard, QStringLiteral("blue widgets"));
    // The menu event itself names no engine, and the owner receives engine 1. mnuOpenSE_Click
    // passes its engine number straight through.
    kws->MenuEvent(QStringLiteral("CS_MENU_OPEN_SER_FOR_KW"), 0); // the main menu's first engine
    kws->mnuOpenSE_Click(7);
    ASSERT_EQ(owner.openedSE.size(), 2u);
    EXPECT_EQ(owner.openedSE[0], std::make_pair(QStringLiteral("blue widgets"), 1));
    EXPECT_EQ(owner.openedSE[1].second, 7);
    kws->MenuEvent(QStringLiteral("CS_MENU_COLLECT_BY_SELECTED_KEYWORD"), 0);
    EXPECT_EQ(owner.collected, QStringList{"SER:blue widgets"});
    services.inputs = {QStringLiteral("  custom kw ")};
    // Menu argument 6 reaches the owner as engine 7, and the typed keyword arrives with its outer
    // blanks trimmed.
    kws->MenuEvent(QStringLiteral("CS_MENU_OPEN_SER_FOR_CUSTOM_KW"), 6);
    EXPECT_EQ(owner.openedSE[2], std::make_pair(QStringLiteral("custom kw"), 7));
    // A menu id the page does not handle is ignored, with no message and no call to the owner.
    kws->MenuEvent(QStringLiteral("CS_MENU_NEW_GROUP"), 0); // not ours: nothing
    // The Add button asks the owner to collect with the "AddKeywords" command.
    testsupport::child<QPushButton>(kws, "cmdAdd")->click();
    EXPECT_EQ(owner.collected.last(), QStringLiteral("AddKeywords"));
}

TEST_F(PagesTest, GroupCommands)
{
    project.add(QStringLiteral("candidate"), 10, -1);
    const int kept = project.add(QStringLiteral("kept"), 10, 2);
    const int seven = project.db->AddGroup(QStringLiteral("seven"));
    const int eight = project.db->AddGroup(QStringLiteral("eight"));
    // A fourth page of type 4, showing group "seven" and mapped as tab 4. The group is still
    // empty, so the page shows nothing.
    ucKW group;
    group.setPageType(4);
    group.setGroupId(seven);
    owner.tabs[4] = &group;
    initAll();
    group.init(&store, &services, &owner);
    EXPECT_EQ(group.model()->rowCount(), 0);

    // From the candidates a pick without a rank files nothing: no page would show the keyword.
    selectKeywords(raw, {"candidate"});
    // Filing a candidate without a rank would leave it on no page, so nothing is stored and
    // nothing is refreshed.
    owner.picks = {{seven, -1}};
    owner.refreshed.clear();
    raw->mnuAddToGroup_Click();
    EXPECT_TRUE(owner.refreshed.empty());
    EXPECT_EQ(
        project.db->ProjectDB()->scalar(QStringLiteral("SELECT count(*) FROM KWGroup")).toInt(), 0);
    EXPECT_EQ(keywords(raw), QStringList{"candidate"});

    // With rank 4 the candidate is filed and ranked. The refresh runs groups first, then the kept
    // page, and the candidate leaves the candidates page.
    owner.picks = {{seven, 4}};
    raw->mnuAddToGroup_Click();
    EXPECT_EQ(owner.pickCaptions.back(), StringTable::text(166));
    EXPECT_EQ(owner.refreshed, (std::vector<int>{Tab::Groups, Tab::KWs}));
    EXPECT_TRUE(keywords(raw).isEmpty());
    EXPECT_EQ(keywords(&group), QStringList{"candidate"});
    QString preview;
    services.onDialog = [&](QDialog& dialog) {
        preview = static_cast<FExportParams&>(dialog).PreviewText();
        dialog.reject();
    };
    // The group page exports only its own keywords. With no columns chosen in this test's
    // settings, each line is the bare keyword.
    group.MenuEvent(QStringLiteral("CS_MENU_EXPORT_ALL"), 0); // the group's keywords only
    EXPECT_EQ(preview, QStringLiteral("candidate\r\n"));

    selectKeywords(kws, {"kept"});
    // An empty pick queue means the dialog was cancelled, so the kept keyword joins no group.
    owner.picks = {}; // cancelled
    kws->MenuEvent(QStringLiteral("CS_MENU_ADD_KWS_TO_GROUP"), 0);
    EXPECT_EQ(project.db->ProjectDB()
                  ->scalar(QStringLiteral("SELECT count(*) FROM KWGroup WHERE fkKW=?"), {kept})
                  .toInt(),
              0);

    selectKeywords(&group, {"candidate"});
    // Moving to group "eight" refreshes only the groups tab, and the keyword leaves group
    // "seven"'s page.
    owner.picks = {{eight, 0}};
    owner.refreshed.clear();
    group.MenuEvent(QStringLiteral("CS_MENU_MOVE_KWS_TO_GROUP"), 0);
    EXPECT_EQ(owner.pickCaptions.back(), StringTable::text(164));
    EXPECT_EQ(owner.refreshed, std::vector<int>{Tab::Groups});
    EXPECT_TRUE(keywords(&group).isEmpty());

    group.setGroupId(eight);
    group.Refresh();
    selectKeywords(&group, {"candidate"});
    // The removal asks first, with style 52. The scripted Yes lets it go ahead.
    services.msgAnswers = {KWServices::Yes};
    group.mnuRemoveFromGroup_Click();
    EXPECT_EQ(services.messages.back().style, 52);
    EXPECT_TRUE(keywords(&group).isEmpty());
}

TEST_F(PagesTest, RankModeAndLayout)
{
    initAll();
    window.show();
    for (ucKW* page : {raw, kws, banned})
        page->SetRankMode(false);
    // Simple mode names show the keyboard key on each button, and the rank 3 button is hidden.
    EXPECT_EQ(kws->cmdRank(4)->text(), QStringLiteral("Take  <Ins>"));
    EXPECT_EQ(kws->cmdRank(0)->text(), QStringLiteral("Reject <Del>"));
    EXPECT_FALSE(kws->cmdRank(3)->isVisible());
    // The checkbox goes through the owner, which switches every page. So the banned page's
    // checkbox ends up ticked too.
    testsupport::child<QCheckBox>(kws, "chkRankAdvanced")
        ->click(); // through the main window, to every page
    EXPECT_TRUE(owner.advanced);
    EXPECT_EQ(raw->cmdRank(4)->text(), QStringLiteral("It's &Mine!"));
    EXPECT_EQ(banned->cmdRank(0)->text(), QStringLiteral("Ba&n"));
    EXPECT_TRUE(raw->cmdRank(3)->isVisible());
    EXPECT_TRUE(testsupport::child<QCheckBox>(banned, "chkRankAdvanced")->isChecked());
    // The hide-grouped checkbox belongs only to the kept page, and the description label only to
    // the candidates page.
    EXPECT_TRUE(testsupport::child<QCheckBox>(kws, "chkHideGrouped")->isVisible());
    EXPECT_FALSE(testsupport::child<QCheckBox>(raw, "chkHideGrouped")->isVisible());
    EXPECT_TRUE(testsupport::child<QLabel>(raw, "lblRawDescription")->isVisible());
    EXPECT_FALSE(testsupport::child<QLabel>(kws, "lblRawDescription")->isVisible());
    // The buttons sit in their column right of the grid, top to bottom 5 ... 0.
    const QRect grid = testsupport::child<KWGridView>(kws, "lv")->geometry();
    // Every rank button starts at or right of the grid's right edge. Their y positions decrease as
    // the rank goes up, so rank 5 is at the top.
    for (int i = 0; i <= 5; ++i)
        EXPECT_GE(kws->cmdRank(i)->x(), grid.right()) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(kws->cmdRank(i)->y(), kws->cmdRank(i + 1)->y()) << i;
    EXPECT_GT(testsupport::child<QCheckBox>(kws, "chkRankAdvanced")->y(), kws->cmdRank(0)->y());
}

TEST_F(PagesTest, PagesRenderWithAFewHundredKeywords)
{
    // With QUINTARA_SCREENSHOTS set to a folder, the three pages are saved there as pictures.
    for (int i = 0; i < 300; ++i)
        project.add(QStringLiteral("keyword research tool %1").arg(i), (i * 97) % 4000 - 1,
                    i % 3 == 0 ? -1 : (i % 5 == 0 ? 0 : i % 5));
    initAll();
    window.resize(900, 600);
    window.show();
    for (ucKW* page : {raw, kws, banned}) {
        // Only the kept page is drawn in advanced mode, so both layouts appear among the pictures.
        page->SetRankMode(page == kws);
        page->setGeometry(0, 0, 900, 600);
    }
    selectKeywords(kws, {"keyword research tool 4", "keyword research tool 5"});
    const QString folder = qEnvironmentVariable("QUINTARA_SCREENSHOTS");
    for (ucKW* page : {raw, kws, banned}) {
        page->raise();
        const QPixmap picture = page->grab();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty())
            picture.save(folder + QStringLiteral("/page%1.png").arg(page->PageType()));
    }
}

} // namespace

namespace {

QString currentKeyword(const ucKW* page)
{
    // An empty string when nothing is framed. The frame is read from the grid's current index, not
    // from the selection.
    const QModelIndex current = testsupport::child<KWGridView>(page, "lv")->currentIndex();
    return current.isValid() ? page->model()->rowAt(current.row()).keyword : QString();
}

} // namespace

TEST_F(PagesTest, ARefreshThatRewritesTheCurrentRowKeepsItCurrent)
{
    project.add(QStringLiteral("alpha"), 900, 2);
    const int b = project.add(QStringLiteral("beta"), 300, 2);
    project.add(QStringLiteral("gamma"), 30, 2);
    initAll();
    selectKeywords(kws, {"beta"});
    ASSERT_EQ(currentKeyword(kws), QStringLiteral("beta"));

    // The rewritten row moves from the middle to the top. Its frame and selection must follow it
    // there rather than stay at the old row number.
    project.setSearches(b, 90000); // new counts: beta's row is rewritten and moves to the top
    kws->Refresh();
    EXPECT_EQ(keywords(kws).first(), QStringLiteral("beta"));
    EXPECT_EQ(currentKeyword(kws), QStringLiteral("beta"));
    EXPECT_EQ(selected(kws), QStringList{"beta"});
    // Copy uses the framed row, so it must give "beta" after the move.
    kws->mnuCopyKW_Click();
    EXPECT_EQ(services.clipboard, QStringLiteral("beta"));

    // A rank that keeps the row on the page adds no neighbour to the selection.
    for (const int rank : {5, 1, 3}) {
        kws->cmdRank_Click(rank);
        EXPECT_EQ(currentKeyword(kws), QStringLiteral("beta")) << rank;
        EXPECT_EQ(selected(kws), QStringList{"beta"}) << rank;
    }
}

TEST_F(PagesTest, RankingDownAListTakesTheNextKeyword)
{
    // Equal searches, so the six candidates keep their order, which the test takes from the grid.
    for (int i = 0; i < 6; ++i)
        project.add(QStringLiteral("candidate %1").arg(i), 100, -1);
    initAll();
    const QStringList order = keywords(raw);
    ASSERT_EQ(order.size(), 6);
    selectKeywords(raw, {order.at(2)});
    testsupport::child<KWGridView>(raw, "lv")->setFocus();
    services.singleTimeAnswers = {true};
    // Each Insert ranks the framed row and moves on to the one that followed it: rows 2, 3 and 4
    // go, leaving 0, 1 and 5 with 5 framed.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert);
    EXPECT_EQ(keywords(raw), (QStringList{order.at(0), order.at(1), order.at(5)}));
    EXPECT_EQ(currentKeyword(raw), order.at(5));
    EXPECT_EQ(selected(raw), QStringList{order.at(5)});

    // The last row ranked: the one above takes its place.
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert);
    EXPECT_EQ(keywords(raw), (QStringList{order.at(0), order.at(1)}));
    EXPECT_EQ(currentKeyword(raw), order.at(1));
    EXPECT_EQ(selected(raw), QStringList{order.at(1)});
}

// Research stores keywords while the user ranks: the rank's refresh brings them in above, and the
// pick still moves on to the keyword that followed the ranked one.
TEST_F(PagesTest, RankingMovesOnToTheFollowingKeywordWhileRowsArrive)
{
    int searches = 500;
    // The subtraction happens before each add, so the counts are 400, 300, 200 and 100.
    for (const char* kw : {"first", "second", "third", "fourth"})
        project.add(QString::fromLatin1(kw), searches -= 100, -1);
    initAll();
    ASSERT_EQ(keywords(raw), (QStringList{"first", "second", "third", "fourth"}));
    selectKeywords(raw, {"second"});
    testsupport::child<KWGridView>(raw, "lv")->setFocus();
    services.singleTimeAnswers = {true};
    // Two rows with higher counts arrive before the rank, so after its refresh they stand above
    // "first".
    project.add(QStringLiteral("found by research"), 900, -1);
    project.add(QStringLiteral("found again"), 800, -1);
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert);
    EXPECT_EQ(keywords(raw),
              (QStringList{"found by research", "found again", "first", "third", "fourth"}));
    // "second" was at row 1, where "found again" now stands. The pick follows the keyword after
    // "second", not the row index.
    EXPECT_EQ(currentKeyword(raw), QStringLiteral("third"));
    EXPECT_EQ(selected(raw), QStringList{"third"});
}

TEST_F(PagesTest, CtrlLetGoBeforeTheDigitStillRanks)
{
    const int a = project.add(QStringLiteral("alpha"), 100, -1);
    const int b = project.add(QStringLiteral("beta"), 100, -1);
    initAll();
    services.singleTimeAnswers = {true};
    selectKeywords(raw, {"alpha"});
    testsupport::child<KWGridView>(raw, "lv")->setFocus();
    // Ctrl goes up before the digit does. The rank still happens because the digit went down while
    // Ctrl was held.
    QTest::keyPress(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Control);
    QTest::keyPress(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_2, Qt::ControlModifier);
    QTest::keyRelease(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Control,
                      Qt::ControlModifier);
    QTest::keyRelease(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_2);
    EXPECT_EQ(project.relevancyOf(a), 2);

    // A digit that went down without Ctrl does nothing, whatever is held when it comes up.
    selectKeywords(raw, {"beta"});
    // The digit went down without Ctrl, so a release with Ctrl held does not rank.
    QTest::keyPress(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_3);
    QTest::keyRelease(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(project.relevancyOf(b), -1);
    // Elsewhere on the page the same holds.
    testsupport::child<QPushButton>(raw, "cmdAdd")->setFocus();
    // Ctrl+5 typed while a page button has the focus ranks the page's selection too.
    QTest::keyPress(testsupport::child<QPushButton>(raw, "cmdAdd"), Qt::Key_5, Qt::ControlModifier);
    QTest::keyRelease(testsupport::child<QPushButton>(raw, "cmdAdd"), Qt::Key_5);
    EXPECT_EQ(project.relevancyOf(b), 5);
}

TEST_F(PagesTest, WordsWithNothingToShowShowsNothing)
{
    project.add(QStringLiteral("a b"), 100, 3);
    project.add(QStringLiteral("x"), 100, 3);
    initAll();
    // With these two rows the command finds nothing to offer, so no prompt opens and the case is
    // logged under the command's source.
    kws->mnuContextExportWords_Click();
    EXPECT_TRUE(services.prompts.empty());
    EXPECT_TRUE(services.logged(QStringLiteral("ucKW.mnuContextExportWords_Click")));
}

TEST_F(PagesTest, TheRelevancyColumnShowsEveryNameWhole)
{
    for (int relevancy = 0; relevancy <= 5; ++relevancy)
        project.add(QStringLiteral("keyword %1").arg(relevancy), 100, relevancy);
    initAll();
    // 0 keeps the default font. 16 and 24 set the window font, which the grids take on.
    for (const int points : {0, 16, 24}) {
        if (points > 0) {
            QFont font = window.font();
            font.setPointSize(points);
            window.setFont(font);
        }
        for (ucKW* page : {kws, banned}) {
            // Every cell's width as the grid's delegate asks for it fits the column.
            QStyleOptionViewItem option;
            option.initFrom(testsupport::child<KWGridView>(page, "lv"));
            option.font = testsupport::child<KWGridView>(page, "lv")->font();
            for (int row = 0; row < page->model()->rowCount(); ++row) {
                const QModelIndex cell = page->model()->index(row, KWGridModel::Relevancy);
                EXPECT_LE(
                    testsupport::child<KWGridView>(page, "lv")
                        ->itemDelegate()
                        ->sizeHint(option, cell)
                        .width(),
                    testsupport::child<KWGridView>(page, "lv")->columnWidth(KWGridModel::Relevancy))
                    << points << " " << cell.data().toString().toStdString();
            }
        }
    }
}

TEST_F(PagesTest, TheFirstFillAndARefreshSelectTheRowTheyFrame)
{
    const int a = project.add(QStringLiteral("alpha"), 900, 2);
    project.add(QStringLiteral("beta"), 300, 2);
    project.add(QStringLiteral("gamma"), 30, 2);
    initAll();
    // The first fill frames and picks the top row, and GetSelectedKWs returns that row's id.
    EXPECT_EQ(currentKeyword(kws), QStringLiteral("alpha"));
    EXPECT_EQ(selected(kws), QStringList{"alpha"});
    EXPECT_EQ(kws->GetSelectedKWs(), QList<int>{a});

    // The framed keyword left the page: the one now standing in its place is framed and picked.
    selectKeywords(kws, {"beta"});
    // "beta" is banned behind the page's back. After the refresh, "gamma" stands at beta's old row
    // and becomes framed and picked.
    project.db->ProjectDB()->execute(QStringLiteral("UPDATE Keyword SET Relevancy=0 WHERE KW=?"),
                                     {QStringLiteral("beta")});
    kws->Refresh();
    EXPECT_EQ(currentKeyword(kws), QStringLiteral("gamma"));
    EXPECT_EQ(selected(kws), QStringList{"gamma"});

    // A frame the user moved off the selection stays where it is, and so does the selection.
    selectKeywords(kws, {"alpha"});
    // The frame is put on row 1 without selecting it. The refresh must keep this split, with frame
    // and selection each on their own keyword.
    testsupport::child<KWGridView>(kws, "lv")->selectionModel()->setCurrentIndex(
        kws->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    kws->Refresh();
    EXPECT_EQ(currentKeyword(kws), QStringLiteral("gamma"));
    EXPECT_EQ(selected(kws), QStringList{"alpha"});

    // The grid taking the focus with nothing framed frames and picks its first row.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    testsupport::child<KWGridView>(kws, "lv")->selectionModel()->clear();
    // Tab focus with no current row frames and selects the first row. The window has to be active
    // for the grid to really take the focus.
    testsupport::child<KWGridView>(kws, "lv")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::child<KWGridView>(kws, "lv")->hasFocus());
    EXPECT_EQ(currentKeyword(kws), QStringLiteral("alpha"));
    EXPECT_EQ(selected(kws), QStringList{"alpha"});
}

namespace {

// The project's store, with what the commands hand it.
class RecordingStore final : public KWStore {
public:
    explicit RecordingStore(KWStore& store)
        : m_store(store)
    {
    }
    std::vector<std::pair<QString, QList<int>>> calls;

    KWRecords getKWsEx(const Query& query) override { return m_store.getKWsEx(query); }
    void SetRelevancy(const QList<int>& ids, int relevancy) override
    {
        calls.emplace_back(QStringLiteral("SetRelevancy"), ids);
        m_store.SetRelevancy(ids, relevancy);
    }
    void DeleteKWs(const QList<int>& ids) override
    {
        calls.emplace_back(QStringLiteral("DeleteKWs"), ids);
        m_store.DeleteKWs(ids);
    }
    bool UpdateKW(const QString& kw) override { return m_store.UpdateKW(kw); }
    bool HoldsFile(const QString& path) const override { return m_store.HoldsFile(path); }
    void AddToGroup(const QList<int>& ids, int groupId) override
    {
        calls.emplace_back(QStringLiteral("AddToGroup"), ids);
        m_store.AddToGroup(ids, groupId);
    }
    void MoveToGroup(const QList<int>& ids, int from, int to) override
    {
        calls.emplace_back(QStringLiteral("MoveToGroup"), ids);
        m_store.MoveToGroup(ids, from, to);
    }
    void RemoveFromGroup(const QList<int>& ids, int groupId) override
    {
        calls.emplace_back(QStringLiteral("RemoveFromGroup"), ids);
        m_store.RemoveFromGroup(ids, groupId);
    }
    QString ProjectDBFilename() const override { return m_store.ProjectDBFilename(); }

private:
    // A reference only, so the wrapped store must outlive this object.
    KWStore& m_store;
};

} // namespace

// The frame and the selection move together: a click or a key that moves the frame selects that
// row alone; only Ctrl+click, Ctrl+Space and a search that found nothing empty the selection, and
// then a command on the selection asks nothing, opens nothing and hands the store no keyword.
TEST_F(PagesTest, CommandsActOnExactlyTheSelectedRows)
{
    using Step = std::function<void(ucKW*)>;
    // The centre of the row's first cell in viewport coordinates, which is where mouse clicks must
    // be sent.
    auto rowPoint = [](ucKW* page, int row) {
        return testsupport::child<KWGridView>(page, "lv")
            ->visualRect(page->model()->index(row, 0))
            .center();
    };
    auto click = [&](int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) -> Step {
        return [=](ucKW* page) {
            QTest::mouseClick(testsupport::child<KWGridView>(page, "lv")->viewport(),
                              Qt::LeftButton, modifiers, rowPoint(page, row));
        };
    };
    auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) -> Step {
        return [=](ucKW* page) {
            QTest::keyClick(testsupport::child<KWGridView>(page, "lv"), key, modifiers);
        };
    };
    // Queues the typed answer first, then calls the page command through a member pointer, so the
    // command's prompt gets that answer.
    auto ask = [this](void (ucKW::*command)(), const char* answer) -> Step {
        return [=, this](ucKW* page) {
            services.inputs = {QString::fromLatin1(answer)};
            (page->*command)();
        };
    };
    // Focus leaves the grid and comes back, as after a box.
    const Step refocus = [](ucKW* page) {
        // Moving the focus to a button and back with ActiveWindowFocusReason imitates the grid
        // regaining focus after a box closes.
        testsupport::child<QPushButton>(page, "cmdAdd")->setFocus();
        testsupport::child<KWGridView>(page, "lv")->setFocus(Qt::ActiveWindowFocusReason);
    };
    QStringList exported;
    int dialogs = 0;
    // Every export dialog is counted and rejected. Its preview lines are what the command would
    // have exported.
    services.onDialog = [&](QDialog& dialog) {
        ++dialogs;
        exported = static_cast<FExportParams&>(dialog).PreviewText().split(QStringLiteral("\r\n"),
                                                                           Qt::SkipEmptyParts);
        dialog.reject();
    };
    auto menu = [](const char* id) -> Step {
        return [=](ucKW* page) { page->MenuEvent(QString::fromLatin1(id), 0); };
    };
    struct Case {
        const char* name;
        KWPageType page;
        std::vector<Step> steps;
        QList<int> selectedBefore;
        Step command;
        // Row numbers into the names list, in the order their names must appear among what was
        // acted on.
        QList<int> actedOn; // rows
    };
    using enum KWPageType;
    // All cases start with five rows. "Find" for "del" lands on "delta" at row 3, and typing C on
    // the grid jumps the frame to "charlie" at row 2.
    const Case cases[] = {
        {"click, Delete bans", Keywords, {click(1)}, {1}, key(Qt::Key_Delete), {1}},
        {"Ctrl+click off, Delete",
         Keywords,
         {click(1), click(1, Qt::ControlModifier)},
         {},
         key(Qt::Key_Delete),
         {}},
        {"Ctrl+click off, Delete on banned",
         Banned,
         {click(1), click(1, Qt::ControlModifier)},
         {},
         key(Qt::Key_Delete),
         {}},
        {"click, Delete on banned", Banned, {click(1)}, {1}, key(Qt::Key_Delete), {1}},
        {"Ctrl+click adds, Ctrl+2",
         Keywords,
         {click(1), click(3, Qt::ControlModifier)},
         {1, 3},
         key(Qt::Key_2, Qt::ControlModifier),
         {1, 3}},
        {"Ctrl+Space off, Ctrl+2",
         Keywords,
         {click(1), key(Qt::Key_Space, Qt::ControlModifier)},
         {},
         key(Qt::Key_2, Qt::ControlModifier),
         {}},
        {"failed Find, focus back, Insert",
         Candidates,
         {click(1), ask(&ucKW::mnuFindKW_Click, "zzzz"), refocus},
         {},
         key(Qt::Key_Insert),
         {}},
        {"Select by words of nothing, Delete",
         Candidates,
         {click(1), ask(&ucKW::mnuSelectByWildCard_Click, "zzzz"), refocus},
         {},
         key(Qt::Key_Delete),
         {}},
        {"Find, Insert",
         Candidates,
         {click(1), ask(&ucKW::mnuFindKW_Click, "del")},
         {3},
         key(Qt::Key_Insert),
         {3}},
        {"Ctrl+Home, Ctrl+2",
         Candidates,
         {click(2), key(Qt::Key_Home, Qt::ControlModifier)},
         {0},
         key(Qt::Key_2, Qt::ControlModifier),
         {0}},
        {"Ctrl+End, Ctrl+2",
         Candidates,
         {click(1), key(Qt::Key_End, Qt::ControlModifier)},
         {4},
         key(Qt::Key_2, Qt::ControlModifier),
         {4}},
        {"Home, Insert", Candidates, {click(2), key(Qt::Key_Home)}, {0}, key(Qt::Key_Insert), {0}},
        {"End, Insert", Candidates, {click(1), key(Qt::Key_End)}, {4}, key(Qt::Key_Insert), {4}},
        {"Ctrl+Down, Insert",
         Candidates,
         {click(1), key(Qt::Key_Down, Qt::ControlModifier)},
         {2},
         key(Qt::Key_Insert),
         {2}},
        {"Shift+Down, Insert",
         Candidates,
         {click(1), key(Qt::Key_Down, Qt::ShiftModifier)},
         {1, 2},
         key(Qt::Key_Insert),
         {1, 2}},
        {"a typed letter, Insert",
         Candidates,
         {click(0), key(Qt::Key_C)},
         {2},
         key(Qt::Key_Insert),
         {2}},
        {"Ctrl+click off, Export Selected",
         Keywords,
         {click(1), click(1, Qt::ControlModifier)},
         {},
         menu("CS_MENU_EXPORT_SELECTED"),
         {}},
        {"two rows, Export Selected",
         Keywords,
         {click(1), click(3, Qt::ControlModifier)},
         {1, 3},
         menu("CS_MENU_EXPORT_SELECTED"),
         {1, 3}},
        {"Ctrl+click off, Put To Group",
         Keywords,
         {click(1), click(1, Qt::ControlModifier)},
         {},
         menu("CS_MENU_ADD_KWS_TO_GROUP"),
         {}},
        {"click, Put To Group", Keywords, {click(2)}, {2}, menu("CS_MENU_ADD_KWS_TO_GROUP"), {2}},
    };
    const QStringList names = {"alpha", "bravo", "charlie", "delta", "echo"};
    // All five rows get the relevancy that puts them on the case's page: -1 for candidates, 3 for
    // kept and 0 for banned.
    const std::map<KWPageType, int> relevancyOn = {{Candidates, -1}, {Keywords, 3}, {Banned, 0}};
    RecordingStore recording(store);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty Keyword table. The new ids are kept in ids so recorded
        // store calls can be mapped back to names.
        project.db->ProjectDB()->execute(QStringLiteral("DELETE FROM Keyword"));
        QList<int> ids;
        for (int i = 0; i < names.size(); ++i)
            ids << project.add(names[i], 500 - i, relevancyOn.at(c.page));
        for (ucKW* page : {raw, kws, banned})
            page->init(&recording, &services, &owner);
        ucKW* page = c.page == Candidates ? raw : (c.page == Keywords ? kws : banned);
        page->raise();
        testsupport::child<KWGridView>(page, "lv")->setFocus();
        ASSERT_EQ(keywords(page), names);
        for (const Step& step : c.steps)
            step(page);
        // The frame is expected to lie inside any non-empty selection before the command runs.
        ASSERT_EQ(page->selectedRows(), c.selectedBefore);
        if (!c.selectedBefore.isEmpty()) {
            EXPECT_TRUE(c.selectedBefore.contains(
                testsupport::child<KWGridView>(page, "lv")->currentIndex().row()));
        }

        recording.calls.clear();
        services.messages.clear();
        services.singleTimeAnswers = {true};
        const std::size_t prompts = services.prompts.size();
        owner.pickCaptions.clear();
        // Each case gets a fresh group, picked with rank 3, in case the command asks for a group.
        owner.picks = {{project.db->AddGroup(QStringLiteral("g")), 3}};
        exported.clear();
        dialogs = 0;
        c.command(page);

        QStringList expected;
        for (const int row : c.actedOn)
            expected << names[row];
        QStringList acted = exported;
        // Exported preview lines and the names behind the ids given to the store are merged,
        // without repeats, in the order they were handed over.
        for (const auto& [call, callIds] : recording.calls)
            for (const int id : callIds)
                if (!acted.contains(names[ids.indexOf(id)]))
                    acted << names[ids.indexOf(id)];
        EXPECT_EQ(acted, expected);
        if (c.actedOn.isEmpty()) {
            EXPECT_TRUE(services.messages.empty());
            EXPECT_TRUE(owner.pickCaptions.empty());
            EXPECT_EQ(services.prompts.size(), prompts);
            EXPECT_EQ(dialogs, 0);
            // A rank hands the store the empty collection; nothing else reaches it.
            for (const auto& [call, callIds] : recording.calls)
                EXPECT_EQ(call, QStringLiteral("SetRelevancy"));
        }
    }
}

TEST_F(PagesTest, RankingOnAnEmptyPageDoesNothing)
{
    initAll();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testsupport::child<KWGridView>(raw, "lv")->setFocus();
    // Five ways to rank: Insert, Delete, Ctrl+3, a rank button and the relevancy menu. On an empty
    // page none of them may refresh a tab or show a message.
    const std::function<void()> ranks[] = {
        [&] { QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert); },
        [&] { QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Delete); },
        [&] {
            QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_3,
                            Qt::ControlModifier);
        },
        [&] { raw->cmdRank_Click(5); },
        [&] { raw->mnuSetRelevancySetN_Click(6); },
    };
    for (const auto& rank : ranks)
        rank();
    EXPECT_TRUE(owner.refreshed.empty());
    EXPECT_EQ(services.singleTimeShown, 0);
}

TEST_F(PagesTest, KeysHeldWhileTheFocusWentAwayAreForgotten)
{
    struct Case {
        const char* name;
        bool onButton;    // the key went down on the Add button, else on the grid
        bool otherWindow; // the window lost the focus, else the grid did within it
        bool typedAgain;  // the key is typed again, else only its late release comes
    };
    const Case cases[] = {
        {"grid, window, typed again", false, true, true},
        {"grid, window, late release", false, true, false},
        {"grid, focus within, late release", false, false, false},
        {"button, window, late release", true, true, false},
    };
    QWidget other;
    // A second window with a line edit that can take the focus, placed at x 900 beside the main
    // window.
    QLineEdit otherFocus(&other);
    other.resize(100, 100);
    other.move(900, 0);
    other.show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int n = 0;
    for (const Case& c : cases) {
        const int id = project.add(QStringLiteral("candidate %1").arg(++n), 100, -1);
        // Each case adds its own candidate and reloads the page, so an earlier case's rank cannot
        // affect this one.
        raw->init(&store, &services, &owner);
        raw->raise();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        testsupport::child<KWGridView>(raw, "lv")->setFocus();
        selectKeywords(raw, {QStringLiteral("candidate %1").arg(n)});
        QWidget* down = c.onButton
                            ? static_cast<QWidget*>(testsupport::child<QPushButton>(raw, "cmdAdd"))
                            : testsupport::child<KWGridView>(raw, "lv");
        down->setFocus();
        // Ctrl+3 goes down but is never released before the focus moves away.
        QTest::keyPress(down, Qt::Key_3, Qt::ControlModifier);
        if (c.otherWindow) {
            QApplication::setActiveWindow(&other);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << c.name;
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        } else {
            testsupport::child<QPushButton>(raw, "cmdGet")->setFocus();
        }
        testsupport::child<KWGridView>(raw, "lv")->setFocus();
        // The pending Ctrl+3 was dropped when the focus left. A fresh plain 3 and the late release
        // must therefore both leave the relevancy at -1.
        if (c.typedAgain)
            QTest::keyPress(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_3);
        QTest::keyRelease(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_3);
        EXPECT_EQ(project.relevancyOf(id), -1) << c.name;
    }
}

TEST_F(PagesTest, AFrameWithoutASelectionDoesNotPassForAPick)
{
    for (int i = 0; i < 4; ++i)
        project.add(QStringLiteral("candidate %1").arg(i), 100 - i, -1);
    initAll();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    raw->raise();
    testsupport::child<KWGridView>(raw, "lv")->setFocus();
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Down);
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Down);
    // Two Downs move the frame and the selection to row 2. Ctrl+Space then unselects it, so the
    // frame stands alone.
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Space,
                    Qt::ControlModifier); // the frame stays alone
    ASSERT_EQ(testsupport::child<KWGridView>(raw, "lv")->currentIndex().row(), 2);
    ASSERT_TRUE(raw->selectedRows().isEmpty());

    // Inside the framed row's keyword cell, away from its text and its outline, the grid looks
    // as in a row that is neither framed nor picked.
    const QImage shot = testsupport::child<KWGridView>(raw, "lv")->viewport()->grab().toImage();
    // A point inside the keyword cell, 8 pixels from its right edge, well away from the text and
    // the frame's outline.
    const int x = testsupport::child<KWGridView>(raw, "lv")->columnViewportPosition(0) +
                  testsupport::child<KWGridView>(raw, "lv")->columnWidth(0) - 8;
    auto middle = [&](int row) {
        // The grabbed image may be larger than the viewport on high-density screens, so viewport
        // coordinates are scaled by image size over viewport size.
        return shot.pixelColor(
            x * shot.width() / testsupport::child<KWGridView>(raw, "lv")->viewport()->width(),
            (testsupport::child<KWGridView>(raw, "lv")->rowViewportPosition(row) +
             testsupport::child<KWGridView>(raw, "lv")->rowHeight(row) / 2) *
                shot.height() / testsupport::child<KWGridView>(raw, "lv")->viewport()->height());
    };
    // A framed but unselected row must look like row 1, which is neither framed nor selected.
    EXPECT_EQ(middle(2), middle(1));

    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"),
                    Qt::Key_Space); // picks the framed row
    const QImage picked = testsupport::child<KWGridView>(raw, "lv")->viewport()->grab().toImage();
    // Once Space selects the framed row, the same point must change colour.
    EXPECT_NE(picked.pixelColor(
                  x * shot.width() / testsupport::child<KWGridView>(raw, "lv")->viewport()->width(),
                  (testsupport::child<KWGridView>(raw, "lv")->rowViewportPosition(2) +
                   testsupport::child<KWGridView>(raw, "lv")->rowHeight(2) / 2) *
                      shot.height() /
                      testsupport::child<KWGridView>(raw, "lv")->viewport()->height()),
              middle(1));
    services.singleTimeAnswers = {true};
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert);
    // Only the row now selected is ranked, leaving the other three candidates.
    EXPECT_EQ(keywords(raw), (QStringList{"candidate 0", "candidate 1", "candidate 3"}));
}

TEST(ucKWInTheWindow, APageSwitchPicksTheRowTheGridFrames)
{
    // The whole main window with its shell script. The single-time message is answered ticked, so
    // no box interrupts the ranks.
    testsupport::WiredWindow wired;
    wired.script.singleTime(true);
    FMain& window = wired.window;
    ASSERT_TRUE(window.Form_Load());
    auto* host = dynamic_cast<KWPageHost*>(window.page(Tab::Raw));
    ASSERT_NE(host, nullptr);
    ucKW* raw = testsupport::child<ucKW>(host, "kwPage");
    QList<int> ids;
    // Two candidates are written straight to the project database, with 200 searches for the first
    // and 100 for the second, so the first sorts on top.
    for (const char* kw : {"first candidate", "second candidate"})
        ids << static_cast<int>(window.database()->ProjectDB()->addRow(
            QStringLiteral("Keyword"),
            {QStringLiteral("KW"), QStringLiteral("Normalized"), QStringLiteral("Searches")},
            {QString::fromLatin1(kw), zentrel::MParser::NormalizeKW(QString::fromLatin1(kw)),
             ids.isEmpty() ? 200 : 100}));
    window.RefreshTab(Tab::Raw);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTabBar* ts = testsupport::child<QTabBar>(window, "ts");
    // Clicking the second tab brings up the candidates page, and the grid on it takes the focus.
    QTest::mouseClick(ts, Qt::LeftButton, {}, ts->tabRect(1).center());
    ASSERT_EQ(QApplication::focusWidget(), testsupport::child<KWGridView>(raw, "lv"));
    // The page switch frames and selects the top row without any click in the grid.
    EXPECT_EQ(testsupport::child<KWGridView>(raw, "lv")->currentIndex().row(), 0);
    EXPECT_EQ(raw->selectedRows(), QList<int>{0});

    // "Take" takes the framed keyword and moves on to the next, framed and picked in turn.
    QTest::keyClick(testsupport::child<KWGridView>(raw, "lv"), Qt::Key_Insert);
    auto relevancyOf = [&](int id) {
        return window.database()
            ->ProjectDB()
            ->scalar(QStringLiteral("SELECT Relevancy FROM Keyword WHERE pkKeyword=?"), {id})
            .toInt();
    };
    EXPECT_EQ(relevancyOf(ids[0]), 4);
    // After Insert, the selection has already moved to the second keyword, so the rank 4 button
    // click takes it too and empties the page.
    EXPECT_EQ(raw->GetSelectedKWs(), QList<int>{ids[1]});
    raw->cmdRank(4)->click();
    EXPECT_EQ(relevancyOf(ids[1]), 4);
    EXPECT_EQ(raw->model()->rowCount(), 0);
    window.close();
}
