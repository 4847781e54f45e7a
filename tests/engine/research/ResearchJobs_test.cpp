/*
 * Runs CSEContacter's jobs end to end against a local FixtureServer: search-result jobs, site
 * crawls, page and local-file jobs, and count jobs that read the suggestion service. The fixture
 * points the research hosts at that server and builds one DBaser, one CDownloader and the
 * contacter, all sharing one log. Each test registers pages or handlers, starts a job, and waits
 * either for the contacter's Complete signal carrying the job's cookie or for RunningJobs to reach
 * zero. It then checks the request targets the server saw and the rows in the project and cache
 * databases. Teardown stops jobs before downloads, then waits for every thread to end.
 */
#include "engine/research/CSEContacter.h"

#include <atomic>
#include <memory>
#include <thread>

#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include "engine/EngineMessages.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CThreadLauncher.h"
#include "engine/platform/SqlDate.h"
#include "engine/research/CDownloader.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ResearchHostsEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

using namespace zentrel;
using namespace std::chrono_literals;
using testsupport::ScopedEnv;

namespace {

// Builds a result page in the layout the search parser reads, with each link in a "g" div as an
// anchor of class "l". An empty list still yields that layout with no results, which the tests use
// to tell "no results" apart from "cannot parse".
std::string resultPage(const std::vector<std::string>& links)
{
    std::string page = "<html><body><table><tr><td>Search</td></tr></table><div><p>Results</p>";
    for (const std::string& link : links)
        page += "<div class=g><a href=\"" + link + "\" class=l>Result</a><br>snippet</div>\n";
    return page + "</div> </div></body></html>";
}

// The meta keywords content is the only phrase source on the page; its comma-separated parts are
// what the jobs store.
std::string metaPage(const std::string& keywords)
{
    return "<html><head><title>t</title><meta name=\"keywords\" content=\"" + keywords +
           "\"></head><body>text</body></html>";
}

// The decoy row sits in a table inside the suggestion form, ahead of the real "Count / Search
// term" table; the tests expect its phrase never to reach the cache.
std::string suggestionPage(const std::vector<std::pair<std::string, std::string>>& rows)
{
    std::string page = "<html><body><form action=\"/d/searchinventory/suggestion/\">"
                       "<table><tr><td>5000</td><td>decoy phrase</td></tr></table></form>"
                       "<table><tr><td>Count</td><td>Search term</td></tr>";
    for (const auto& [count, phrase] : rows)
        page += "<tr><td>" + count + "</td><td>" + phrase + "</td></tr>";
    return page + "</table></body></html>";
}

class ResearchJobsTest : public ::testing::Test {
protected:
    // Members start in declaration order, so server and home already exist when hosts reads the
    // server's host and log opens its file in the home directory.
    ResearchJobsTest()
        : hosts(server.host().toUtf8())
        , log(testsupport::openLog(home.path()))
        , master(std::make_unique<DBaser>())
        , downloader(CDownloader::create())
    {
        // The master database is set up and both databases are opened before the contacter gets a
        // pointer to it.
        master->Init(log);
        master->InitMaster();
        master->OpenCacheDB(home.file("Default Cache.vxc"));
        master->OpenProjectDB(home.file("First Project.vxp"));
        downloader->Init(log);
        // Bounds each download, so a page that never answers fails the job instead of stalling the
        // test.
        downloader->setTimeLimit(5s);
        contacter.Init(log, downloader, master.get());
    }

    ~ResearchJobsTest() override
    {
        // Jobs still running get their events while the threads end.
        contacter.StopJobs();
        // Downloads are stopped only after the jobs, so no job waits on a download that has
        // already gone.
        downloader->StopAll();
        master->Finalize();
        // Members are destroyed after this body in reverse order, the contacter first, so no
        // worker or job thread may still be running by then.
        testsupport::waitUntil(
            [&] { return contacter.RunningThreads() == 0 && downloader->RunningWorkers() == 0; },
            10s);
    }

