/*
 * Tests the feedback sender against a local FeedbackServer fake, and checks MXML's escaping on its
 * own. The CLTest fixture points QUINTARA_FEEDBACK_HOST at the fake server. Every send goes
 * through the send helper, which also expects no temporary files to remain. Some cases decode what
 * the server received with decodeBody and compare the subject, zip entry and XML. Others set the
 * server's status, delay or mode and check the result, the reason text, the elapsed time and the
 * memory growth. The last test checks how the host is chosen: environment first, then stored
 * setting, then built-in default.
 */
#include <chrono>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/feedback/CL.h"
#include "app/feedback/MXML.h"
#include "app/shell/MMisc.h"
#include "app/shell/ProgramSettings.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/CRegistry.h"
#include "tests/app/feedback/FeedbackServer.h"
#include "tests/app/feedback/SentRecord.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"

using namespace std::chrono_literals;
using zentrel::CAttributes;

namespace {

// Members are built in declaration order. So the temporary home exists and the host variable names
// the fake server before cl is constructed, and all of them are undone, in reverse, only after cl
// is destroyed.
class CLTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    FeedbackServer server;
    testsupport::ScopedEnv host{"QUINTARA_FEEDBACK_HOST", server.host().toUtf8()};
    CL cl;

    // Sends and checks that no temporary file is left, whatever the outcome.
    bool send(const QString& category, const CAttributes& values, QString& reason)
    {
        // The cases below expect reason to stay as the caller left it whenever this returns true.
        // The temporary-file check runs after every send, whether it succeeded or not.
        const bool result = cl.Do1(category, values, reason);
        EXPECT_EQ(tempFiles(), QStringList());
        return result;
    }

    // A server that does not answer in time: the send fails after the limit, not before.
    void expectTimeOutAfter(std::chrono::milliseconds limit)
    {
        // The fake answers 200 only after 30 seconds, far beyond any limit used here, so only the
        // time limit can end the send.
        server.answer(200, "OK", 30s);
        cl.setTimeLimit(limit);
        QString reason;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(send(QStringLiteral("VX\\Question"), CAttributes(), reason));
        EXPECT_EQ(reason, QStringLiteral("Cannot send. "));
        // With a 1 s limit, elapsed must fall between 950 and 4999 ms. The 50 ms below allows for
        // timer coarseness, and the 4 s above allows for a slow machine.
        EXPECT_GE(elapsed.elapsed(), limit.count() - 50);
        EXPECT_LT(elapsed.elapsed(), limit.count() + 4000);
    }
};

} // namespace

// An existing entity such as &amp; is escaped again to &amp;amp;, which proves & is replaced
// before the other characters. Tab, CR and LF survive. Other C0 controls and NUL, the
// noncharacters U+FFFE and U+FFFF, and a lone surrogate U+D800 all vanish. Non-ASCII text,
// including a surrogate pair, is kept.
TEST(MXML, XmlEscapeEscapesAmpersandFirstAndDropsWhatXmlForbids)
{
    struct Case {
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a&b<c>\"d\"'e'"),
         QStringLiteral("a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;")},
        {QStringLiteral("&amp; &lt;"), QStringLiteral("&amp;amp; &amp;lt;")},
        {QStringLiteral("tab\tcr\rlf\n"), QStringLiteral("tab\tcr\rlf\n")},
        {QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1B) + QChar(0x00) +
             QStringLiteral("c"),
         QStringLiteral("abc")},
        {QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("y"),
         QStringLiteral("xy")},
        {QStringLiteral("é ✓ 𝄞"), QStringLiteral("é ✓ 𝄞")},
    };
    // The input is streamed on failure so the failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(MXML::XmlEscape(c.text), c.escaped) << c.text.toStdString();
}

