/*
 * Runs the research engine end to end on temporary cache and project databases, with its hosts
 * pointed at a loopback FixtureServer. The fixture opens both databases after Init and shuts the
 * engine down in its destructor. column reads the first column of a project query, and jobsEnded
 * waits up to 20 seconds for the contacter's jobs to finish. The first test follows a keyword
 * lookup through a served search page to a result's meta keywords. The second drives one
 * search-count tick against a served suggestion page and checks the cached counts.
 */
#include "engine/research/Scripting.h"

#include <memory>

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CThreadLauncher.h"
#include "engine/research/CSEContacter.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ResearchHostsEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

using namespace zentrel;
using namespace std::chrono_literals;
using testsupport::ScopedEnv;

namespace {

// The engine on a real project file, its hosts on a loopback server.
class ResearchEndToEnd : public ::testing::Test {
protected:
    ResearchEndToEnd()
        : hosts(server.host().toUtf8())
        , log(testsupport::openLog(home.path()))
    {
        engine.Init(log);
        engine.DBaser()->OpenCacheDB(home.file("Default Cache.vxc"));
        engine.DBaser()->OpenProjectDB(home.file("First Project.vxp"));
    }

    ~ResearchEndToEnd() override { engine.Shutdown(); }

    QStringList column(const QString& sql) const
    {
        QStringList values;
        auto rows = engine.DBaser()->ProjectDB()->query(sql);
        while (rows.next())
            values << rows.value(0).toString();
        return values;
    }

    bool jobsEnded()
    {
        return testsupport::waitUntil([&] { return engine.SEContacter()->RunningJobs() == 0; },
                                      20s);
    }

    // Declared before hosts and log because their initialisers use server and home, and members
    // are built in declaration order. engine comes last, so it is destroyed first.
    FixtureServer server;
    testsupport::TempHome home;
    testsupport::ResearchHostsEnv hosts;
    CLogPtr log;
    Scripting engine;
};

} // namespace

TEST_F(ResearchEndToEnd, RankingAKeywordLooksItUpAndTheMasterReportsTheNewCandidates)
{
    const std::string base = "http://" + server.host().toStdString();
    // Only /found.html is served. Its keywords tag holds the phrases the test later looks for
    // among the project's keywords.
    server.page("/search", "<html><body><div><p>Results</p><div class=g><a href=\"" + base +
                               "/found.html\">Found</a></div><div class=g><a href=\"https://" +
                               server.host().toStdString() +
                               "/secure.html\">Secure</a></div>"
                               "</div> </div></body></html>");
    server.page("/found.html", "<html><head><meta name=\"keywords\" content=\"red shoes sale, "
                               "buy red shoes, shoes\"></head></html>");

    DBaser& db = *engine.DBaser();
    CKeyedCollection kws;
    kws.Add(QStringLiteral("red shoes"));
    CDataNode operation;
    operation.Attributes().Add(QStringLiteral("Description"), QStringLiteral("typed in"));
    db.AddKWs(kws, operation);
    const int id =
        engine.DBaser()
            ->ProjectDB()
            ->scalar(QStringLiteral("SELECT pkKeyword FROM Keyword WHERE KW = 'red shoes'"))
            .toInt();
    QSignalSpy newKws(&db, &DBaser::NewKws);

    CKeyedCollection ids;
    ids.Add(id);
    db.SetRelevancy(ids, 3); // gives the lookup its turn at once
    // The lookup runs on worker threads, so the test polls the database until a phrase from the
    // found page appears.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return column(QStringLiteral("SELECT KW FROM Keyword"))
                .contains(QStringLiteral("buy red shoes"));
        },
        20s));
    ASSERT_TRUE(jobsEnded());
    EXPECT_TRUE(column(QStringLiteral("SELECT KW FROM Keyword"))
                    .contains(QStringLiteral("red shoes sale")));
    // The lookup is stored as an operation naming the exact search URL requested from the server.
    EXPECT_TRUE(
        column(QStringLiteral("SELECT Description FROM Operation"))
            .contains(QStringLiteral("Google search for '%1'")
                          .arg(server.url(QStringLiteral("/search?as_q=red+shoes&num=10")))));
    EXPECT_FALSE(
        engine.DBaser()
            ->ProjectDB()
            ->scalar(QStringLiteral("SELECT LookupDate FROM Keyword WHERE KW = 'red shoes'"))
            .isNull());
    // With its lookup done, no keyword is left waiting for one.
    EXPECT_TRUE(db.get1stForLookup().isEmpty());

    const int before = newKws.count();
    // Calling the event timer handler directly makes the new keywords get reported through one
    // NewKws signal.
    db.moEventTimer_Timer();
    EXPECT_EQ(newKws.count(), before + 1);
}

TEST_F(ResearchEndToEnd, SearchCountTickStoresTheSuggestionPagesCounts)
{
    // Serves a decoy table inside the form, which must not be read, then a table with a header
    // row; only a request whose term is boots gets count rows.
    server.handle("/d/searchinventory/suggestion/", [](const httplib::Request& request,
                                                       httplib::Response& response) {
        const std::string term = request.get_param_value("term");
        std::string rows = "<tr><td>Count</td><td>Term</td></tr>";
        if (term == "boots")
            rows +=
                "<tr><td>4,500</td><td>boots</td></tr><tr><td>320</td><td>winter boots</td></tr>";
        response.set_content("<html><body><form><table><tr><td>1</td><td>decoy</td></tr></table>"
                             "</form><table>" +
                                 rows + "</table></body></html>",
                             "text/html");
    });
    DBaser& db = *engine.DBaser();
    CKeyedCollection kws;
    kws.Add(QStringLiteral("winter boots"));
    CDataNode operation;
    db.AddKWs(kws, operation);
    QSignalSpy counts(&db, &DBaser::NewOvertureCounts);

    // The added keyword is the only one without a count, so it is the one the tick works on.
    ASSERT_EQ(db.get1stNotOvertured(), QStringLiteral("winter boots"));
    engine.moOvertureTimer_Timer();
    ASSERT_TRUE(jobsEnded());
    auto count = [&](const QString& kw) {
        return db.CacheDB()->scalar(QStringLiteral("SELECT Count FROM Cache WHERE KW = ?"), {kw});
    };
    EXPECT_EQ(count(QStringLiteral("boots")).toInt(), 4); // "4,500": the comma ends the number
    // The phrase is cached with its words sorted.
    EXPECT_EQ(count(QStringLiteral("boots winter")).toInt(), 320);
    // The decoy row inside the form is never cached.
    EXPECT_TRUE(count(QStringLiteral("decoy")).isNull());
    db.moEventTimer_Timer();
    EXPECT_EQ(counts.count(), 1);
    // No keyword is left without a count.
    EXPECT_TRUE(db.get1stNotOvertured().isEmpty());
}
