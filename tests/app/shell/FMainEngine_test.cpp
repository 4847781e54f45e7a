/*
 * Drives the main window's start, file menus and shutdown against temporary files, with scripted
 * answers to its message boxes. Engine builds an FMain and wires it to the test program's log,
 * script and recording pages. Its load runs Form_Load and finalizes the engine when loading fails.
 * Most cases fill a cache or project file with garbage, queue answers such as Retry, Ignore, Abort
 * or Cancel, and then check the messages shown: their count, style numbers and prompts. They also
 * check which files the settings and the database end up on. Other cases cover new and open
 * project, connecting a cache, pausing research, seeding by /install, and the real pages with
 * Ctrl+Tab.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "app/keywords/KWPageHost.h"
#include "app/keywords/ucKW.h"
#include "app/shell/CacheSeeder.h"
#include "app/shell/FMain.h"
#include "app/shell/MMain.h"
#include "app/shell/ProgramSettings.h"
#include "app/shell/StatusPanel.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CRegistry.h"
#include "engine/platform/CThreadLauncher.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/SqlConnection.h"
#include "engine/research/Scripting.h"
#include "tests/support/Child.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

using zentrel::CRegistry;

namespace {

void writeGarbage(const QString& path)
{
    // The parent folders are made first, so the write also works in a fresh home.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database, so any open of this file fails.
    file.write(QByteArray(4096, 'x'));
}

struct Engine : testsupport::WiredProgram {
    std::unique_ptr<FMain> window;

    bool load()
    {
        // Each load builds a new window.
        window = std::make_unique<FMain>();
        wire(*window, QStringLiteral("QuintaraKeywords.log"));
        useTestPages(*window);
        const bool loaded = window->Form_Load();
        // A failed load still finalizes the engine, even though the window never finished loading.
        if (!loaded)
            window->FinalizeEngine();
        return loaded;
    }

    QString garbage(const QString& name)
    {
        const QString path = home.file(name);
        writeGarbage(path);
        return path;
    }
};

} // namespace

TEST(FMainEngine, FirstStartMakesBothDefaultFiles)
{
    // The thread count is taken before the window exists, so the last check proves that closing it
    // leaves no extra threads behind.
    const int threadsBefore = testsupport::steadyThreadCount();
    Engine e;
    ASSERT_TRUE(e.load());
    EXPECT_TRUE(QFile::exists(ProgramSettings::defaultCacheFile()));
    EXPECT_TRUE(QFile::exists(ProgramSettings::defaultProjectFile()));
    // The title is the program name, the project name and the cache name in brackets. The names
    // are file names without extensions, as the cases with Second and Other Cache show.
    EXPECT_EQ(e.window->windowTitle(),
              QStringLiteral("Quintara Keywords - First Project (Default Cache)"));
    EXPECT_EQ(ProgramSettings::cache().value_or(QString()), ProgramSettings::defaultCacheFile());
    EXPECT_EQ(ProgramSettings::project().value_or(QString()),
              ProgramSettings::defaultProjectFile());
    ASSERT_NE(e.window->database(), nullptr);
    ASSERT_NE(e.window->scripting(), nullptr);
    EXPECT_EQ(e.window->scripting()->SearchesCountInterval(), 40);
    // A clean first start shows no message.
    EXPECT_TRUE(e.script.shown().isEmpty());
    e.window->close();
    // Closing the window drops the database, so database() then returns null.
    EXPECT_EQ(e.window->database(), nullptr);
    EXPECT_TRUE(testsupport::threadsSettleAt(threadsBefore));
}

TEST(FMainEngine, CacheLoopAbortEndsTheProgram)
{
    Engine e;
    const QString bad = e.garbage("bad.vxc");
    ProgramSettings::setCache(bad);
    // The stored cache points at garbage, and the only queued answer is Abort.
    e.script.answer(MsgService::Abort);
    EXPECT_FALSE(e.load());
    ASSERT_EQ(e.script.shown().size(), 1);
    EXPECT_EQ(e.script.shown().first().style, 50);
    // The prompt ends with table string 121 after some text of its own, which the length check
    // proves.
    EXPECT_TRUE(e.script.shown().first().prompt.endsWith(StringTable::text(121)));
    EXPECT_GT(e.script.shown().first().prompt.size(), StringTable::text(121).size());
    // Aborting leaves the bad path in the settings.
    EXPECT_EQ(ProgramSettings::cache().value_or(QString()), bad);
}

TEST(FMainEngine, CacheLoopRetryThenIgnoreOpensTheDefault)
{
    Engine e;
    const QString bad = e.garbage("bad.vxc");
    ProgramSettings::setCache(bad);
    // Retry tries the same bad file again and fails, so a second message comes. Ignore then
    // switches to the default cache and stores it.
    e.script.answer(MsgService::Retry);
    e.script.answer(MsgService::Ignore);
    ASSERT_TRUE(e.load());
    EXPECT_EQ(e.script.shown().size(), 2);
    EXPECT_EQ(ProgramSettings::cache().value_or(QString()), ProgramSettings::defaultCacheFile());
    EXPECT_EQ(e.window->cacheFileName(), ProgramSettings::defaultCacheFile());
}

TEST(FMainEngine, DefaultCacheFailingOffersRetryAndCancel)
{
    Engine e;
    // Here the default cache itself is bad. Its message has another style and ends with table
    // string 122, and Cancel ends the load.
    writeGarbage(ProgramSettings::defaultCacheFile());
    e.script.answer(MsgService::Cancel);
    EXPECT_FALSE(e.load());
    ASSERT_EQ(e.script.shown().size(), 1);
    EXPECT_EQ(e.script.shown().first().style, 53);
    EXPECT_TRUE(e.script.shown().first().prompt.endsWith(StringTable::text(122)));
}

TEST(FMainEngine, IgnoreWithTheDefaultFailingTooEnds)
{
    Engine e;
    ProgramSettings::setCache(e.garbage("bad.vxc"));
    writeGarbage(ProgramSettings::defaultCacheFile());
    // Ignore falls back to the default cache, which is garbage as well. A second message with
    // another style follows, and the load fails.
    e.script.answer(MsgService::Ignore);
    EXPECT_FALSE(e.load());
    ASSERT_EQ(e.script.shown().size(), 2);
    EXPECT_EQ(e.script.shown().at(1).style, 16);
}

TEST(FMainEngine, ProjectLoopIgnoreOpensTheDefaultProject)
{
    Engine e;
    const QString bad = e.garbage("bad.vxp");
    ProgramSettings::setProject(bad);
    e.script.answer(MsgService::Ignore);
    ASSERT_TRUE(e.load());
    ASSERT_EQ(e.script.shown().size(), 1);
    EXPECT_EQ(e.script.shown().first().style, 50);
    // The project message offers the same three choices as the cache's, with Ignore opening the
    // default project.
    EXPECT_TRUE(e.script.shown().first().prompt.endsWith(
        QStringLiteral(" Press 'Retry' to retry, 'Ignore' to open 'First Project' database, "
                       "'Abort' to exit Quintara Keywords. ")));
    EXPECT_EQ(ProgramSettings::project().value_or(QString()),
              ProgramSettings::defaultProjectFile());
    QFile log(e.home.file("QuintaraKeywords.log"));
    (void)log;
}

TEST(FMainEngine, DefaultProjectFailingOffersRetryAndCancel)
{
    Engine e;
    writeGarbage(ProgramSettings::defaultProjectFile());
    // Retry on the bad default project fails again with the same style, then Cancel ends the load:
    // two answers, two messages.
    e.script.answer(MsgService::Retry);
    e.script.answer(MsgService::Cancel);
    EXPECT_FALSE(e.load());
    ASSERT_EQ(e.script.shown().size(), 2);
    EXPECT_EQ(e.script.shown().at(0).style, 53);
    EXPECT_EQ(e.script.shown().at(1).style, 53);
}

TEST(FMainEngine, NewProjectMakesAndOpensIt)
{
    Engine e;
    ASSERT_TRUE(e.load());
    const QString fresh = QDir(ProgramSettings::projectFolder()).filePath("Second.vxp");
    // script.file answers the next file dialog with this path.
    e.script.file(fresh);
    e.window->menuItem("mnuNewProject")->trigger();
    // No message, since the chosen file did not exist and there was nothing to replace.
    EXPECT_TRUE(e.script.shown(MsgService::Kind::Message).isEmpty());
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(e.window->currentProjectFileName(), fresh);
    EXPECT_EQ(ProgramSettings::project().value_or(QString()), fresh);
    EXPECT_EQ(e.window->windowTitle(),
              QStringLiteral("Quintara Keywords - Second (Default Cache)"));
    EXPECT_EQ(e.window->database()->ProjectDBFilename(), fresh);
    // The recording pages list the calls each received. Pages 5, 3 and 2 were last refreshed,
    // while page 4 was last initialised.
    EXPECT_EQ(e.pages[5]->calls.last(), "Refresh");
    EXPECT_EQ(e.pages[3]->calls.last(), "Refresh");
    EXPECT_EQ(e.pages[4]->calls.last(), "init");
    EXPECT_EQ(e.pages[2]->calls.last(), "Refresh");
}

TEST(FMainEngine, NewProjectOverTheOpenProjectIsRefused)
{
    Engine e;
    ASSERT_TRUE(e.load());
    const QString current = e.window->currentProjectFileName();
    e.script.file(current);
    // The first question is answered OK. A second message then names the open file and refuses it,
    // so the project stays open and on disk.
    e.script.answer(MsgService::OK);
    e.window->menuItem("mnuNewProject")->trigger();
    const auto messages = e.script.shown(MsgService::Kind::Message);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).style, 49);
    EXPECT_EQ(messages.at(1).style, 48);
    EXPECT_TRUE(messages.at(1).prompt.contains(current));
    EXPECT_TRUE(QFile::exists(current));
    EXPECT_EQ(e.window->database()->ProjectDBFilename(), current);
}

TEST(FMainEngine, NewProjectOverAnotherFileReplacesIt)
{
    Engine e;
    ASSERT_TRUE(e.load());
    // An existing file that is not open. One question, answered OK, and the new project takes that
    // path.
    const QString other = e.garbage("Project/Other.vxp");
    e.script.file(other);
    e.script.answer(MsgService::OK);
    e.window->menuItem("mnuNewProject")->trigger();
    EXPECT_EQ(e.script.shown(MsgService::Kind::Message).size(), 1);
    EXPECT_EQ(e.window->currentProjectFileName(), other);
    EXPECT_EQ(e.window->database()->ProjectDBFilename(), other);
}

TEST(FMainEngine, FailedOpenProjectReturnsToThePreviousProject)
{
    Engine e;
    ASSERT_TRUE(e.load());
    const QString previous = e.window->currentProjectFileName();
    // A garbage project fails to open. One message is shown, and the previous project stays
    // current, stored and opened.
    e.script.file(e.garbage("Broken.vxp"));
    e.window->menuItem("mnuOpenProject")->trigger();
    ASSERT_EQ(e.script.shown(MsgService::Kind::Message).size(), 1);
    EXPECT_EQ(e.script.shown(MsgService::Kind::Message).first().style, 48);
    EXPECT_EQ(e.window->currentProjectFileName(), previous);
    EXPECT_EQ(ProgramSettings::project().value_or(QString()), previous);
    EXPECT_EQ(e.window->database()->ProjectDBFilename(), previous);
    EXPECT_TRUE(e.window->database()->ProjectDBOpened());
}

TEST(FMainEngine, ConnectToANewDatabaseCreatesIt)
{
    Engine e;
    ASSERT_TRUE(e.load());
    const QString fresh = QDir(ProgramSettings::projectFolder()).filePath("Other Cache.vxc");
    e.script.file(fresh);
    // The cache does not exist yet, so OK answers the single question about it.
    e.script.answer(MsgService::OK);
    e.window->menuItem("mnuConnecttoCache")->trigger();
    EXPECT_EQ(e.script.shown(MsgService::Kind::Message).size(), 1);
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(e.window->cacheFileName(), fresh);
    EXPECT_EQ(ProgramSettings::cache().value_or(QString()), fresh);
    EXPECT_EQ(e.window->windowTitle(),
              QStringLiteral("Quintara Keywords - First Project (Other Cache)"));
}

TEST(FMainEngine, FailedConnectKeepsThePreviousDatabase)
{
    Engine e;
    ASSERT_TRUE(e.load());
    const QString previous = e.window->cacheFileName();
    // A garbage cache shows one message, and both the window and the database stay on the previous
    // cache.
    e.script.file(e.garbage("Broken.vxc"));
    e.window->menuItem("mnuConnecttoCache")->trigger();
    ASSERT_EQ(e.script.shown(MsgService::Kind::Message).size(), 1);
    EXPECT_EQ(e.script.shown(MsgService::Kind::Message).first().style, 48);
    EXPECT_EQ(e.window->cacheFileName(), previous);
    EXPECT_EQ(e.window->database()->CacheDBFilename(), previous);
}

TEST(FMainEngine, PauseGoesToTheEngine)
{
    Engine e;
    ASSERT_TRUE(e.load());
    // The first trigger pauses research and turns the caption into Resume. The second trigger runs
    // the same action again.
    e.window->menuItem("mnuPauseAutoResearch")->trigger();
    EXPECT_TRUE(e.window->scripting()->AutoResearchPaused());
    EXPECT_EQ(e.window->menuItem("mnuPauseAutoResearch")->text(),
              QStringLiteral("&Resume Auto Keyword Research"));
    e.window->menuItem("mnuPauseAutoResearch")->trigger();
}

TEST(FMainEngine, InstallSeedsTheDefaultCache)
{
    const int threadsBefore = testsupport::steadyThreadCount();
    testsupport::TempHome home;
    {
        QFile setup(CacheSeeder::setupFile());
        ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
        // One tab-separated line holding a count and a keyword, ending in CRLF.
        setup.write("1200\tblue widgets\r\n");
    }
    // Main with /install returns 0. It seeds the default cache from the setup file and deletes
    // that file, without storing a cache setting.
    EXPECT_EQ(MMain::Main({"prog", "/install"}, {}), 0);
    EXPECT_FALSE(QFile::exists(CacheSeeder::setupFile()));
    EXPECT_FALSE(ProgramSettings::cache().has_value());
    ASSERT_TRUE(QFile::exists(ProgramSettings::defaultCacheFile()));
    auto connection = zentrel::SqlConnection::open(ProgramSettings::defaultCacheFile());
    auto select = connection->prepare("SELECT KW, Count FROM Cache");
    // Exactly one row: the keyword with its count of 1200.
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.text(0), QStringLiteral("blue widgets"));
    EXPECT_EQ(select.int32(1), 1200);
    EXPECT_FALSE(select.next());

    // A second run finds no file and changes nothing.
    EXPECT_EQ(MMain::Main({"prog", "/install"}, {}), 0);
    // The two Main runs must leave no extra threads.
    EXPECT_TRUE(testsupport::threadsSettleAt(threadsBefore));
}

TEST(FMainEngine, ShutdownRemovesOnlyThisInstancesTemporaryFiles)
{
    Engine e;
    ASSERT_TRUE(e.load());
    const QString own = QDir(zentrel::CUtilities::TempFolder()).filePath("vx0001.tmp");
    const QString foreign =
        QDir::temp().filePath(QStringLiteral("vx%1.tmp").arg(QCoreApplication::applicationPid()));
    for (const QString& path : {own, foreign}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    e.window->close();
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(foreign));
    // The program must leave the foreign file, so the test removes it.
    QFile::remove(foreign);

    QFile log(e.home.file("QuintaraKeywords.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log must hold the load's entry, the start of unload written before its end, and the
    // terminate entry.
    EXPECT_TRUE(text.contains("FMain.Form_Load\tmsCurrentProjectFileName == "));
    EXPECT_LT(text.indexOf("Form_Unload() call."), text.indexOf("Form_Unload() complete."));
    EXPECT_TRUE(text.contains("FMain.Form_Terminate\tForm_Terminate() complete."));
}

TEST(FMainEngine, RealPagesAndCtrlTabFromTheGrid)
{
    // Unlike Engine, this window keeps its real pages rather than recording ones.
    testsupport::WiredWindow wired;
    FMain& window = wired.window;
    ASSERT_TRUE(window.Form_Load());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* candidates = dynamic_cast<KWPageHost*>(window.page(Tab::Raw));
    ASSERT_NE(candidates, nullptr);
    EXPECT_NE(dynamic_cast<KWPageHost*>(window.page(Tab::KWs)), nullptr);
    EXPECT_NE(dynamic_cast<KWPageHost*>(window.page(Tab::Banned)), nullptr);
    // The candidates page's inner ucKW reports page type 0.
    EXPECT_EQ(testsupport::child<ucKW>(candidates, "kwPage")->PageType(), 0);

    // A click on status panel 1 must switch to the Raw page.
    QTest::mouseClick(window.panel(1), Qt::LeftButton);
    ASSERT_EQ(window.currentPage(), Tab::Raw);
    testsupport::child<KWGridView>(testsupport::child<ucKW>(candidates, "kwPage"), "lv")
        ->setFocus();
    // Ctrl+Tab inside the grid must switch to the KWs page rather than be kept by the grid, after
    // which panel 1 reads "Awaiting for rank: 0".
    QTest::keyClick(
        testsupport::child<KWGridView>(testsupport::child<ucKW>(candidates, "kwPage"), "lv"),
        Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.currentPage(), Tab::KWs);
    EXPECT_TRUE(window.panel(1)->text().startsWith(QStringLiteral("Awaiting for rank: 0")));
    window.close();
}