// Each case makes one send. The decoded request must show the category with / turned into a
// backslash, a braced record id, a deflated entry named after the id, and XML holding the escaped
// attribute elements.
TEST_F(CLTest, TheRecordIsPostedAsZippedXml)
{
    struct Case {
        const char* what;
        QString category;
        std::vector<std::pair<QString, QString>> values;
        QString sentCategory;
        QString elements;
    };
    // In the fourth case both email values come out together, ahead of name, even though name was
    // added between them.
    const Case cases[] = {
        {"no attributes", QStringLiteral("VX\\Question"), {}, QStringLiteral("VX\\Question"), {}},
        {"slash in the category",
         QStringLiteral("VX/Bug"),
         {{"bug", "b"}},
         QStringLiteral("VX\\Bug"),
         QStringLiteral("<bug>b</bug>")},
        {"escaping",
         QStringLiteral("VX\\Question"),
         {{"name", "A & B <x> \"q\" 'a'"}, {"question", "1+1 &amp;\r\nnext\\line"}},
         QStringLiteral("VX\\Question"),
         QStringLiteral("<name>A &amp; B &lt;x&gt; &quot;q&quot; &apos;a&apos;</name>"
                        "<question>1+1 &amp;amp;\r\nnext\\line</question>")},
        {"two values of one attribute, in order",
         QStringLiteral("VX\\Suggestion"),
         {{"email", "first"}, {"name", "n"}, {"email", "second"}},
         QStringLiteral("VX\\Suggestion"),
         QStringLiteral("<email>first</email><email>second</email><name>n</name>")},
        {"control characters from the log are dropped",
         QStringLiteral("VX\\Bug"),
         {{"log", QStringLiteral("a") + QChar(0x07) + QStringLiteral("b\tc") + QChar(0x0C)}},
         QStringLiteral("VX\\Bug"),
         QStringLiteral("<log>ab\tc</log>")},
        {"text beyond ASCII",
         QStringLiteral("VX\\Testimonial"),
         {{"location", "Zürich ✓"}},
         QStringLiteral("VX\\Testimonial"),
         QStringLiteral("<location>Zürich ✓</location>")},
    };
    // Counts the sends so far. Comparing it with the request total checks that each send made
    // exactly one request, with no retry or redirect.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        CAttributes values;
        for (const auto& [name, value] : c.values)
            values.Add(name, value);
        // Seeded with a marker so a successful send is seen to leave reason untouched.
        QString reason = QStringLiteral("unchanged");
        ASSERT_TRUE(send(c.category, values, reason)) << c.what;
        EXPECT_EQ(reason, QStringLiteral("unchanged")) << c.what;

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), ++sent) << c.what;
        const FeedbackServer::Request& request = requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/php/ic.php");
        EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
        // Nothing the four escapes cover travels raw.
        for (const char raw : {'+', '\\', '\r', '\n'})
            EXPECT_EQ(request.body.find(raw), std::string::npos) << c.what << " " << int(raw);
        // rfind with position 0 can only match at the start. So this checks that the body begins
        // with subject=, the URL-escaped category, an encoded backslash (%5C) and the id's opening
        // brace. On failure the first 60 bytes are printed.
        EXPECT_EQ(request.body.rfind(
                      "subject=" + MMisc::EscapeURLPart(c.sentCategory).toStdString() + "%5C{", 0),
                  0u)
            << request.body.substr(0, 60);

        const SentRecord record = decodeBody(request.body);
        ASSERT_TRUE(record.decoded) << c.what;
        EXPECT_EQ(record.subject, c.sentCategory + QLatin1Char('\\') + record.id());
        EXPECT_TRUE(record.id().startsWith(QLatin1Char('{')) && record.id().endsWith('}'));
        EXPECT_EQ(record.fileName, record.id() + QStringLiteral(".xml"));
        EXPECT_EQ(record.method, ZIP_CM_DEFLATE);
        // Expected layout, e.g. for the slash case:
        // <xml><cat>VX\Bug</cat><id>{...}</id><bug>b</bug></xml>, compared as UTF-8 bytes.
        const QString expected = QStringLiteral("<xml><cat>") + c.sentCategory +
                                 QStringLiteral("</cat><id>") + record.id() +
                                 QStringLiteral("</id>") + c.elements + QStringLiteral("</xml>");
        EXPECT_EQ(record.xml, expected.toUtf8()) << c.what;
    }
}

