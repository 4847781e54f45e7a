/*
 * Tests CDownloader against a loopback fixture server. Each test calls Download, which returns a
 * cookie, and the Complete signal's arguments are collected into m_results until the result for
 * that cookie appears. DownloadServer has routes that answer, fail with 404, never answer, stall
 * partway through a body, wait behind a gate, or send test-supplied bodies with a chosen content
 * coding. It records the last request's path and headers under a mutex. The fixture sets
 * QUINTARA_ONLINE to 1 and logs into a temporary home. On teardown it stops the server before
 * waiting for running workers to reach zero.
 */
#include "engine/research/CDownloader.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <zlib.h>

#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/EngineMessages.h"
#include "engine/platform/CThreadLauncher.h"
#include "engine/platform/ResearchHosts.h"
#include "engine/research/CDLoadWorker.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

using namespace zentrel;
using namespace std::chrono_literals;

namespace {

// `text` compressed in the gzip format, or in the zlib format that servers send as deflate.
std::string compressed(const std::string& text, bool gzip = true)
{
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    z_stream stream{};
    // Window bits of 15 plus 16 select the gzip wrapper; plain 15 gives the zlib header and
    // Adler-32 trailer that deflate-coded responses use.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is an upper bound on the output for this input, so the single Z_FINISH call
    // below has room to finish the whole stream.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is trimmed to the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The loopback server with the pages of these tests; handlers that hold a request end when it
// stops.
class DownloadServer {
public:
    DownloadServer()
    {
        m_server.handle("/page",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            record(request);
                            response.set_content("<html>page</html>", "text/html");
                        });
        // The capture group echoes the last path segment back, so "/Mixed/CaseName" answers "mixed
        // CaseName" and a test can see that the URL's case reached the server.
        m_server.handle(R"(/Mixed/(\w+))",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            record(request);
                            response.set_content("mixed " + request.matches[1].str(), "text/plain");
                        });
        m_server.handle("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        // Holds the request for 20 s without answering, far past the 300 ms limit that the timeout
        // case sets.
        m_server.handle(
            "/silent", [this](const httplib::Request&, httplib::Response&) { m_server.hold(20s); });
        // Requests under /gate are held until openGate; held() and mostHeld() give the current and
        // peak number held, which the queue test compares with the worker limit.
        m_server.gate("/gate");
        m_server.handle("/stall", [this](const httplib::Request&, httplib::Response& response) {
            // Declares a 1000-byte body but sends only the first 100 bytes, then holds and returns
            // false. The client gets a partial body followed by silence, which the 500 ms case
            // turns into the interactive-state failure.
            response.set_content_provider(1000, "text/plain",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) {
                                                  sink.write(std::string(100, 'x').data(), 100);
                                                  return true;
                                              }
                                              m_server.hold(20s);
                                              return false;
                                          });
        });
        // Bodies given by the test, sent as they are with the given content coding.
        m_server.handle(R"(/coded/([\w-]+))",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            // The test thread fills m_coded through serveCoded while this handler
                            // runs on a server thread, so both take the mutex.
                            const std::lock_guard lock(m_mutex);
                            const auto page = m_coded.find(request.matches[1].str());
                            // A name that was never registered gets a 404 instead of an empty
                            // body.
                            if (page == m_coded.end()) {
                                response.status = 404;
                                return;
                            }
                            // An empty encoding sends no Content-Encoding header at all, as the
                            // "plain-cap" case needs.
                            if (!page->second.encoding.empty())
                                response.set_header("Content-Encoding", page->second.encoding);
                            // A binary type: the server compresses no such body itself.
                            response.set_content(page->second.body, "application/octet-stream");
                        });
        m_server.handle("/big", [](const httplib::Request&, httplib::Response& response) {
            // 17 × 1024 × 1024 = 17825792 bytes, which is above the 16777216-byte cap named in the
            // expected failure text.
            const size_t size = 17 * 1024 * 1024;
            response.set_content_provider(
                size, "text/plain", [](size_t, size_t length, httplib::DataSink& sink) {
                    // Each call writes at most 64 KiB of 'b'. Returning write's result ends the
                    // provider once a write fails.
                    const std::string chunk(std::min<size_t>(length, 65536), 'b');
                    return sink.write(chunk.data(), chunk.size());
                });
        });
    }

    QString url(const QString& path) const { return m_server.url(path); }
    QString host() const { return m_server.host(); }

    // Registering a name again replaces its body and encoding.
    void serveCoded(const std::string& name, std::string body, std::string encoding)
    {
        const std::lock_guard lock(m_mutex);
        m_coded[name] = {std::move(body), std::move(encoding)};
    }

    void openGate() { m_server.openGate(); }
    int inGate() const { return m_server.held(); }
    int maxInGate() const { return m_server.mostHeld(); }

    // hasRange tells a missing Range header apart from an empty one, since get_header_value
    // returns "" in both cases.
    struct Seen {
        std::string path;
        std::string getHeader;
        std::string range;
        bool hasRange = false;
    };
    Seen last() const
    {
        const std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    // Only the /page and /Mixed handlers call this, so last() describes the latest request to
    // those routes alone. The header named "GET" is read as it stands; the first test expects it
    // to equal the requested URL.
    void record(const httplib::Request& request)
    {
        const std::lock_guard lock(m_mutex);
        m_last = {request.path, request.get_header_value("GET"), request.get_header_value("Range"),
                  request.has_header("Range")};
    }

    // Mutable so that the const last() can lock it.
    mutable std::mutex m_mutex;
    Seen m_last;
    struct Coded {
        std::string body;
        std::string encoding;
    };
    std::map<std::string, Coded> m_coded;
    // Last, so that it stops before what its handlers use goes.
    FixtureServer m_server;
};

