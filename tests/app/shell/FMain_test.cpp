/*
 * Tests the main window shell: its caption, tabs and pages, menus, status panels, stored window
 * placement, the About box and the file commands. Most tests use the Shell fixture, which wires an
 * FMain to a temporary data folder with recording pages. Each recording page logs every call it
 * gets as text, starting with "init". Dialogs and message boxes go through a MsgScript. Tests
 * queue file choices and answers on it and then read back what was shown. Settings are kept
 * through CRegistry under the current user's program key, so tests write them before Form_Load or
 * read them after close.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/ProgramWiring.h"
#include "app/shell/FAbout.h"
#include "app/shell/FMain.h"
#include "app/shell/MainMenus.h"
#include "app/shell/MsgScript.h"
#include "app/shell/ProgramSettings.h"
#include "app/shell/StatusPanel.h"
#include "app/shell/Tab.h"
#include "app/shell/ucHelp.h"
#include "engine/platform/CRegistry.h"
#include "tests/support/BrowserRecorder.h"
#include "tests/support/Child.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

using zentrel::CRegistry;

namespace {

// A main window with recording pages (the help page stays real) on a temporary data folder.
struct Shell : testsupport::WiredProgram {
    // Built before wiring, so the pages and the script are in place before Form_Load runs.
    std::unique_ptr<FMain> window = std::make_unique<FMain>();

    // Passing false skips Form_Load, so a test can store settings first and load afterwards.
    explicit Shell(bool load = true)
    {
        wire(*window);
        useTestPages(*window);
        if (load) {
            EXPECT_TRUE(window->Form_Load());
        }
    }

    void clickTab(int number)
    {
        QTabBar* ts = testsupport::child<QTabBar>(window, "ts");
        // Tab numbers start at 1 and tab bar indexes at 0.
        QTest::mouseClick(ts, Qt::LeftButton, {}, ts->tabRect(number - 1).center());
    }

    bool enabled(const QString& name) const { return window->menuItem(name)->isEnabled(); }
};

// Writes a string setting where Form_Load will read it.
void writeUser(const QString& name, const QString& value)
{
    CRegistry().WriteString(CRegistry::kCurrentUser, ProgramSettings::programKey(), name, value);
}

void writeUserLong(const QString& name, int value)
{
    CRegistry().WriteLong(CRegistry::kCurrentUser, ProgramSettings::programKey(), name, value);
}

} // namespace

TEST(FMain, FirstStartCaptionAndPaths)
{
    Shell shell;
    // On a first start the caption is made from the default project and cache file names, without
    // folders or extensions.
    EXPECT_EQ(shell.window->windowTitle(),
              QStringLiteral("Quintara Keywords - First Project (Default Cache)"));
    EXPECT_EQ(ProgramSettings::cache().value_or(QString()), ProgramSettings::defaultCacheFile());
    EXPECT_EQ(ProgramSettings::project().value_or(QString()),
              ProgramSettings::defaultProjectFile());
    EXPECT_TRUE(QDir(ProgramSettings::projectFolder()).exists());
}

TEST(FMain, CaptionBaseNames)
{
    EXPECT_EQ(FMain::baseName(QStringLiteral("/p/Project/First Project.vxp")),
              QStringLiteral("First Project"));
    EXPECT_EQ(FMain::baseName(QStringLiteral("C:\\P\\Default Cache.vxc")),
              QStringLiteral("Default Cache"));
    EXPECT_EQ(FMain::baseName(QStringLiteral("/p/noext")), QStringLiteral("noext"));
    EXPECT_EQ(FMain::baseName(QStringLiteral("/p/a.b.vxp")), QStringLiteral("a.b"));
}

TEST(FMain, AWindowGivenNoPagesIsToldAndDoesNotLoad)
{
    testsupport::TempHome home;
    MsgScript script;
    FMain window;
    // A bare FMain that was never wired has no pages, so Form_Load reports the first page it
    // cannot make and fails.
    EXPECT_FALSE(window.Form_Load());
    // After a failed load the engine still has to be finalized, just as the locks fixture does.
    window.FinalizeEngine();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().prompt, "The page ucHelp cannot be created. ");
    EXPECT_EQ(window.page(Tab::Help), nullptr);
}

TEST(FMain, SixTabsInOrderWithTheHelpPageOnShow)
{
    Shell shell;
    QTabBar* ts = testsupport::child<QTabBar>(shell.window, "ts");
    ASSERT_EQ(ts->count(), 6);
    const QStringList captions = {"How To", "Candidates", "Keywords",
                                  "Groups", "Banned",     "Downloading"};
    const QStringList keys = {"Help", "Raw", "KWs", "Groups", "Banned", "Downloading"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ts->tabText(i), captions.at(i));
        // The data keys, not the captions, are what the window uses to pick the page.
        EXPECT_EQ(ts->tabData(i).toString(), keys.at(i));
    }
    EXPECT_EQ(shell.window->currentPage(), Tab::Help);
    EXPECT_NE(dynamic_cast<ucHelp*>(shell.window->page(Tab::Help)), nullptr);
    EXPECT_FALSE(shell.window->pageWidget(Tab::Help)->isHidden());
    for (int i = 2; i <= 6; ++i) {
        EXPECT_TRUE(shell.window->pageWidget(i)->isHidden()) << i;
        // Each hidden page has only been initialized, with no refresh or command yet.
        EXPECT_EQ(shell.pages[i]->calls, QStringList{"init"}) << i;
        EXPECT_EQ(shell.pages[i]->owner, shell.window.get());
    }
    // A page can also be looked up by its widget name, and that finds the same object as the tab
    // number.
    EXPECT_EQ(shell.window->page(QStringLiteral("ucDLoads")), shell.window->page(Tab::Downloading));
    EXPECT_EQ(shell.window->pageWidget(Tab::Raw)->objectName(), QStringLiteral("ucRaw"));
}

TEST(FMain, HelpPageShowsTheProgramsPage)
{
    Shell shell;
    auto* help = dynamic_cast<ucHelp*>(shell.window->page(Tab::Help));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(testsupport::child<QTextBrowser>(help, "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("How it works")));
    EXPECT_TRUE(testsupport::child<QTextBrowser>(help, "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("Quintara Keywords 4.11")));
    // init is called twice with null arguments to show that a second init leaves the page as it
    // was.
    help->init(nullptr, nullptr, nullptr); // repeated init does nothing
    help->init(nullptr, nullptr, nullptr);
    EXPECT_TRUE(testsupport::child<QTextBrowser>(help, "wb")
                    ->toPlainText()
                    .contains(QStringLiteral("How it works")));
}

TEST(FMain, MenusEnabledPerPage)
{
    Shell shell;
    struct Case {
        int page;
        bool keyword;
        bool group;
    };
    // Keyword commands are expected on the four keyword pages (2 to 5), group commands only on
    // Groups, and neither on Help or Downloading.
    const Case cases[] = {{Tab::Help, false, false},  {Tab::Raw, true, false},
                          {Tab::KWs, true, false},    {Tab::Groups, true, true},
                          {Tab::Banned, true, false}, {Tab::Downloading, false, false}};
    for (const Case& c : cases) {
        shell.clickTab(c.page);
        ASSERT_EQ(shell.window->currentPage(), c.page);
        for (const QString& name : MainMenus::keywordPageItems())
            EXPECT_EQ(shell.enabled(name), c.keyword) << c.page << name.toStdString();
        for (const QString& name : MainMenus::groupPageItems())
            EXPECT_EQ(shell.enabled(name), c.group) << c.page << name.toStdString();
        for (const char* always : {"mnuNewProject", "mnuNewGroup", "mnuNewGroupToRoot", "mnuPaste",
                                   "mnuAddKeywords", "mnuOpenSEforCustomKW_3"})
            EXPECT_TRUE(shell.enabled(QString::fromLatin1(always))) << c.page << always;
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(shell.window->pageWidget(i)->isHidden(), i != c.page);
    }
}

TEST(FMain, UnknownTabKeyHidesEveryPage)
{
    Shell shell;
    // Tab index 2 gets the key "kws", which matches no page key because they differ in case.
    // Clicking that tab then leaves no page on show.
    testsupport::child<QTabBar>(shell.window, "ts")->setTabData(2, QStringLiteral("kws"));
    shell.clickTab(Tab::KWs);
    EXPECT_EQ(shell.window->currentPage(), Tab::None);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(shell.window->pageWidget(i)->isHidden());
    // With no page on show, page-dependent commands are disabled.
    EXPECT_FALSE(shell.enabled(QStringLiteral("mnuCopy")));
    EXPECT_FALSE(shell.enabled(QStringLiteral("mnuRenameGroup")));
}

TEST(FMain, MenuItemsAndSearchEngines)
{
    Shell shell;
    const QStringList names = {"&Google",   "&All The Web", "A&ltavista", "&Yahoo",
                               "&Overture", "&Teoma",       "&MSN Search"};
    // The seven engines keep the same order and captions in both the open-for-keyword and
    // open-for-custom-keyword menus.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(shell.window->menuItem(MainMenus::arrayName("mnuOpenSEforKW", i))->text(),
                  names.at(i));
        EXPECT_EQ(shell.window->menuItem(MainMenus::arrayName("mnuOpenSEforCustomKW", i))->text(),
                  names.at(i));
    }
    EXPECT_EQ(shell.window->menuItem("mnuNewProject")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(shell.window->menuItem("mnuFindNext")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(shell.window->menuItem("mnuCopy")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Insert));
    EXPECT_EQ(shell.window->menuItem("mnuExportTop_3")->text(), QStringLiteral("Top 1&00..."));
    EXPECT_EQ(shell.window->menuItem("mnuPauseAutoResearch")->text(),
              QStringLiteral("&Pause Auto Keyword Research"));
}

TEST(FMain, DispatchGoesToTheRightPage)
{
    Shell shell;
    shell.clickTab(Tab::Raw);
    shell.window->menuItem("mnuNewGroup")->trigger();
    shell.window->menuItem("mnuNewGroupToRoot")->trigger();
    // Group creation commands reach the Groups page (4) even while Candidates is on show. The page
    // is sent them but stays hidden. mid(1) skips the "init" entry.
    EXPECT_EQ(shell.pages[4]->calls.mid(1),
              (QStringList{"CS_MENU_NEW_GROUP:0", "CS_MENU_NEW_GROUP_TO_ROOT:0"}));
    EXPECT_TRUE(shell.window->pageWidget(Tab::Groups)->isHidden());

    shell.window->menuItem("mnuOpenSEforCustomKW_5")->trigger();
    // The custom-keyword engine command goes to the Keywords page (3), not to the page on show.
    // The index after the colon is the engine number.
    EXPECT_EQ(shell.pages[3]->calls.mid(1), QStringList{"CS_MENU_OPEN_SER_FOR_CUSTOM_KW:5"});

    shell.window->menuItem("mnuExportTop_2")->trigger();
    shell.window->menuItem("mnuOpenSEforKW_6")->trigger();
    shell.window->menuItem("mnuCopy")->trigger();
    shell.window->menuItem("mnuAddKeywordsToGroup")->trigger();
    // The remaining commands go to the page on show, Candidates (2). Items without an index pass
    // 0.
    EXPECT_EQ(shell.pages[2]->calls.mid(1),
              (QStringList{"CS_MENU_EXPORT_TOP:2", "CS_MENU_OPEN_SER_FOR_KW:6", "CS_MENU_COPY:0",
                           "CS_MENU_ADD_KWS_TO_GROUP:0"}));

    shell.clickTab(Tab::Groups);
    for (const char* name :
         {"mnuMoveGroup", "mnuMoveGroupToRoot", "mnuRenameGroup", "mnuMoveKeywordsToGroup",
          "mnuDelete", "mnuFind", "mnuFindNext", "mnuSelect", "mnuExportAll", "mnuExportSelected",
          "mnuCollectBySelectedKeyword"})
        shell.window->menuItem(name)->trigger();
    // mid(3) skips "init" and the two group creation calls already logged on this page.
    EXPECT_EQ(shell.pages[4]->calls.mid(3),
              (QStringList{"CS_MENU_MOVE_GROUP:0", "CS_MENU_MOVE_GROUP_TO_ROOT:0",
                           "CS_MENU_RENAME_GROUP:0", "CS_MENU_MOVE_KWS_TO_GROUP:0",
                           "CS_MENU_DELETE:0", "CS_MENU_FIND:0", "CS_MENU_FIND_NEXT:0",
                           "CS_MENU_SELECT:0", "CS_MENU_EXPORT_ALL:0", "CS_MENU_EXPORT_SELECTED:0",
                           "CS_MENU_COLLECT_BY_SELECTED_KEYWORD:0"}));

    shell.clickTab(Tab::Downloading);
    // DispatchMenuEvent can be called directly, and it sends the command to the page on show,
    // Downloading (6).
    shell.window->DispatchMenuEvent(QStringLiteral("CS_MENU_COPY"), 0);
    EXPECT_EQ(shell.pages[6]->calls.mid(1), QStringList{"CS_MENU_COPY:0"});
}

TEST(FMain, CtrlTabWrapsRound)
{
    Shell shell;
    shell.window->show();
    QApplication::setActiveWindow(shell.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));

    // From the help page, Ctrl+Shift+Tab wraps to the last tab (index 5), and Ctrl+Tab from there
    // wraps back to the first.
    QTest::keyClick(shell.window.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shell.window->currentPage(), Tab::Downloading);
    EXPECT_EQ(testsupport::child<QTabBar>(shell.window, "ts")->currentIndex(), 5);
    QTest::keyClick(shell.window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(shell.window->currentPage(), Tab::Help);
    QTest::keyClick(shell.window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(shell.window->currentPage(), Tab::Raw);
    EXPECT_FALSE(shell.window->pageWidget(Tab::Raw)->isHidden());
    EXPECT_TRUE(shell.enabled(QStringLiteral("mnuCopy")));
}

TEST(FMain, StatusPanels)
{
    Shell shell;
    shell.window->show();
    // Panel 1 opens Candidates, while panels 2 and 3 both open Downloading.
    QTest::mouseClick(shell.window->panel(1), Qt::LeftButton);
    EXPECT_EQ(shell.window->currentPage(), Tab::Raw);
    EXPECT_EQ(testsupport::child<QTabBar>(shell.window, "ts")->currentIndex(), 1);
    QTest::mouseClick(shell.window->panel(2), Qt::LeftButton);
    EXPECT_EQ(shell.window->currentPage(), Tab::Downloading);
    QTest::mouseClick(shell.window->panel(3), Qt::LeftButton);
    EXPECT_EQ(shell.window->currentPage(), Tab::Downloading);

    // Panel 3 starts empty; its picture is kept for the downloads page.
    EXPECT_TRUE(shell.window->panel(3)->picture().isNull());
    EXPECT_FALSE(shell.window->WarningPicture.isNull());

    shell.script.clear();
    // A double click on panel 1 opens the Open Project file dialog.
    QTest::mouseDClick(shell.window->panel(1), Qt::LeftButton);
    ASSERT_FALSE(shell.script.shown(MsgService::Kind::OpenFile).isEmpty());
    EXPECT_EQ(shell.script.shown(MsgService::Kind::OpenFile).first().title,
              QStringLiteral("Open Project"));
}

TEST(FMain, RankModeFromSettings)
{
    struct Case {
        const char* stored;
        bool advanced;
    };
    // "ADVANCED" selects advanced mode, but "adv" and "Simple" do not. On close the mode is saved
    // back as "Advanced" or "Simple".
    for (const Case c : {Case{"ADVANCED", true}, Case{"Simple", false}, Case{"adv", false}}) {
        Shell shell(false);
        writeUser(QStringLiteral("Set Rank Mode"), QString::fromLatin1(c.stored));
        ASSERT_TRUE(shell.window->Form_Load());
        shell.window->show();
        EXPECT_EQ(shell.window->advancedRankMode(), c.advanced) << c.stored;
        // The Keywords page is told the rank mode during the load.
        EXPECT_EQ(shell.pages[3]->calls.last(), c.advanced ? "advanced" : "simple");
        shell.window->close();
        QString saved;
        CRegistry().ReadString(CRegistry::kCurrentUser, ProgramSettings::programKey(),
                               "Set Rank Mode", saved);
        EXPECT_EQ(saved, c.advanced ? "Advanced" : "Simple");
        // Closing the window finalizes the pages, and the Banned page (5) logs it.
        EXPECT_TRUE(shell.pages[5]->calls.contains("Finalize"));
    }
}

TEST(FMain, PlacementRoundTripsWithoutCreeping)
{
    testsupport::TempHome home;
    MsgScript script;
    QRect first;
    // The geometry is set only on the first run. Runs two and three must restore exactly the same
    // rectangle from settings, so the window must not shift a little with each close.
    for (int run = 0; run < 3; ++run) {
        ProgramWiring wiring;
        FMain window;
        wiring.wire(window);
        ASSERT_TRUE(window.Form_Load());
        window.show();
        if (run == 0)
            window.setGeometry(120, 90, 700, 560);
        QCoreApplication::processEvents();
        if (run == 0)
            first = window.geometry();
        else
            EXPECT_EQ(window.geometry(), first) << run;
        window.close();
    }
    qint32 width = 0;
    CRegistry().ReadLong(CRegistry::kCurrentUser, ProgramSettings::programKey(), "Window.Width",
                         width);
    // Sizes are stored in twips, 1440 per inch. A 700-pixel width at 96 dpi is stored as 700 *
    // 1440 / 96 = 10500.
    EXPECT_EQ(width, first.width() * 1440 /
                         qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
}

TEST(FMain, PlacementValuesOfZeroAreNotApplied)
{
    testsupport::WiredWindow wired;
    // A stored left of 0 is ignored, and the other values are applied after conversion.
    writeUserLong("Window.Left", 0);
    writeUserLong("Window.Top", 1500);
    writeUserLong("Window.Width", 9000);
    writeUserLong("Window.Height", 8000);
    FMain& window = wired.window;
    ASSERT_TRUE(window.Form_Load());
    window.show();
    QCoreApplication::processEvents();
    // Twips per pixel: at 96 dpi this is 15, so top 1500 becomes 100 px, width 9000 becomes 600 px
    // and height 8000 becomes 533 px.
    const int tpp = 1440 / qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    EXPECT_EQ(window.geometry().top(), 1500 / tpp);
    EXPECT_NE(window.geometry().left(), 0); // left where the desktop put it
    EXPECT_EQ(window.geometry().width(), 9000 / tpp);
    EXPECT_EQ(window.geometry().height(), 8000 / tpp);
    // Loading also records a "First Start" setting.
    QString firstStart;
    EXPECT_TRUE(CRegistry().ReadString(CRegistry::kCurrentUser, ProgramSettings::programKey(),
                                       "First Start", firstStart));
}

TEST(FMain, MinimumSize)
{
    Shell shell;
    const int tpp = 1440 / qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    // The minimum is 6540 by 7065 twips, which at 96 dpi (15 twips per pixel) is 436 by 471
    // pixels.
    EXPECT_EQ(shell.window->minimumSize(), QSize(6540 / tpp, 7065 / tpp));
}

TEST(FMain, WebLinksGoToTheBrowser)
{
    Shell shell;
    testsupport::BrowserRecorder browser;
    shell.window->menuItem("mnuVisitWebSite")->trigger();
    // Opening the browser is asynchronous, so the test waits for the recorder to see each link.
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser.opened().size() == 1; }));
    EXPECT_EQ(browser.opened().first(),
              QStringLiteral("http://www.brovantsoftware.com/quintara-keywords.htm"));

    shell.window->menuItem("mnuReadUsersManual")->trigger();
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser.opened().size() == 2; }));
    const QString guide = browser.opened().at(1);
    EXPECT_TRUE(guide.startsWith(QStringLiteral("file://")));
    EXPECT_TRUE(guide.endsWith(QStringLiteral("/quintara-keywords-users-guide.htm")));
    // The user's guide is a local file, and its picture file must be in the same folder.
    const QString path = QUrl(guide).toLocalFile();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(QFileInfo(path).dir().filePath("ug6.gif")));
}

TEST(FAbout, TextAndLinks)
{
    testsupport::BrowserRecorder browser;
    FAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quintara Keywords"));
    const QStringList lines =
        testsupport::child<QLabel>(about, "lblName")->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.at(0), QStringLiteral("Quintara Keywords Version 4.11"));
    EXPECT_TRUE(lines.at(1).isEmpty());
    EXPECT_FALSE(lines.at(2).isEmpty());
    EXPECT_TRUE(lines.at(4).isEmpty());
    EXPECT_EQ(testsupport::child<QLabel>(about, "lblName")->textFormat(), Qt::PlainText);

    about.show();
    // A right click on the link does nothing. The left click and the double click on the picture
    // give the two opens waited for below.
    QTest::mouseClick(testsupport::child<QLabel>(about, "lblVisitBRVSoft"), Qt::RightButton);
    QTest::mouseClick(testsupport::child<QLabel>(about, "lblVisitBRVSoft"), Qt::LeftButton);
    QTest::mouseDClick(testsupport::child<QLabel>(about, "Image1"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser.opened().size() == 2; }));
    EXPECT_EQ(browser.opened(),
              (QStringList{"http://www.brovantsoftware.com",
                           "http://www.brovantsoftware.com/quintara-keywords-beta-tester.htm"}));

    // Escape closes the box. Showing it again keeps the same text.
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    about.show();
    EXPECT_EQ(
        testsupport::child<QLabel>(about, "lblName")->text().split(QStringLiteral("\r\n")).first(),
        QStringLiteral("Quintara Keywords Version 4.11"));
    testsupport::child<QPushButton>(about, "cmdOK")->click();
    EXPECT_FALSE(about.isVisible());
}

TEST(FMainCommands, NewProjectOnAnExistingFileAsksAndCancelKeepsIt)
{
    Shell shell;
    const QString existing = shell.home.file("Project/Other.vxp");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    shell.script.clear();
    shell.script.file(existing);
    // The file dialog returns an existing file, and Cancel answers the question about overwriting
    // it.
    shell.script.answer(MsgService::Cancel);
    shell.window->menuItem("mnuNewProject")->trigger();
    const auto files = shell.script.shown(MsgService::Kind::OpenFile);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().title, QStringLiteral("File New Project"));
    EXPECT_EQ(files.first().filter, QStringLiteral("Project (*.vxp)|*.vxp"));
    EXPECT_EQ(files.first().folder, ProgramSettings::projectFolder());
    const auto messages = shell.script.shown(MsgService::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().prompt,
              QStringLiteral("File '") + existing +
                  QStringLiteral("' already exists. Are you sure you want overwrite it? "));
    EXPECT_EQ(messages.first().style, 49);
    // After the Cancel, the file still exists and the open project has not changed.
    EXPECT_TRUE(QFile::exists(existing));
    EXPECT_EQ(shell.window->currentProjectFileName(), ProgramSettings::defaultProjectFile());
}

TEST(FMainCommands, CancelledDialogsDoNothing)
{
    Shell shell;
    // With no file queued, each dialog returns nothing, so each command ends after its dialog.
    shell.script.clear();
    shell.window->menuItem("mnuNewProject")->trigger();
    shell.window->menuItem("mnuOpenProject")->trigger();
    shell.window->menuItem("mnuConnecttoCache")->trigger();
    EXPECT_EQ(shell.script.shown(MsgService::Kind::OpenFile).size(), 3);
    EXPECT_TRUE(shell.script.shown(MsgService::Kind::Message).isEmpty());
    EXPECT_EQ(shell.script.shown(MsgService::Kind::OpenFile).at(2).title,
              QStringLiteral("Select Keywords Database"));
    EXPECT_EQ(shell.script.shown(MsgService::Kind::OpenFile).at(2).filter,
              QStringLiteral("Keywords Database (*.vxc)|*.vxc"));
}

TEST(FMainCommands, OpenProjectOfAMissingFile)
{
    Shell shell;
    const QString missing = shell.home.file("Project/Missing.vxp");
    shell.script.clear();
    shell.script.file(missing);
    shell.window->menuItem("mnuOpenProject")->trigger();
    ASSERT_EQ(shell.script.shown(MsgService::Kind::Message).size(), 1);
    EXPECT_EQ(shell.script.shown(MsgService::Kind::Message).first().prompt,
              QStringLiteral("File '") + missing + QStringLiteral("' not found. "));
    EXPECT_EQ(shell.script.shown(MsgService::Kind::Message).first().style, 48);
    // Opening a missing project shows a message but creates no file and keeps the current project.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(shell.window->currentProjectFileName(), ProgramSettings::defaultProjectFile());
}

TEST(FMainCommands, ConnectToAMissingDatabaseCancelled)
{
    Shell shell;
    const QString missing = shell.home.file("Project/New.vxc");
    shell.script.clear();
    shell.script.file(missing);
    // Cancel refuses to create a new keywords database, so the cache connection stays the same.
    shell.script.answer(MsgService::Cancel);
    shell.window->menuItem("mnuConnecttoCache")->trigger();
    ASSERT_EQ(shell.script.shown(MsgService::Kind::Message).size(), 1);
    EXPECT_EQ(shell.script.shown(MsgService::Kind::Message).first().prompt,
              QStringLiteral("File '") + missing +
                  QStringLiteral("' not found. Do you want to create a new keywords database? "));
    EXPECT_EQ(shell.window->cacheFileName(), ProgramSettings::defaultCacheFile());
}

TEST(FMainCommands, PauseTwiceRestoresTheCaption)
{
    Shell shell;
    QAction* pause = shell.window->menuItem("mnuPauseAutoResearch");
    pause->trigger();
    EXPECT_EQ(pause->text(), QStringLiteral("&Resume Auto Keyword Research"));
    pause->trigger();
    EXPECT_EQ(pause->text(), QStringLiteral("&Pause Auto Keyword Research"));
}

TEST(FMainCommands, RefreshSearchesCounts)
{
    Shell shell;
    shell.script.clear();
    // With no answer queued the question is refused, and no page is refreshed.
    shell.window->menuItem("mnuRefreshSearchesCounts")->trigger(); // Cancel
    ASSERT_EQ(shell.script.prompts(),
              QStringList{"Are you sure you want to refresh searches counts?"});
    EXPECT_EQ(shell.pages[2]->calls, QStringList{"init"});

    shell.script.clear();
    shell.script.answer(MsgService::OK);
    shell.window->menuItem("mnuRefreshSearchesCounts")->trigger();
    EXPECT_EQ(shell.script.prompts(),
              (QStringList{"Are you sure you want to refresh searches counts?",
                           "Searches counts are cleaned up sucessfully."}));
    EXPECT_EQ(shell.script.shown().at(1).style, 64);
    // After OK and the confirmation, the four keyword pages (2 to 5) are refreshed.
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(shell.pages[i]->calls.last(), QStringLiteral("Refresh")) << i;
}