// Ids from two sends through the same cl object are compared, so an id fixed per object would fail
// here.
TEST_F(CLTest, EachCallMakesANewRecordId)
{
    QString reason;
    ASSERT_TRUE(send(QStringLiteral("VX\\Question"), CAttributes(), reason));
    ASSERT_TRUE(send(QStringLiteral("VX\\Question"), CAttributes(), reason));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(decodeBody(requests[0].body).id(), decodeBody(requests[1].body).id());
}

// Only 200, 206, 302 and 304 count as sent and leave reason as it was. 201, 301 and every 4xx and
// 5xx case fail with the server's reason phrase as the reason, whatever its wording, e.g. 500 with
// Feedback Store Full.
TEST_F(CLTest, StatusDecidesAndOtherStatusesGiveTheServersText)
{
    struct Case {
        int status;
        std::string text;
        bool sent;
        QString reason;
    };
    const Case cases[] = {
        {200, "OK", true, QStringLiteral("before")},
        {206, "Partial Content", true, QStringLiteral("before")},
        {302, "Found", true, QStringLiteral("before")},
        {304, "Not Modified", true, QStringLiteral("before")},
        {201, "Created", false, QStringLiteral("Created")},
        {301, "Moved Permanently", false, QStringLiteral("Moved Permanently")},
        // Every error status, whichever error of its own the network layer makes of it.
        {400, "Bad Request", false, QStringLiteral("Bad Request")},
        {401, "Unauthorized", false, QStringLiteral("Unauthorized")},
        {402, "Payment Required", false, QStringLiteral("Payment Required")},
        {403, "Forbidden", false, QStringLiteral("Forbidden")},
        {404, "Not Found", false, QStringLiteral("Not Found")},
        {405, "Method Not Allowed", false, QStringLiteral("Method Not Allowed")},
        {407, "Proxy Authentication Required", false,
         QStringLiteral("Proxy Authentication Required")},
        {409, "Conflict", false, QStringLiteral("Conflict")},
        {410, "Gone", false, QStringLiteral("Gone")},
        {418, "I'm a teapot", false, QStringLiteral("I'm a teapot")},
        {429, "Too Many Requests", false, QStringLiteral("Too Many Requests")},
        {499, "Client Closed Request", false, QStringLiteral("Client Closed Request")},
        {500, "Feedback Store Full", false, QStringLiteral("Feedback Store Full")},
        {501, "Not Implemented", false, QStringLiteral("Not Implemented")},
        {502, "Bad Gateway", false, QStringLiteral("Bad Gateway")},
        {503, "Service Unavailable", false, QStringLiteral("Service Unavailable")},
        {504, "Gateway Timeout", false, QStringLiteral("Gateway Timeout")},
        {599, "Network Connect Timeout", false, QStringLiteral("Network Connect Timeout")},
    };
    for (const Case& c : cases) {
        // Each answer is set just before the send it applies to, since one fixture serves all
        // cases.
        server.answer(c.status, c.text);
        QString reason = QStringLiteral("before");
        EXPECT_EQ(send(QStringLiteral("VX\\Question"), CAttributes(), reason), c.sent) << c.status;
        EXPECT_EQ(reason, c.reason) << c.status;
    }
}

