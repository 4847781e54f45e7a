// Another program holding a database file never holds the user: what the user started waits a
// couple of seconds and says which file is held, the research and the change poll do not wait
// at all, and the program closes at once whatever a worker waits for.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/shell/DatabaseWork.h"
#include "app/shell/FMain.h"
#include "app/shell/ProgramSettings.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/CLog.h"
#include "engine/platform/NamedEvent.h"
#include "engine/platform/ResearchHosts.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/Scripting.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/ResearchHostsEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

using namespace std::chrono_literals;
using testsupport::OtherProgramLock;

namespace {

// The user waits about two seconds before being told; the fault was two minutes.
constexpr qint64 kToldWithinMs = 8000;
// A research tick or a poll with the lock held (a few milliseconds, a thread start for the copy);
// the faults were two seconds and two minutes.
constexpr qint64 kTickWithinMs = 500;
constexpr qint64 kCloseWithinMs = 5000;
// An open of a small project that waits for nothing; the waits were two seconds and two minutes.
constexpr qint64 kOpenWithinMs = 1500;

// The main window on a temporary data folder, its research hosts on 127.0.0.1.
struct Program : testsupport::WiredProgram {
    FixtureServer server;
    testsupport::ResearchHostsEnv hosts{server.host().toUtf8()};
    std::unique_ptr<FMain> window;

    Program()
    {
        server.page(zentrel::ResearchHosts::suggestPath().toStdString(),
                    "No suggestions for <b>x</b>");
    }

    bool load()
    {
        window = std::make_unique<FMain>();
        wire(*window, QStringLiteral("QuintaraKeywords.log"));
        useTestPages(*window);
        const bool loaded = window->Form_Load();
        if (loaded)
            window->show();
        else
            window->FinalizeEngine();
        return loaded;
    }

    zentrel::DBaser& db() const { return *window->database(); }
    QString project() const { return ProgramSettings::defaultProjectFile(); }
    QString inProjectFolder(const QString& name) const
    {
        return QDir(ProgramSettings::projectFolder()).filePath(name);
    }

    void addKeywords(const QStringList& keywords) const
    {
        zentrel::CKeyedCollection collection;
        for (const QString& kw : keywords)
            collection.Add(kw);
        zentrel::CDataNode operation;
        db().AddKWs(collection, operation);
    }

    // The change poll after a worker stored keywords.
    void poll() const
    {
        zentrel::NamedEvent::open(db().NewKWsEventName()).set();
        db().moEventTimer_Timer();
    }

    // A search-count job stores its count in the cache, which another program holds: true once
    // its worker waits inside the store, holding the connection.
    bool workerWaitsForTheCache()
    {
        window->scripting()->SEContacter()->RunOverture(
            "blue widgets", std::make_shared<zentrel::CKeyedCollection>());
        if (!testsupport::waitUntil([&] { return !server.targets().empty(); }))
            return false;
        std::recursive_mutex& connection = db().CacheDB()->connection().mutex();
        const auto workerHolds = [&] {
            if (!connection.try_lock())
                return true;
            connection.unlock();
            return false;
        };
        return testsupport::waitUntil([&] {
            if (!workerHolds())
                return false;
            std::this_thread::sleep_for(300ms);
            return workerHolds();
        });
    }

    // Milliseconds from now until the first box that says a file is locked, or -1.
    struct Told {
        QElapsedTimer clock;
        qint64 after = -1;
        QString prompt;
        int style = 0;
    };
    std::shared_ptr<Told> watchTold(const std::function<void()>& onTold = {})
    {
        auto told = std::make_shared<Told>();
        told->clock.start();
        script.onMessage([told, onTold](const MsgService::Request& request) {
            if (told->after >= 0 || !request.prompt.contains("is locked by another program"))
                return;
            told->after = told->clock.elapsed();
            told->prompt = request.prompt;
            told->style = request.style;
            if (onTold)
                onTold();
        });
        return told;
    }
};

qint64 timed(const std::function<void()>& call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return clock.elapsed();
}

struct Research {
    const char* name;
    std::function<void()> call;
};

// Each on the user-interface thread, as its timer runs it: none may hold the window.
void expectEachAtOnce(const std::vector<Research>& calls, const char* situation)
{
    for (const Research& research : calls) {
        SCOPED_TRACE(research.name);
        const qint64 took = timed(research.call);
        std::printf("[figures] %s %s: %lld ms\n", research.name, situation,
                    static_cast<long long>(took));
        EXPECT_LT(took, kTickWithinMs);
    }
}

} // namespace