    // Adds one keyword under an operation described as "test"; tests that check LookupDate need
    // that row to exist beforehand.
    void addKeyword(const QString& kw)
    {
        CKeyedCollection kws;
        kws.Add(kw);
        CDataNode operation;
        operation.Attributes().Add(QStringLiteral("Description"), QStringLiteral("test"));
        master->AddKWs(kws, operation);
    }

    // Returns the first column of every row from the project database as text, or an empty list
    // when no row matches.
    QStringList column(const QString& sql, const QVariantList& params = {}) const
    {
        QStringList values;
        auto rows = master->ProjectDB()->query(sql, params);
        while (rows.next())
            values << rows.value(0).toString();
        return values;
    }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) const
    {
        return master->ProjectDB()->scalar(sql, params);
    }

    // Waits for the job's Complete and returns its arguments.
    QList<QVariant> completion(QSignalSpy& spy, const QString& cookie)
    {
        // The spy can also hold Complete signals of other jobs, so only the entry whose first
        // argument is this cookie counts.
        const bool arrived = testsupport::waitUntil(
            [&] {
                for (const auto& args : spy) {
                    if (args.at(0).toString() == cookie)
                        return true;
                }
                return false;
            },
            20s);
        EXPECT_TRUE(arrived) << "no Complete for " << cookie.toStdString();
        for (const auto& args : spy) {
            if (args.at(0).toString() == cookie)
                return args;
        }
        // An empty list makes the callers' size checks fail instead of indexing past the end.
        return {};
    }

    bool waitForJobsToEnd()
    {
        // Counts jobs rather than threads; a job can end while its downloads' threads still run.
        return testsupport::waitUntil([&] { return contacter.RunningJobs() == 0; }, 20s);
    }

    int requestsFor(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& target : server.targets())
            n += target.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    QString logText() const
    {
        QFile file(home.file("full.log"));
        // An empty string comes back when the log file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declaration order matters: hosts needs server, log needs home, and the destructor relies on
    // contacter being destroyed before downloader and master.
    FixtureServer server;
    testsupport::TempHome home;
    testsupport::ResearchHostsEnv hosts;
    CLogPtr log;
    std::unique_ptr<DBaser> master;
    CDownloaderPtr downloader;
    CSEContacter contacter;
};

} // namespace