TEST_F(CLTest, AnErrorStatusWithItsBodyCutShortGivesTheServersText)
{
    // CutBody stops the answer partway through. The send is repeated 20 times because the moment
    // the cut is seen can depend on timing.
    server.answer(400, "Status");
    server.setMode(FeedbackServer::Mode::CutBody);
    for (int run = 0; run < 20; ++run) {
        QString reason;
        EXPECT_FALSE(send(QStringLiteral("VX\\Bug"), CAttributes(), reason));
        EXPECT_EQ(reason, QStringLiteral("Status")) << run;
    }
}

// Drop, CutBody and HoldInHeaders each leave the send without a whole answer. With a 1 s limit,
// each must fail with Cannot send. well inside 5 seconds.
TEST_F(CLTest, AnythingButAWholeAnswerFailsWithCannotSend)
{
    struct Case {
        const char* what;
        FeedbackServer::Mode mode;
        int status;
    };
    const Case cases[] = {
        {"no answer at all", FeedbackServer::Mode::Drop, 200},
        {"body cut short", FeedbackServer::Mode::CutBody, 200},
        {"headers held at the limit", FeedbackServer::Mode::HoldInHeaders, 200},
    };
    cl.setTimeLimit(1s);
    for (const Case& c : cases) {
        server.answer(c.status, "Status");
        server.setMode(c.mode);
        QString reason;
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(send(QStringLiteral("VX\\Bug"), CAttributes(), reason)) << c.what;
        EXPECT_EQ(reason, QStringLiteral("Cannot send. ")) << c.what;
        EXPECT_LT(elapsed.elapsed(), 5000) << c.what;
    }
    // The request held in its headers was aborted, not left open.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.abandoned() == 1; }));
}

// An answer that goes on beyond the cap is read no further: the send ends with the answer's
// status, and the memory stays where it was, whether the answer is long, endless or a gzip body
// that inflates a thousandfold.
TEST_F(CLTest, AnAnswerBeyondTheCapEndsWithItsStatusInBoundedMemory)
{
    struct Case {
        const char* what;
        FeedbackServer::Mode mode;
        int status;
        std::string text;
        bool sent;
        QString reason;
    };
    const Case cases[] = {
        {"long", FeedbackServer::Mode::Large, 200, "OK", true, QStringLiteral("before")},
        {"long, with an error status", FeedbackServer::Mode::Large, 500, "Feedback Store Full",
         false, QStringLiteral("Feedback Store Full")},
        {"endless", FeedbackServer::Mode::Endless, 200, "OK", true, QStringLiteral("before")},
        {"endless, with an error status", FeedbackServer::Mode::Endless, 404, "Not Found", false,
         QStringLiteral("Not Found")},
        {"gzip bomb", FeedbackServer::Mode::Bomb, 200, "OK", true, QStringLiteral("before")},
    };
    // Growth must stay under 4 MiB scaled by ResidentPeak's slack factor, far below what a long,
    // endless or inflated body would take if it were read whole.
    constexpr std::size_t kFewMiB = 4 * 1024 * 1024;
    QString reason;
    // A warm-up send comes first, so allocations that any first send makes once are not counted as
    // growth in the first case.
    ASSERT_TRUE(send(QStringLiteral("VX\\Question"), CAttributes(), reason)) << "warm-up";
    for (const Case& c : cases) {
        server.answer(c.status, c.text);
        server.setMode(c.mode);
        // A fresh peak measure per case, started just before its send.
        testsupport::ResidentPeak memory;
        ASSERT_TRUE(memory.start());
        reason = QStringLiteral("before");
        EXPECT_EQ(send(QStringLiteral("VX\\Question"), CAttributes(), reason), c.sent) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_LT(memory.growth(), kFewMiB * testsupport::ResidentPeak::kSlack) << c.what;
    }
}

// A redirect is an answer of its own: one to the endpoint itself is not followed.
TEST_F(CLTest, ARedirectToItselfIsSentAndNotFollowed)
{
    // RedirectToItself answers with a redirect back to this endpoint. One request in total shows
    // the redirect was not followed, and the send still counts as sent.
    server.setMode(FeedbackServer::Mode::RedirectToItself);
    QString reason;
    EXPECT_TRUE(send(QStringLiteral("VX\\Question"), CAttributes(), reason));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CLTest, NoAnswerWithinTheLimitFailsAfterTheLimit)
{
    expectTimeOutAfter(1s);
}

