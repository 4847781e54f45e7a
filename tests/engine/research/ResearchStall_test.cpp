/*
 * Checks that a keyword whose count or lookup request fails is asked for again only after the
 * other waiting keywords. A Scripting engine runs against a local server that answers every search
 * and suggestion request with 503. Each tick fires one timer handler, waits for the job it started
 * to end, and reads which keyword was requested from the server's last target.
 */
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "engine/database/DBaser.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/ResearchHosts.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/Scripting.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ResearchHostsEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

using namespace zentrel;
using namespace std::chrono_literals;

namespace {

// Every search and suggestion request is refused, as by a host that limits its requests.
class ResearchStall : public ::testing::Test {
protected:
    // The refusing handlers are registered before the engine starts. With research paused the
    // count timer still runs, as the first test shows, while the lookup test has to unpause it.
    ResearchStall()
        : m_hosts(m_server.host().toUtf8())
    {
        const auto refuse = [](const httplib::Request&, httplib::Response& response) {
            response.status = 503;
        };
        m_server.handle("/search", refuse);
        m_server.handle(ResearchHosts::suggestPath().toStdString(), refuse);
        m_engine.Init(m_log);
        m_engine.setAutoResearchPaused(true);
        db().OpenCacheDB(m_home.file("Default Cache.vxc"));
        db().OpenProjectDB(m_home.file("First Project.vxp"));
    }
    ~ResearchStall() override { m_engine.Shutdown(); }

    DBaser& db() { return *m_engine.DBaser(); }

    // A relevancy above zero adds the rank attributes; zero adds the keywords without any rank.
    void add(const QStringList& keywords, int relevancy)
    {
        CKeyedCollection items;
        for (const QString& kw : keywords)
            items.Add(kw);
        CAttributes params;
        if (relevancy > 0) {
            params.Add("CS_SET_RANK", true);
            params.Add("CS_SET_RANK_TO", relevancy);
        }
        CDataNode operation;
        db().AddKWsEx(items, operation, &params);
    }

    // Runs one tick of the handler and waits for the job it started to end; the keyword the
    // job asked the server for.
    QString tick(void (Scripting::*handler)(), const char* key)
    {
        // The spy exists before the handler runs so that a quickly ending job is not missed.
        QSignalSpy ended(m_engine.SEContacter(), &CSEContacter::JobEnded);
        // If the tick made no new request the target count does not grow, and the method returns
        // an empty string.
        const size_t asked = m_server.targets().size();
        (m_engine.*handler)();
        EXPECT_TRUE(ended.wait(10000));
        const auto targets = m_server.targets();
        if (targets.size() <= asked)
            return {};
        // Only the path and query of the last target are parsed. "+" is turned back into a space
        // by hand because QUrlQuery decoding leaves it as it is.
        const QUrl url(QString::fromStdString(targets.back()));
        return QUrlQuery(url)
            .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded)
            .replace('+', ' ');
    }

    FixtureServer m_server;
    testsupport::TempHome m_home;
    testsupport::ResearchHostsEnv m_hosts;
    // Initialised after m_home, so the log file is opened in the temporary home.
    CLogPtr m_log = testsupport::openLog(m_home.path());
    Scripting m_engine;
};

TEST_F(ResearchStall, AKeywordWhoseCountFailsWaitsBehindTheOthers)
{
    add({"aaa", "bbbb", "ccccc"}, 0);
    QStringList asked;
    // Every request fails, so each asked keyword moves behind the others: five ticks over three
    // keywords give aaa, bbbb, ccccc, aaa, bbbb.
    for (int i = 0; i < 5; ++i)
        asked << tick(&Scripting::moOvertureTimer_Timer, "term");
    EXPECT_EQ(asked, QStringList({"aaa", "bbbb", "ccccc", "aaa", "bbbb"}));
}

TEST_F(ResearchStall, AKeywordWhoseLookupFailsWaitsBehindTheOthers)
{
    add({"ddd", "eeee"}, 5);
    m_engine.setAutoResearchPaused(false);
    QStringList asked;
    // Three ticks over two keywords give ddd, eeee, ddd.
    for (int i = 0; i < 3; ++i)
        asked << tick(&Scripting::moLookupTimer_Timer, "as_q");
    EXPECT_EQ(asked, QStringList({"ddd", "eeee", "ddd"}));
}

TEST_F(ResearchStall, AKeywordThatGotItsCountLeavesTheLine)
{
    add({"aaa", "bbbb"}, 0);
    EXPECT_EQ(tick(&Scripting::moOvertureTimer_Timer, "term"), "aaa");
    CDataNode counts;
    counts.Attributes().Add("bbbb", 7);
    // Once bbbb has a count it leaves the queue, so the next tick asks for aaa again.
    db().AddOvertured(counts, {});
    EXPECT_EQ(tick(&Scripting::moOvertureTimer_Timer, "term"), "aaa") << "the only one left";
}

} // namespace