// One emission of Complete. onOwnerThread is true when the slot ran on the downloader's own
// thread.
struct Result {
    QString cookie;
    QString page;
    bool success = false;
    std::int32_t number = 0;
    QString description;
    bool onOwnerThread = false;
};

class CDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_downloader = CDownloader::create();
        m_downloader->Init(testsupport::openLog(m_home.path()));
        // With the downloader as context object, the default connection runs the lambda in the
        // downloader's thread. A signal emitted from a worker thread is therefore queued, not run
        // on the worker.
        QObject::connect(m_downloader.get(), &CDownloader::Complete, m_downloader.get(),
                         [this](const QString& cookie, const QString& page, bool success,
                                std::int32_t number, const QString& description) {
                             m_results.push_back(
                                 {cookie, page, success, number, description,
                                  QThread::currentThread() == m_downloader->thread()});
                         });
    }

    // The order matters. Gate and hold handlers block until the server stops, so their workers
    // could not finish while it lives.
    void TearDown() override
    {
        m_server.reset();
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return m_downloader->RunningWorkers() == 0; }, 20s));
        m_downloader.reset();
    }

    // Waits for the download's result and returns it.
    Result waitFor(const QString& cookie, std::chrono::milliseconds deadline = 10s)
    {
        const auto found = [&] { return count(cookie) > 0; };
        EXPECT_TRUE(testsupport::waitUntil(found, deadline)) << cookie.toStdString();
        for (const Result& result : m_results)
            if (result.cookie == cookie)
                return result;
        return {};
    }

    // Lets tests check that Complete was raised exactly once for a cookie, not just at least once.
    int count(const QString& cookie) const
    {
        return static_cast<int>(std::count_if(m_results.begin(), m_results.end(),
                                              [&](const Result& r) { return r.cookie == cookie; }));
    }

    QString logText() const
    {
        QFile file(m_home.file(QStringLiteral("full.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Members are built in declaration order, so the environment is online before the server and
    // downloader exist. A test that sets it to "0" sees the offline failure instead.
    testsupport::ScopedEnv m_online{"QUINTARA_ONLINE", "1"};
    testsupport::TempHome m_home;
    std::unique_ptr<DownloadServer> m_server = std::make_unique<DownloadServer>();
    CDownloaderPtr m_downloader;
    std::vector<Result> m_results;
};

// Gives back the ZError that call throws. If nothing is thrown it records a failure and returns
// ZError(0, {}), so the caller's checks on number and description fail instead of crashing.
ZError raisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ZError& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return ZError(0, {});
}

TEST_F(CDownloaderTest, FetchesThePageWithTheRequestedRangeAndTheGetHeader)
{
    struct Case {
        std::int32_t sizeB;
        bool hasRange;
        std::string range;
    };
    // A positive sizeB asks for bytes 0 to sizeB−1: 2048 gives "bytes=0-2047" and 1 gives
    // "bytes=0-0". Zero and negative sizes send no Range header.
    const Case cases[] = {
        {2048, true, "bytes=0-2047"}, {1, true, "bytes=0-0"}, {0, false, ""}, {-5, false, ""}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own n query, because repeating a URL that was already downloaded is
        // refused.
        const QString url = m_server->url(QStringLiteral("/page?n=%1").arg(++n));
        QSignalSpy started(m_downloader.get(), &CDownloader::StartDownload);
        const QString cookie = m_downloader->Download(url, c.sizeB);
        // StartDownload has already fired once by the time Download returns, so it is raised
        // synchronously inside the call.
        ASSERT_EQ(started.count(), 1);
        EXPECT_EQ(started.at(0).at(0).toString(), cookie);
        EXPECT_EQ(started.at(0).at(1).toString(), url);
        EXPECT_TRUE(cookie.startsWith(QLatin1Char('{')));
        const Result result = waitFor(cookie);
        EXPECT_TRUE(result.success);
        const QString whole = QStringLiteral("<html>page</html>");
        // The page is 17 characters. A range of 2048 covers it all, while a range of 1 leaves "<".
        EXPECT_EQ(result.page, c.sizeB > 0 ? whole.left(c.sizeB) : whole); // the server honours it
        EXPECT_EQ(result.number, 0);
        EXPECT_EQ(result.description, QString());
        const DownloadServer::Seen seen = m_server->last();
        EXPECT_EQ(seen.getHeader, url.toStdString());
        EXPECT_EQ(seen.hasRange, c.hasRange) << c.sizeB;
        EXPECT_EQ(seen.range, c.range);
    }
}

// The first call pads the URL with blanks and still succeeds, and the server sees the path's
// original case.
TEST_F(CDownloaderTest, RequestKeepsTheUrlsCaseButTheSetComparesWithoutCaseAndBlanks)
{
    const QString url = m_server->url(QStringLiteral("/Mixed/CaseName"));
    const Result result =
        waitFor(m_downloader->Download(QStringLiteral("  ") + url + QStringLiteral(" ")));
    ASSERT_TRUE(result.success) << result.description.toStdString();
    EXPECT_EQ(result.page, QStringLiteral("mixed CaseName"));
    EXPECT_EQ(m_server->last().path, "/Mixed/CaseName");

    // The same URL lowercased, with different padding, is refused with error 650 once the first
    // download has finished. The message quotes the trimmed lowercase form.
    const QString other = QStringLiteral(" ") + url.toLower() + QStringLiteral("  ");
    const ZError error = raisedBy([&] { m_downloader->Download(other); });
    EXPECT_EQ(error.number(), objectError(650));
    EXPECT_EQ(error.description(), QStringLiteral("Failed to start download URL '") +
                                       url.toLower() +
                                       QStringLiteral("'. URL is already downloaded. "));
}

TEST_F(CDownloaderTest, SecondDownloadOfARunningUrlIsRefused)
{
    // The gate keeps the first download running while an uppercase copy of its URL is refused;
    // opening the gate then lets the first finish.
    const QString url = m_server->url(QStringLiteral("/gate"));
    const QString first = m_downloader->Download(url);
    EXPECT_EQ(raisedBy([&] { m_downloader->Download(url.toUpper()); }).number(), objectError(650));
    m_server->openGate();
    EXPECT_TRUE(waitFor(first).success);
}

TEST_F(CDownloaderTest, SuggestionAndOvertureUrlsMayRepeat)
{
    // Points the suggestion host at the loopback server so the suggestion URL built from
    // ResearchHosts::suggestPath() goes there.
    const testsupport::ScopedEnv suggestHost("QUINTARA_SUGGEST_HOST", m_server->host().toUtf8());
    const QString suggest = QStringLiteral("http://") + m_server->host() +
                            ResearchHosts::suggestPath() + QStringLiteral("?term=x");
    const QString overture = m_server->url(QStringLiteral("/page?overture=1"));
    for (const QString& url : {suggest, overture}) {
        const QString first = m_downloader->Download(url);
        // Both kinds of URL may be requested twice, even while the first request runs. Each call
        // gets a distinct cookie, and a third call after both finish does not throw.
        const QString second = m_downloader->Download(url); // while the first may still run
        EXPECT_NE(first, second);
        waitFor(first);
        waitFor(second);
        EXPECT_NO_THROW(m_downloader->Download(url));
    }
}

// Each way a download fails ends in its number and description.
TEST_F(CDownloaderTest, FailuresEndInTheirNumberAndDescription)
{
    enum class Text { Exactly, Contains, AnyButEmpty };
    struct Case {
        const char* name;
        const char* path;
        std::chrono::milliseconds timeLimit;
        bool serverStopped;
        std::uint32_t number; // 0: any
        Text match;
        QString description;
    };
    const auto limit = CDLoadWorker::kDefaultTimeLimit;
    // The stopped server last: the cases before it need it.
    const Case cases[] = {
        {"NotFoundGivesTheStatusText", "/missing", limit, false, objectError(653), Text::Exactly,
         QStringLiteral("Not Found")},
        {"BodyAboveTheCapFails", "/big", limit, false, 0, Text::Contains,
         QStringLiteral("larger than 16777216 bytes")},
        {"ServerThatNeverAnswersTimesOut", "/silent", 300ms, false, objectError(651), Text::Exactly,
         QStringLiteral("Timeout exceeded. ")},
        {"StallMidBodyEndsInTheInteractiveStateFailure", "/stall", 500ms, false, objectError(652),
         Text::Exactly, QStringLiteral("Looping in interactive state. ")},
        {"RefusedConnectionFailsWithADescription",
         "/page",
         limit,
         true,
         objectError(653),
         Text::AnyButEmpty,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = m_server->url(QString::fromLatin1(c.path));
        // With the server destroyed nothing listens on the port, so the connection is refused.
        if (c.serverStopped)
            m_server.reset();
        // The time limit stays set on the downloader, so every case sets its own and the later
        // ones are not left with a short one.
        m_downloader->setTimeLimit(c.timeLimit);
        const Result result = waitFor(m_downloader->Download(url));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.page, QString());
        if (c.number != 0) {
            EXPECT_EQ(result.number, static_cast<std::int32_t>(c.number));
        }
        switch (c.match) {
        case Text::Exactly:
            EXPECT_EQ(result.description, c.description);
            break;
        case Text::Contains:
            EXPECT_TRUE(result.description.contains(c.description))
                << result.description.toStdString();
            break;
        case Text::AnyButEmpty:
            EXPECT_FALSE(result.description.isEmpty());
            break;
        }
        // Only the 404 case checks that the failure was written to full.log with the worker's
        // method and the library version.
        if (std::string_view(c.path) == "/missing") {
            EXPECT_TRUE(logText().contains(QStringLiteral("CDLoadWorker.Run")))
                << logText().toStdString();
            EXPECT_TRUE(logText().contains(QStringLiteral("Zentrel.dll " ZENTREL_VERSION)));
        }
    }
}

// A failed URL may be fetched again, and offline it fails without a connection.
TEST_F(CDownloaderTest, NotFoundGivesTheStatusTextOnlineAndOfflineOtherwise)
{
    const QString url = m_server->url(QStringLiteral("/missing"));
    Result result = waitFor(m_downloader->Download(url));
    EXPECT_EQ(result.description, QStringLiteral("Not Found"));

    const testsupport::ScopedEnv offline("QUINTARA_ONLINE", "0");
    // The failed URL is not refused as a duplicate. With QUINTARA_ONLINE set to "0" it fails with
    // error 645 before any connection is made.
    result = waitFor(m_downloader->Download(url));
    EXPECT_EQ(result.number, static_cast<std::int32_t>(objectError(645)));
    EXPECT_EQ(result.description, QStringLiteral("Connection status is offline. "));
}

// Compressed pages arrive inflated, up to the cap and no further.
TEST_F(CDownloaderTest, CompressedPagesArriveInflatedUpToTheCap)
{
    const std::string page = "<html>a compressed page</html>";
    const auto cap = static_cast<std::size_t>(CDLoadWorker::kMaxBodyBytes);
    const std::string atCap(cap, 'a');
    const std::string tooLarge = "The page is larger than 16777216 bytes. ";
    const std::string damaged = "The page's compressed data are damaged. ";
    struct Case {
        std::string name;
        std::string body;
        std::string encoding;
        bool success;
        std::string text; // the page, or the failure's description
    };
    // "plain-cap" and "gzip-cap" are exactly kMaxBodyBytes and pass, while "gzip-over-cap"
    // inflates to one byte more and fails. So the cap applies to the inflated size, not the
    // compressed bytes. "members" checks that concatenated gzip members are joined, and "damaged"
    // sends plain text labelled gzip.
    const Case cases[] = {
        {"gzip", compressed(page), "gzip", true, page},
        {"x-gzip", compressed(page), "x-gzip", true, page},
        {"deflate", compressed(page, false), "deflate", true, page},
        {"identity", page, "identity", true, page},
        {"members", compressed("<html>one ") + compressed("two</html>"), "gzip", true,
         "<html>one two</html>"},
        {"damaged", page, "gzip", false, damaged},
        {"trailing-junk", compressed(page) + "junk", "gzip", false, damaged},
        {"plain-cap", atCap, "", true, atCap},
        {"gzip-cap", compressed(atCap), "gzip", true, atCap},
        {"gzip-over-cap", compressed(atCap + 'a'), "gzip", false, tooLarge},
    };
    // Every body is registered before the first download, so no request can reach the handler
    // before its entry exists.
    for (const Case& c : cases)
        m_server->serveCoded(c.name, c.body, c.encoding);
    for (const Case& c : cases) {
        const Result result = waitFor(
            m_downloader->Download(m_server->url(QString::fromStdString("/coded/" + c.name))));
        EXPECT_EQ(result.success, c.success) << c.name;
        const QString text = QString::fromStdString(c.text);
        if (c.success) {
            // Sizes are compared first and the text with EXPECT_TRUE, so a mismatch on the 16 MiB
            // cases reports a size instead of printing both pages.
            EXPECT_EQ(result.page.size(), text.size()) << c.name;
            EXPECT_TRUE(result.page == text) << c.name;
        } else {
            EXPECT_EQ(result.number, static_cast<std::int32_t>(objectError(653))) << c.name;
            EXPECT_EQ(result.description, text) << c.name;
        }
    }
}

// A cancel holds: the worker still fetches the page, but the download's result says it was
// cancelled and carries no page, and the address may be fetched again.
TEST_F(CDownloaderTest, CancelForgetsTheDownloadAndItsResultArrivesCancelled)
{
    // Cancelling a cookie that was never issued does not throw.
    m_downloader->Cancel(QStringLiteral("{unknown}"));
    const QString a = m_downloader->Download(m_server->url(QStringLiteral("/gate?a")));
    const QString b = m_downloader->Download(m_server->url(QStringLiteral("/gate?b")));
    const QString c = m_downloader->Download(m_server->url(QStringLiteral("/gate?c")));
    // ActiveCount counts downloads that are neither finished nor cancelled, so it drops by one per
    // Cancel and to zero after CancelAll, while the workers stay blocked in the gate.
    EXPECT_EQ(m_downloader->ActiveCount(), 3);
    m_downloader->Cancel(a);
    EXPECT_EQ(m_downloader->ActiveCount(), 2);
    EXPECT_TRUE(m_downloader->IsDownloadingNow());
    m_downloader->CancelAll();
    EXPECT_EQ(m_downloader->ActiveCount(), 0);
    EXPECT_FALSE(m_downloader->IsDownloadingNow());
    // Opening the gate lets the cancelled workers finish fetching. Each still ends in exactly one
    // cancelled result with no page.
    m_server->openGate();
    for (const QString& cookie : {a, b, c}) {
        const Result result = waitFor(cookie);
        EXPECT_FALSE(result.success);
        EXPECT_TRUE(result.page.isEmpty());
        EXPECT_EQ(result.number, static_cast<std::int32_t>(CDownloader::kCancelled));
        EXPECT_EQ(result.description, QStringLiteral("The download was cancelled. "));
        EXPECT_EQ(count(cookie), 1);
    }
    // The cancel forgot "/gate?a", so the same URL may be fetched again, and the now open gate
    // lets it succeed.
    EXPECT_TRUE(waitFor(m_downloader->Download(m_server->url(QStringLiteral("/gate?a")))).success);
}

TEST_F(CDownloaderTest, DownloadsBeyondTheWorkerLimitWaitInAQueue)
{
    // Four more downloads than the worker limit. ActiveCount counts queued ones too, while the
    // gate fills only to the limit.
    const int total = CDownloader::kMaxRunningWorkers + 4;
    QStringList cookies;
    for (int i = 0; i < total; ++i)
        cookies << m_downloader->Download(m_server->url(QStringLiteral("/gate?q=%1").arg(i)));
    EXPECT_EQ(m_downloader->ActiveCount(), total);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return m_server->inGate() == CDownloader::kMaxRunningWorkers; }));

    // A queued download that is cancelled never starts; its result says it was cancelled.
    const QString queued = cookies.last();
    // The last cookie is still queued, so cancelling it yields its cancelled result even though
    // the gate is still closed.
    m_downloader->Cancel(queued);
    EXPECT_EQ(m_downloader->ActiveCount(), total - 1);
    const Result cancelled = waitFor(queued);
    EXPECT_FALSE(cancelled.success);
    EXPECT_EQ(cancelled.number, static_cast<std::int32_t>(CDownloader::kCancelled));
    EXPECT_EQ(cancelled.description, QStringLiteral("The download was cancelled. "));

    m_server->openGate();
    for (const QString& cookie : cookies)
        waitFor(cookie);
    // The peak held in the gate equals the limit, so queued downloads started only as running ones
    // finished.
    EXPECT_EQ(m_server->maxInGate(), CDownloader::kMaxRunningWorkers);
    EXPECT_EQ(m_downloader->ActiveCount(), 0);
    for (const QString& cookie : cookies)
        EXPECT_EQ(count(cookie), 1);
}