TEST_F(CLTest, TheLimitHoldsAcrossLocalMidnight)
{
    // Local time made to read 23:59:58 now, so that the wait runs over midnight.
    const qint64 nowUtc = QDateTime::currentSecsSinceEpoch() % 86400;
    // behind is the offset that puts local time at 86398 s, i.e. 23:59:58. At 10:00 UTC (36000) it
    // is 36002, written +10:00:02, and local = 36000 - 36002 = -2, which is 23:59:58 the day
    // before.
    qint64 behind = (nowUtc - 86398 + 86400) % 86400; // POSIX: local = UTC - offset
    // Offsets over 12 hours are taken the other way round. At 20:00 UTC (72000), behind is 72002
    // and becomes -14398, written -03:59:58; local = 72000 + 14398 = 86398.
    if (behind > 43200)
        behind -= 86400;
    const qint64 magnitude = behind < 0 ? -behind : behind;
    // Builds a POSIX TZ value: the fixed zone name, a sign and hh:mm:ss.
    const QByteArray tz = QStringLiteral("QKT%1%2:%3:%4")
                              .arg(behind < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                              .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                              .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(magnitude % 60, 2, 10, QLatin1Char('0'))
                              .toLatin1();
    const testsupport::ScopedEnv zone("TZ", tz);
    // Checks that the zone took effect. The hour still reads 23 unless two seconds have passed
    // since nowUtc was taken.
    ASSERT_EQ(QTime::currentTime().hour(), 23) << tz.constData();
    // A 3 s limit starting at 23:59:58 ends after midnight, so the limit must be kept across the
    // change of day.
    expectTimeOutAfter(3s);
}

TEST_F(CLTest, TheUserInterfaceRunsDuringTheWaitAndCancelEndsIt)
{
    server.answer(200, "OK", 30s);
    bool ranMeanwhile = false;
    // The single shot fires only if events are processed while the send waits. It records
    // isSending at that moment and cancels, and the send must then fail with Cannot send. long
    // before the server's 30 s delay.
    QTimer::singleShot(50ms, &cl, [&] {
        ranMeanwhile = cl.isSending();
        cl.cancel();
    });
    QString reason;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(send(QStringLiteral("VX\\Question"), CAttributes(), reason));
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(reason, QStringLiteral("Cannot send. "));
    EXPECT_LT(elapsed.elapsed(), 5000);
    // Once the cancelled send has returned, isSending must be false again.
    EXPECT_FALSE(cl.isSending());
}

TEST(CLHost, EnvironmentThenSettingThenBuildDefault)
{
    const testsupport::TempHome home;
    const testsupport::ScopedEnv noHost("QUINTARA_FEEDBACK_HOST", QByteArray());
    EXPECT_FALSE(CL::DefaultFeedbackHost().isEmpty());
    EXPECT_EQ(CL::FeedbackHost(), CL::DefaultFeedbackHost());
    zentrel::CRegistry().WriteString(zentrel::CRegistry::kCurrentUser,
                                     ProgramSettings::programKey(), QStringLiteral("FeedbackHost"),
                                     QStringLiteral(" 127.0.0.1:9 "));
    EXPECT_EQ(CL::FeedbackHost(), QStringLiteral("127.0.0.1:9"));
    const testsupport::ScopedEnv host("QUINTARA_FEEDBACK_HOST", "127.0.0.1:7");
    EXPECT_EQ(CL::FeedbackHost(), QStringLiteral("127.0.0.1:7"));
    EXPECT_EQ(CL::EndpointURL(), QStringLiteral("http://127.0.0.1:7/php/ic.php"));
}
