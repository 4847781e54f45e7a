/*
 * Closes the main window while thirteen page requests hang on a local server, and checks that the
 * close is quick and leaves no extra threads. Ten plain downloads and three search-engine requests
 * are started, and a signal spy waits until all have begun. Then the test times window.close(). It
 * expects the engine to be unloaded and the thread count to settle back to what it was before the
 * window existed.
 */
#include <chrono>
#include <cstdio>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/shell/FMain.h"
#include "engine/research/CDownloader.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/Scripting.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ResearchHostsEnv.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

using namespace std::chrono_literals;

namespace {

// A search engine on 127.0.0.1 that answers every page after 40 s, or at once when it stops.
class SlowServer {
public:
    SlowServer()
    {
        m_server.handle(".*", [this](const httplib::Request&, httplib::Response& response) {
            // Every request is held for 40 s, so any close that waits for a request would take far
            // longer than the one second allowed.
            m_server.hold(40s);
            response.set_content("<html><body>slow</body></html>", "text/html");
        });
    }

    QByteArray host() const { return m_server.host().toLatin1(); }

private:
    FixtureServer m_server{16};
};

} // namespace

TEST(FMainShutdown, ClosingWithSlowPagesInFlightEndsAtOnceAndLeavesNoThread)
{
    SlowServer server;
    const testsupport::ResearchHostsEnv hosts(server.host());
    {
        // Counted before the window is built, so only threads the window started count against the
        // settle check.
        const int threadsBefore = testsupport::steadyThreadCount();
        testsupport::WiredWindow wired;
        FMain& window = wired.window;
        ASSERT_TRUE(window.Form_Load());
        window.show();
        zentrel::Scripting* engine = window.scripting();
        // Counts StartDownload signals: 10 downloads plus 3 search requests make the 13 waited for
        // below.
        QSignalSpy started(engine->Downloader(), &zentrel::CDownloader::StartDownload);
        for (int i = 0; i < 10; ++i)
            engine->Downloader()->Download(
                QString::fromLatin1("http://" + server.host() + "/page" + QByteArray::number(i)));
        for (const char* kw : {"blue widgets", "red widgets", "green widgets"})
            engine->SEContacter()->GetSER(zentrel::seGoogle, QString::fromLatin1(kw),
                                          std::make_shared<zentrel::CKeyedCollection>());
        ASSERT_TRUE(testsupport::waitUntil([&] { return started.count() >= 13; }));
        EXPECT_GT(engine->RunningThreads(), 10);

        QElapsedTimer clock;
        clock.start();
        window.close();
        const qint64 closing = clock.elapsed();
        std::printf("[figures] close with 13 slow pages in flight: %lld ms\n",
                    static_cast<long long>(closing));
        EXPECT_TRUE(window.unloaded());
        EXPECT_EQ(window.scripting(), nullptr);
        // A close that waited for even one held page would take about 40 s, far over this
        // one-second limit.
        EXPECT_LT(closing, 1000) << "the window is gone at once";
        EXPECT_TRUE(testsupport::threadsSettleAt(threadsBefore, 1s)) << "no thread is left";
    }
}