TEST_F(CDownloaderTest, CompleteIsRaisedOncePerResult)
{
    QStringList cookies;
    for (int i = 0; i < 5; ++i)
        cookies << m_downloader->Download(m_server->url(QStringLiteral("/page?once=%1").arg(i)));
    // A failing download is included, so failures are also raised only once.
    cookies << m_downloader->Download(m_server->url(QStringLiteral("/missing")));
    for (const QString& cookie : cookies)
        waitFor(cookie);
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_downloader->RunningWorkers() == 0; }, 10s));
    // The predicate is never true, so this just waits 200 ms for any late duplicate Complete
    // before counting.
    testsupport::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(m_results.size(), static_cast<size_t>(cookies.size()));
    for (const QString& cookie : cookies)
        EXPECT_EQ(count(cookie), 1);
    EXPECT_EQ(m_downloader->ActiveCount(), 0);
}

TEST_F(CDownloaderTest, DownloadFromAnotherThreadRunsOnTheDownloadersThread)
{
    const QString url = m_server->url(QStringLiteral("/page?thread"));
    QString cookie;
    std::uint32_t secondError = 0;
    // Both Download calls run on the new thread. The second is refused with error 650 there as
    // well, and the error is caught inside the thread.
    std::unique_ptr<QThread> caller(QThread::create([&] {
        cookie = m_downloader->Download(url);
        try {
            m_downloader->Download(url);
        } catch (const ZError& error) {
            secondError = error.number();
        }
    }));
    caller->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return caller->isFinished(); }));
    caller->wait();
    EXPECT_EQ(secondError, objectError(650));
    const Result result = waitFor(cookie);
    EXPECT_TRUE(result.success);
    // The slot ran on the downloader's thread even though Download was called from another thread.
    EXPECT_TRUE(result.onOwnerThread);
}

} // namespace