TEST(FMainLocks, AStartWithTheProjectHeldAsksWithinSecondsAndRetryOpensIt)
{
    Program p;
    ASSERT_TRUE(p.load());
    p.window->close();
    OtherProgramLock lock(p.project());
    ASSERT_TRUE(lock.held());
    const auto told = p.watchTold([&] { lock.release(); });
    p.script.answer(MsgService::Retry);
    ASSERT_TRUE(p.load());
    std::printf("[figures] start with the project held: box after %lld ms\n",
                static_cast<long long>(told->after));
    ASSERT_GE(told->after, 0) << "no box named the held file";
    EXPECT_LT(told->after, kToldWithinMs);
    EXPECT_EQ(told->style, 53) << "Retry and Cancel";
    EXPECT_TRUE(told->prompt.contains("'" + p.project() + "' is locked"))
        << told->prompt.toStdString();
    EXPECT_EQ(p.db().ProjectDBFilename(), p.project());
    EXPECT_TRUE(p.db().ProjectDBOpened());
}

TEST(FMainLocks, CommandsOnAHeldFileSayWhichWithinSeconds)
{
    Program p;
    ASSERT_TRUE(p.load());
    const QString firstProject = p.project();
    const QString cache = p.window->cacheFileName();
    // Another project becomes the open one, so that the first can be held and opened again.
    p.script.file(p.inProjectFolder("Other.vxp"));
    p.window->menuItem("mnuNewProject")->trigger();
    ASSERT_EQ(p.window->currentProjectFileName(), p.inProjectFolder("Other.vxp"));
    // A keywords database without a write-ahead log, which a tool's exclusive lock closes even
    // to readers.
    const QString oldCache = p.inProjectFolder("Old.vxc");
    ASSERT_TRUE(OtherProgramLock::run(
        oldCache,
        "PRAGMA journal_mode=DELETE; CREATE TABLE Cache (KW TEXT, Count INTEGER, dte REAL);"));

    const struct {
        const char* menu;
        QString held;
        QString kind;
        QString chosen;
        int answer; // to the command's own question
    } cases[] = {
        {"mnuOpenProject", firstProject, "IMMEDIATE", firstProject, 0},
        {"mnuConnecttoCache", oldCache, "EXCLUSIVE", oldCache, 0},
        {"mnuRefreshSearchesCounts",
         p.inProjectFolder("Other.vxp"),
         "IMMEDIATE",
         {},
         MsgService::OK},
        // The new project's first transaction takes the cache too. Last: the project open
        // before cannot be opened again either, so none is open afterwards.
        {"mnuNewProject", cache, "IMMEDIATE", p.inProjectFolder("Third.vxp"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        OtherProgramLock lock(c.held, c.kind);
        ASSERT_TRUE(lock.held());
        p.script.clear();
        if (!c.chosen.isEmpty())
            p.script.file(c.chosen);
        if (c.answer != 0)
            p.script.answer(c.answer);
        const auto told = p.watchTold();
        p.window->menuItem(c.menu)->trigger();
        std::printf("[figures] %s on a held file: box after %lld ms\n", c.menu,
                    static_cast<long long>(told->after));
        ASSERT_GE(told->after, 0) << "no box named the held file";
        EXPECT_LT(told->after, kToldWithinMs);
        EXPECT_TRUE(told->prompt.contains("'" + c.held + "' is locked"))
            << told->prompt.toStdString();
        EXPECT_EQ(told->style, MsgService::Exclamation);
    }
    EXPECT_EQ(p.window->cacheFileName(), cache);
}

TEST(FMainLocks, AnIndexBuiltAtAnOpenWaitsForNoOtherProgramsReader)
{
    Program p;
    ASSERT_TRUE(p.load());
    const QString firstProject = p.project();
    p.script.file(p.inProjectFolder("Other.vxp"));
    p.window->menuItem("mnuNewProject")->trigger();
    ASSERT_EQ(p.window->currentProjectFileName(), p.inProjectFolder("Other.vxp"));
    // The index is built again at the next open, after a checkpoint that a reader of the log
    // holds up.
    OtherProgramLock reader(firstProject, "DEFERRED", "DROP INDEX KeywordSpelling;");
    ASSERT_TRUE(reader.held());
    p.script.clear();
    p.script.file(firstProject);
    const qint64 took = timed([&] { p.window->menuItem("mnuOpenProject")->trigger(); });
    std::printf("[figures] open with an index to build and another program reading: %lld ms\n",
                static_cast<long long>(took));
    EXPECT_LT(took, kOpenWithinMs);
    EXPECT_TRUE(p.script.shown(MsgService::Kind::Message).isEmpty())
        << p.script.prompts().join(" / ").toStdString();
    EXPECT_EQ(p.window->currentProjectFileName(), firstProject);
}

TEST(FMainLocks, ResearchAndThePollNeverWaitForAHeldFile)
{
    Program p;
    ASSERT_TRUE(p.load());
    p.addKeywords({"blue widgets", "red widgets"});
    // Another program wrote to the project: the next refresh copies every count.
    ASSERT_TRUE(OtherProgramLock::run(p.project(), "UPDATE Keyword SET Relevancy = Relevancy;"));
    OtherProgramLock lock(p.project());
    ASSERT_TRUE(lock.held());
    zentrel::Scripting& engine = *p.window->scripting();
    expectEachAtOnce({{"the search-count tick, with the copy of every count",
                       [&] { engine.moOvertureTimer_Timer(); }},
                      {"the search-count tick", [&] { engine.moOvertureTimer_Timer(); }},
                      {"the lookup tick", [&] { engine.moLookupTimer_Timer(); }},
                      {"the change poll, with the copy of every count", [&] { p.poll(); }}},
                     "with the project held");
    EXPECT_TRUE(p.script.shown().isEmpty()) << "nobody asked, nobody is told";
    lock.release();
    // Once the lock is gone the research picks up again.
    const size_t before = p.server.targets().size();
    engine.moOvertureTimer_Timer();
    EXPECT_TRUE(testsupport::waitUntil([&] { return p.server.targets().size() > before; }));
}

TEST(FMainLocks, ResearchAndThePollWaitForNoWorkerThatWaitsForAHeldFile)
{
    Program p;
    ASSERT_TRUE(p.load());
    p.addKeywords({"red widgets"});
    OtherProgramLock lock(p.window->cacheFileName());
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(p.workerWaitsForTheCache());
    zentrel::Scripting& engine = *p.window->scripting();
    expectEachAtOnce({{"the search-count tick", [&] { engine.moOvertureTimer_Timer(); }},
                      {"the lookup tick", [&] { engine.moLookupTimer_Timer(); }},
                      {"the change poll", [&] { p.poll(); }}},
                     "while a worker waits for the held cache");
}

TEST(FMainLocks, ClosingWhileAWorkerWaitsForAHeldFileEndsWithinSeconds)
{
    Program p;
    ASSERT_TRUE(p.load());
    OtherProgramLock lock(p.window->cacheFileName());
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(p.workerWaitsForTheCache());
    const qint64 took = timed([&] { p.window->close(); });
    std::printf("[figures] close while a worker waits for a held file: %lld ms\n",
                static_cast<long long>(took));
    EXPECT_TRUE(p.window->unloaded());
    EXPECT_LT(took, kCloseWithinMs);
}

TEST(FMainLocks, NoTickReadsTheDatabasesBeforeAnOpenOnItsThreadBegins)
{
    Program p;
    ASSERT_TRUE(p.load());
    zentrel::DBaser& db = p.db();
    std::atomic<bool> ticked = false;
    bool openSeen = true;
    // The first thing the window's loop runs once the work is handed over.
    QTimer::singleShot(0, p.window.get(), [&] {
        openSeen = db.ProjectDBOpened();
        ticked = true;
    });
    DatabaseWork::run(p.window.get(), db, [&] {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!ticked && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(2ms);
        db.OpenProjectDB(p.project());
    });
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(openSeen) << "a tick then would read the objects the open replaces";
    EXPECT_TRUE(db.ProjectDBOpened());
}