TEST_F(ResearchJobsTest, SearchJobStoresTheFoundPagesPhrasesAndTheLookupDate)
{
    const std::string base = "http://" + server.host().toStdString();
    // Of these six links, only the three under /found/ may be requested: the https link must never
    // start a download, and the .PDF path is skipped despite its capital letters.
    server.page("/search",
                resultPage({base + "/found/a.html", base + "/found/Plain.html",
                            base + "/found/Latin.html", "https://127.0.0.1:1/secure.html",
                            base + "/docs/Paper.PDF", "/relative.html"}));
    // The test expects the two multi-word phrases to be stored and the single word "shoes" to be
    // absent.
    server.page("/found/a.html", metaPage("red shoes online, cheap red shoes, shoes"));
    // A page without meta keywords adds no phrase but is still one of the three requests counted
    // below.
    server.page("/found/Plain.html", "<html><head><title>no meta</title></head></html>");
    // These keyword bytes are not valid UTF-8; the stored keyword is expected in the UTF-8 form
    // checked further down.
    server.page("/found/Latin.html", metaPage("caf\xe9 cr\xe8me shoes"), "text/html");
    server.page("/docs/Paper.PDF", metaPage("never read"));

    // The job sets this keyword's LookupDate, so the row has to exist before the job starts.
    addKeyword(QStringLiteral("red shoes"));
    // All spies are created before the job starts so that no signal emitted by the worker threads
    // is missed.
    QSignalSpy completes(&contacter, &CSEContacter::Complete);
    QSignalSpy starts(downloader.get(), &CDownloader::StartDownload);
    QSignalSpy newKws(master.get(), &DBaser::NewKws);

    const QString cookie = contacter.GetSER(seGoogle, QStringLiteral("red shoes"),
                                            std::make_shared<CKeyedCollection>());
    const QList<QVariant> done = completion(completes, cookie);
    // Complete carries four arguments: the cookie, a success flag, an error code, and a fourth
    // that is printed here when the flag is false.
    ASSERT_EQ(done.size(), 4);
    EXPECT_TRUE(done.at(1).toBool()) << done.at(3).toString().toStdString();

    // The keyword reaches the search URL with its words joined by "+" and 10 results asked for.
    EXPECT_EQ(requestsFor("/search?as_q=red+shoes&num=10"), 1);
    EXPECT_EQ(requestsFor("/found/"), 3); // the capitals of a path reach the server
    EXPECT_EQ(requestsFor("/docs/"), 0);
    // The second argument of StartDownload is the URL being fetched.
    for (const auto& args : starts)
        EXPECT_FALSE(args.at(1).toString().startsWith(QLatin1String("https")))
            << args.at(1).toString().toStdString();

    const QStringList kws = column(QStringLiteral("SELECT KW FROM Keyword ORDER BY KW"));
    EXPECT_TRUE(kws.contains(QStringLiteral("red shoes online"))) << kws.join(',').toStdString();
    EXPECT_TRUE(kws.contains(QStringLiteral("cheap red shoes")));
    EXPECT_TRUE(kws.contains(QString::fromUtf8("caf\xc3\xa9 cr\xc3\xa8me shoes")));
    EXPECT_FALSE(kws.contains(QStringLiteral("never read")));
    EXPECT_FALSE(kws.contains(QStringLiteral("shoes")));

    // The operation that stored the phrases is described with the full search URL.
    const QString searchURL = server.url(QStringLiteral("/search?as_q=red+shoes&num=10"));
    EXPECT_TRUE(column(QStringLiteral("SELECT Description FROM Operation"))
                    .contains(QStringLiteral("Google search for '%1'").arg(searchURL)));
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT LookupDate FROM Keyword WHERE KW = 'red shoes'")).isNull());

    // One timer tick reports all the new keywords of the job in a single NewKws signal.
    master->moEventTimer_Timer();
    EXPECT_EQ(newKws.count(), 1);
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, ResultPageWithoutResultsCompletesAndAFetchedOneFailsWith650)
{
    // A page with the result layout but no results still completes successfully.
    server.page("/search", resultPage({}));
    addKeyword(QStringLiteral("blue boots"));
    QSignalSpy completes(&contacter, &CSEContacter::Complete);

    const QString first = contacter.GetSER(seGoogle, QStringLiteral("blue boots"),
                                           std::make_shared<CKeyedCollection>());
    EXPECT_TRUE(completion(completes, first).value(1).toBool());
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT LookupDate FROM Keyword WHERE KW = 'blue boots'")).isNull());

    // Clearing the date shows that the failed second job sets it again. That job asks for the same
    // search URL, which the downloader refuses because it was already fetched.
    master->ProjectDB()->execute(QStringLiteral("UPDATE Keyword SET LookupDate = NULL"));
    const QString second = contacter.GetSER(seGoogle, QStringLiteral("blue boots"),
                                            std::make_shared<CKeyedCollection>());
    const QList<QVariant> failed = completion(completes, second);
    ASSERT_EQ(failed.size(), 4);
    EXPECT_FALSE(failed.at(1).toBool());
    EXPECT_EQ(static_cast<std::uint32_t>(failed.at(2).toInt()),
              objectError(EngineMessages::UrlAlreadyDownloaded));
    // The keyword is not picked again by the lookup timer.
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT LookupDate FROM Keyword WHERE KW = 'blue boots'")).isNull());
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, FailingResultPagesEndTheJob)
{
    // Without the result layout the parser fails, and the job ends with CannotParsePage rather
    // than success.
    server.page("/search", "<html><body>no layout here</body></html>");
    QSignalSpy completes(&contacter, &CSEContacter::Complete);

    const QString unparsable = contacter.GetSER(seGoogle, QStringLiteral("odd page"),
                                                std::make_shared<CKeyedCollection>());
    const QList<QVariant> result = completion(completes, unparsable);
    ASSERT_EQ(result.size(), 4);
    EXPECT_FALSE(result.at(1).toBool());
    EXPECT_EQ(static_cast<std::uint32_t>(result.at(2).toInt()),
              objectError(EngineMessages::CannotParsePage));

    auto params = std::make_shared<CKeyedCollection>();
    // No page is registered at /nothing, so the job takes the HttpStatus error path.
    const QString missing =
        contacter.GetGoogleSERbyGoogleURL(server.url(QStringLiteral("/nothing")), params);
    const QList<QVariant> notFound = completion(completes, missing);
    ASSERT_EQ(notFound.size(), 4);
    EXPECT_FALSE(notFound.at(1).toBool());
    EXPECT_EQ(static_cast<std::uint32_t>(notFound.at(2).toInt()),
              objectError(EngineMessages::HttpStatus));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, SiteCrawlAsksForTheSitesPages)
{
    server.handle("/search", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string base = "http://" + server.host().toStdString();
        // A result appears only when num is 50, which proves that PagesCount reaches the request.
        response.set_content(request.get_param_value("num") == "50"
                                 ? resultPage({base + "/site/page.html"})
                                 : resultPage({}),
                             "text/html");
    });
    server.page("/site/page.html", metaPage("site phrase one, site phrase two"));
    QSignalSpy completes(&contacter, &CSEContacter::Complete);

    auto params = std::make_shared<CKeyedCollection>();
    // Add takes the value first and its key second.
    params->Add(50, QStringLiteral("PagesCount"));
    const QString cookie =
        contacter.CrawlKWFromSite(seGoogle, QStringLiteral("www.example.com"), params);
    EXPECT_TRUE(completion(completes, cookie).value(1).toBool());
    EXPECT_TRUE(column(QStringLiteral("SELECT KW FROM Keyword"))
                    .contains(QStringLiteral("site phrase two")));
    // The crawl does not leave a "kw" entry in the caller's parameters.
    EXPECT_FALSE(params->Exists(QStringLiteral("kw")));
    // Casting 1 to enSE gives an engine that CrawlKWFromSite refuses with ZError.
    EXPECT_THROW(contacter.CrawlKWFromSite(static_cast<enSE>(1), QStringLiteral("x"),
                                           std::make_shared<CKeyedCollection>()),
                 ZError);
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, PageJobAndLocalFile)
{
    server.page("/Page.html", metaPage("page phrase here, one"));
    QSignalSpy completes(&contacter, &CSEContacter::Complete);
    // With true the page is fetched asynchronously and the job reports through Complete.
    contacter.LoadFromPage(server.url(QStringLiteral("/Page.html")), true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completes.count() == 1; }, 20s));
    EXPECT_TRUE(completes.at(0).at(1).toBool());
    EXPECT_TRUE(column(QStringLiteral("SELECT KW FROM Keyword"))
                    .contains(QStringLiteral("page phrase here")));
    EXPECT_TRUE(column(QStringLiteral("SELECT Description FROM Operation"))
                    .contains(QStringLiteral("Get keywords from '%1'")
                                  .arg(server.url(QStringLiteral("/Page.html")))));

    const QString file = home.file("local.html");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The two long phrases differ by one letter: 10+1+10+1+10+1+7 = 40 characters against 39.
        // The test expects the 39-character phrase to be stored and the 40-character one to be
        // dropped.
        out.write(metaPage("local phrase, abcdefghij abcdefghij abcdefghij abcdefg, "
                           "abcdefghij abcdefghij abcdefghij abcdef")
                      .c_str());
    }
    // With false the file is read in the call itself, so the keywords are checked right after it
    // without any waiting.
    contacter.LoadFromPage(file, false);
    const QStringList kws = column(QStringLiteral("SELECT KW FROM Keyword"));
    EXPECT_TRUE(kws.contains(QStringLiteral("local phrase")));
    EXPECT_TRUE(kws.contains(QStringLiteral("abcdefghij abcdefghij abcdefghij abcdef")));
    EXPECT_FALSE(kws.contains(QStringLiteral("abcdefghij abcdefghij abcdefghij abcdefg")));
    EXPECT_TRUE(column(QStringLiteral("SELECT Description FROM Operation"))
                    .contains(QStringLiteral("Loaded from '%1'.").arg(file)));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, CountJobStopsOnceTheKeywordsOwnCountArrived)
{
    server.handle("/d/searchinventory/suggestion/", [](const httplib::Request& request,
                                                       httplib::Response& response) {
        const std::string term = request.get_param_value("term");
        // Only the term "red" gets rows. Its "shoes red" row is the keyword's own count once the
        // words are sorted, so the job needs just that one request.
        response.set_content(
            term == "red"
                ? suggestionPage({{"900", "red"}, {"1,234", "shoes red"}, {"77", "red sale"}})
                : suggestionPage({}),
            "text/html");
    });
    QSignalSpy counts(master.get(), &DBaser::NewOvertureCounts);

    contacter.RunOverture(QStringLiteral("red shoes"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(requestsFor("/d/searchinventory/suggestion/"), 1);
    auto count = [&](const QString& kw) {
        return master->CacheDB()->scalar(QStringLiteral("SELECT Count FROM Cache WHERE KW = ?"),
                                         {kw});
    };
    // From "1,234" the test expects the stored count of "red shoes" to be 1.
    EXPECT_EQ(count(QStringLiteral("red")).toInt(), 900);
    EXPECT_EQ(count(QStringLiteral("red shoes")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("red sale")).toInt(), 77);
    // The decoy row inside the form is never stored.
    EXPECT_TRUE(count(QStringLiteral("decoy phrase")).isNull());
    // One timer tick reports the stored counts in a single NewOvertureCounts signal.
    master->moEventTimer_Timer();
    EXPECT_EQ(counts.count(), 1);
}

TEST_F(ResearchJobsTest, CountJobStoresAnUnsortedKeywordUnderItsNormalisedName)
{
    server.handle("/d/searchinventory/suggestion/",
                  [](const httplib::Request&, httplib::Response& response) {
                      // No row ever matches the keyword, so the job asks for each word in the
                      // given order and then for the whole phrase.
                      response.set_content(suggestionPage({{"3", "something else"}}), "text/html");
                  });
    contacter.RunOverture(QStringLiteral("shoes red&blue"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(waitForJobsToEnd());

    // Spaces are sent as "+", "&" as "%26", and the separators are the literal text "&amp;".
    const std::vector<std::string> expected = {
        "/d/searchinventory/suggestion/?term=shoes&amp;mkt=us&amp;lang=en_US",
        "/d/searchinventory/suggestion/?term=red%26blue&amp;mkt=us&amp;lang=en_US",
        "/d/searchinventory/suggestion/?term=shoes+red%26blue&amp;mkt=us&amp;lang=en_US",
    };
    EXPECT_EQ(server.targets(), expected);
    // A year after 2000 shows that a real count date was set, not left empty.
    EXPECT_GT(master->OverDate(QStringLiteral("shoes red&blue")).date().year(), 2000);
    // The keyword's own count is stored under its sorted words, "red&blue shoes", as 0 because no
    // page gave it a number.
    const QVariant own = master->CacheDB()->scalar(
        QStringLiteral("SELECT Count FROM Cache WHERE KW = ?"), {QStringLiteral("red&blue shoes")});
    EXPECT_FALSE(own.isNull());
    EXPECT_EQ(own.toInt(), 0);

    // Counted now: a second job asks for nothing.
    contacter.RunOverture(QStringLiteral("shoes red&blue"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(server.targets().size(), 3u);
}

TEST_F(ResearchJobsTest, CountJobEndsOnAFailedPage)
{
    // No handler serves the suggestion path here, so the first request fails and the job ends
    // after it.
    contacter.RunOverture(QStringLiteral("lost term"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(requestsFor("/d/searchinventory/suggestion/"), 1);
    // The failure is logged under the name COverworker.moDownloader_Complete.
    EXPECT_TRUE(logText().contains(QStringLiteral("COverworker.moDownloader_Complete")));
}

TEST_F(ResearchJobsTest, FoundPagesAlreadyFetchedFailedOrSilentDoNotHoldTheJob)
{
    // A one-second limit lets the silent page fail quickly.
    downloader->setTimeLimit(1s);
    const std::string base = "http://" + server.host().toStdString();
    server.handle("/search", [base](const httplib::Request& request, httplib::Response& response) {
        // The first job finds only shared.html. The second finds it again, together with a missing
        // page, a silent page and its own page.
        if (request.get_param_value("as_q") == "first+job")
            response.set_content(resultPage({base + "/shared.html"}), "text/html");
        else
            response.set_content(resultPage({base + "/shared.html", base + "/missing.html",
                                             base + "/silent.html", base + "/own.html"}),
                                 "text/html");
    });
    server.page("/shared.html", metaPage("shared phrase one"));
    server.page("/own.html", metaPage("own phrase two"));
    // This path never answers, so only the downloader's time limit ends its request.
    server.silent("/silent.html");
    QSignalSpy completes(&contacter, &CSEContacter::Complete);

    const QString first = contacter.GetSER(seGoogle, QStringLiteral("first job"),
                                           std::make_shared<CKeyedCollection>());
    EXPECT_TRUE(completion(completes, first).value(1).toBool());
    const QString second = contacter.GetSER(seGoogle, QStringLiteral("second job"),
                                            std::make_shared<CKeyedCollection>());
    EXPECT_TRUE(completion(completes, second).value(1).toBool());
    // The second job does not fetch shared.html again, yet it still completes and stores its own
    // page's phrase.
    EXPECT_EQ(requestsFor("/shared.html"), 1);
    EXPECT_TRUE(column(QStringLiteral("SELECT KW FROM Keyword"))
                    .contains(QStringLiteral("own phrase two")));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, PageJobCompletesWhenItsPageFails)
{
    QSignalSpy completes(&contacter, &CSEContacter::Complete);
    // No page is registered at /gone.html; the job still completes with success.
    contacter.LoadFromPage(server.url(QStringLiteral("/gone.html")), true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completes.count() == 1; }, 20s));
    EXPECT_TRUE(completes.at(0).at(1).toBool());
    EXPECT_TRUE(waitForJobsToEnd());
}

// The user cancels the download of a page job's page: the page that arrives afterwards stores
// nothing, and the job still ends.
TEST_F(ResearchJobsTest, PageJobWhoseDownloadIsCancelledStoresNothing)
{
    // The handler holds the response back until the download has been cancelled.
    std::atomic<bool> released{false};
    server.handle("/slow.html", [&](const httplib::Request&, httplib::Response& response) {
        // It also stops waiting when the server shuts down, so a failing test cannot block
        // teardown.
        while (!released && !server.stopping())
            std::this_thread::sleep_for(10ms);
        response.set_content(metaPage("slow page phrase, another slow phrase"), "text/html");
    });
    QSignalSpy starts(downloader.get(), &CDownloader::StartDownload);
    QSignalSpy completes(&contacter, &CSEContacter::Complete);
    contacter.LoadFromPage(server.url(QStringLiteral("/slow.html")), true);
    // The cancel needs the download's id, the first argument of StartDownload, so the test waits
    // until the download has started.
    ASSERT_TRUE(testsupport::waitUntil([&] { return starts.count() == 1; }, 20s));
    downloader->Cancel(starts.at(0).at(0).toString());
    // Releasing only after the cancel makes the page arrive after the download was cancelled.
    released = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return completes.count() == 1; }, 20s));
    EXPECT_EQ(requestsFor("/slow.html"), 1);
    EXPECT_TRUE(column(QStringLiteral("SELECT KW FROM Keyword")).isEmpty());
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(ResearchJobsTest, CountsYoungerThan60DaysAreNotAskedForAgain)
{
    server.handle(
        "/d/searchinventory/suggestion/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(suggestionPage({{"10", "fresh"}, {"20", "stale"}}), "text/html");
        });
    CDataNode counts;
    counts.Attributes().Add(QStringLiteral("fresh"), 1);
    counts.Attributes().Add(QStringLiteral("stale"), 2);
    // Puts both counts into the cache first; setAge then moves their dates back by a number of
    // days from today.
    master->AddOvertured(counts, QString());
    const auto setAge = [&](const QString& kw, int days) {
        master->CacheDB()->execute(QStringLiteral("UPDATE Cache SET dte = ? WHERE KW = ?"),
                                   {SqlDate::now() - days, kw});
    };
    // 59 days is within the 60-day limit, so no request is made; 61 days is past it, so one
    // request is made and the count is replaced by 20 from the page.
    setAge(QStringLiteral("fresh"), 59);
    setAge(QStringLiteral("stale"), 61);

    contacter.RunOverture(QStringLiteral("fresh"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(requestsFor("/d/searchinventory/suggestion/"), 0);

    contacter.RunOverture(QStringLiteral("stale"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(requestsFor("/d/searchinventory/suggestion/?term=stale"), 1);
    EXPECT_EQ(master->CacheDB()
                  ->scalar(QStringLiteral("SELECT Count FROM Cache WHERE KW = ?"),
                           {QStringLiteral("stale")})
                  .toInt(),
              20);
}

TEST_F(ResearchJobsTest, StoppedJobsEndWithoutWaitingForTheirDownloads)
{
    downloader->setTimeLimit(1s);
    // The search never answers, so the job stays on its download until it is stopped.
    server.silent("/search");
    QSignalSpy completes(&contacter, &CSEContacter::Complete);
    contacter.GetSER(seGoogle, QStringLiteral("slow answer"), std::make_shared<CKeyedCollection>());
    ASSERT_TRUE(testsupport::waitUntil([&] { return downloader->ActiveCount() == 1; }, 5s));
    contacter.StopJobs();
    // Stopped jobs end their threads and emit no Complete.
    EXPECT_TRUE(testsupport::waitUntil([&] { return contacter.RunningThreads() == 0; }, 2s));
    EXPECT_EQ(completes.count(), 0);
}

TEST_F(ResearchJobsTest, JobEventsAreNamedByKindAndCancelAllLetsGoOfThem)
{
    downloader->setTimeLimit(1s);
    server.silent("/search");
    server.silent("/d/searchinventory/suggestion/");
    QSignalSpy completes(&contacter, &CSEContacter::Complete);
    const QString search = contacter.GetSER(seGoogle, QStringLiteral("slow search"),
                                            std::make_shared<CKeyedCollection>());
    const QString count =
        contacter.RunOverture(QStringLiteral("slow"), std::make_shared<CKeyedCollection>());
    EXPECT_EQ(contacter.RunningJobs(), 2);
    // Each running job has a named event: "4ffb" plus the cookie for a search job and "ov4ffb"
    // plus the cookie for a count job. The search cookie with the count prefix names nothing.
    EXPECT_TRUE(NamedEvent::open(QStringLiteral("4ffb") + search).isOpen());
    EXPECT_TRUE(NamedEvent::open(QStringLiteral("ov4ffb") + count).isOpen());
    EXPECT_FALSE(NamedEvent::open(QStringLiteral("ov4ffb") + search).isOpen());

    // CancelAll drops both jobs at once and closes their events.
    contacter.CancelAll();
    EXPECT_EQ(contacter.RunningJobs(), 0);
    EXPECT_FALSE(NamedEvent::open(QStringLiteral("4ffb") + search).isOpen());
    EXPECT_FALSE(NamedEvent::open(QStringLiteral("ov4ffb") + count).isOpen());

    // The workers go on: the search job still reports its end.
    const QList<QVariant> result = completion(completes, search);
    ASSERT_EQ(result.size(), 4);
    EXPECT_FALSE(result.at(1).toBool());
    // The still-running download of the search hits the one-second limit, so the late Complete
    // reports TimeoutExceeded.
    EXPECT_EQ(static_cast<std::uint32_t>(result.at(2).toInt()),
              objectError(EngineMessages::TimeoutExceeded));
}

TEST_F(ResearchJobsTest, LocalFileWithoutKeywordsStoresNothing)
{
    const QString file = home.file("plain.html");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<html><head><title>plain</title></head><body>no meta</body></html>");
    }
    // A local file without meta keywords is not an error and stores nothing, while a file that
    // does not exist throws ZError.
    EXPECT_NO_THROW(contacter.LoadFromPage(file, false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Keyword")).toInt(), 0);
    EXPECT_THROW(contacter.LoadFromPage(home.file("missing.html"), false), ZError);
}
