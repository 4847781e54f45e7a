/*
 * Checks that CThreadLauncher builds a registered QObject by name and calls one of its invokable
 * methods on a thread of its own, handing back a ThreadHandle at once. The Probe class, registered
 * as Zentrel.Probe, notes in the shared ProbeRecord which thread created, called and destroyed it,
 * and the tests read that record back on the main thread under its mutex. The fixture takes the
 * steady thread count before each test and expects it back afterwards, so every handle must join
 * its thread. Bad names are expected as ZError from Run itself, while an error inside the method
 * ends only that thread.
 */
#include "engine/platform/CThreadLauncher.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include "engine/ComponentRegistration.h"
#include "engine/ComponentRegistry.h"
#include "engine/platform/NamedEvent.h"
#include "engine/platform/ZError.h"
#include "tests/support/TestSupport.h"

using zentrel::CKeyedCollection;
using zentrel::CKeyedCollectionPtr;
using zentrel::CThreadLauncher;
using zentrel::NamedEvent;
using zentrel::ZError;
using namespace std::chrono_literals;

namespace {

// What the probe saw, for the test on the main thread.
struct ProbeRecord {
    // Guards every field below, since the probe writes them on the launched thread while the test
    // reads them on the main thread.
    std::mutex mutex;
    QThread* createdOn = nullptr;
    QThread* calledOn = nullptr;
    QThread* destroyedOn = nullptr;
    bool pumped = false;
    QString gateName;
};
// Shared by every Probe in the binary and never reset, so each new probe overwrites createdOn and
// destroyedOn.
ProbeRecord record;

class Probe final : public QObject {
    Q_OBJECT
public:
    Probe()
    {
        const std::lock_guard lock(record.mutex);
        record.createdOn = QThread::currentThread();
    }
    ~Probe() override
    {
        const std::lock_guard lock(record.mutex);
        record.destroyedOn = QThread::currentThread();
    }

    // Pumps its own thread's events, then waits for the gate named in the data.
    Q_INVOKABLE void Record(zentrel::CKeyedCollectionPtr data)
    {
        // A zero-delay timer can only fire if this thread dispatches events, so pumped ends true
        // only when the launched thread has a working event loop.
        QEventLoop loop;
        bool fired = false;
        QTimer::singleShot(0, &loop, [&] {
            fired = true;
            loop.quit();
        });
        loop.exec();
        {
            const std::lock_guard lock(record.mutex);
            record.calledOn = QThread::currentThread();
            record.pumped = fired;
        }
        // Opens by name the gate the test created and blocks up to 10s, which keeps the thread
        // alive so the test can see the handle unfinished.
        const NamedEvent gate = NamedEvent::open(data->Item(QStringLiteral("Gate")).toString());
        gate.wait(10s);
    }

    Q_INVOKABLE void Nothing(zentrel::CKeyedCollectionPtr) {}

    Q_INVOKABLE void Fail(zentrel::CKeyedCollectionPtr)
    {
        throw ZError(zentrel::kUnexpected, QStringLiteral("failed on purpose"));
    }

    // Needs the launching thread to run its events before it can return.
    Q_INVOKABLE void CallBack(zentrel::CKeyedCollectionPtr data)
    {
        auto* target = data->Item(QStringLiteral("Target")).value<QObject*>();
        // The target lives on the launching thread, so this blocking queued call returns only
        // after that thread processes its events; until then the probe's thread cannot finish.
        QMetaObject::invokeMethod(
            target, [] {}, Qt::BlockingQueuedConnection);
    }

    // Takes no data, so the launcher is expected to reject it as an unknown method.
    Q_INVOKABLE void WithoutData() {}

    // Runs until its thread is asked to stop.
    Q_INVOKABLE void UntilStopped(zentrel::CKeyedCollectionPtr)
    {
        // Polls every 5 ms and ends only once the thread's interruption flag is set.
        while (!QThread::currentThread()->isInterruptionRequested())
            QThread::msleep(5);
    }
};

// The tests also reach this registration as zentrel.probe and ZENTREL.PROBE, so prog id lookup is
// expected to ignore case.
const zentrel::ComponentRegistration registration{"Zentrel.Probe",
                                                  [] { return std::make_unique<Probe>(); }};

// Builds the data Record reads: Add takes the value first, then the key, so the gate name is
// stored under Gate.
CKeyedCollectionPtr gateData(const QString& gateName)
{
    auto data = std::make_shared<CKeyedCollection>();
    data->Add(gateName, QStringLiteral("Gate"));
    return data;
}

class CThreadLauncherTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(testsupport::threadsSettleAt(m_threads)) << "no thread outlives its handle";
    }

    // Captured when the fixture is built, before the test launches anything, as the baseline
    // TearDown compares against.
    const int m_threads = testsupport::steadyThreadCount();
};

} // namespace

TEST_F(CThreadLauncherTest, RunReturnsAtOnceAndTheObjectLivesOnItsOwnThread)
{
    const QString gateName = QUuid::createUuid().toString();
    NamedEvent gate = NamedEvent::create(gateName);
    zentrel::ThreadHandle handle = CThreadLauncher().Run(
        QStringLiteral("zentrel.probe"), QStringLiteral("Record"), gateData(gateName));
    ASSERT_TRUE(handle);
    // Exactly one extra thread while the probe waits at its gate.
    EXPECT_TRUE(testsupport::threadsSettleAt(m_threads + 1));

    ASSERT_TRUE(testsupport::waitUntil([] {
        const std::lock_guard lock(record.mutex);
        return record.calledOn != nullptr;
    }));
    // Record is still blocked on the gate here, so the thread must still be running.
    EXPECT_FALSE(handle.isFinished());
    gate.set();
    ASSERT_TRUE(handle.wait(5s));
    // Releasing the handle is expected to destroy the probe on its own thread, which the
    // destroyedOn check below relies on.
    handle.reset();

    const std::lock_guard lock(record.mutex);
    EXPECT_NE(record.calledOn, QThread::currentThread());
    EXPECT_EQ(record.createdOn, record.calledOn);
    EXPECT_EQ(record.destroyedOn, record.calledOn);
    EXPECT_TRUE(record.pumped);
}

TEST_F(CThreadLauncherTest, AnUnknownProgIdOrMethodIsRaisedBeforeAnyThreadRuns)
{
    struct Case {
        const char* progId;
        const char* method;
        std::uint32_t number;
        const char* named;
    };
    // Each row gives the prog id, the method, the expected error number and the name the
    // description must mention; WithoutData and the inherited deleteLater exist but take no
    // CKeyedCollectionPtr, so they count as unknown.
    const Case cases[] = {
        {"Zentrel.Missing", "Run", zentrel::kInvalidClassString, "Zentrel.Missing"},
        {"Zentrel.Probe", "Missing", zentrel::kUnknownMethod, "Missing"},
        {"Zentrel.Probe", "WithoutData", zentrel::kUnknownMethod, "WithoutData"},
        {"Zentrel.Probe", "deleteLater", zentrel::kUnknownMethod, "deleteLater"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        try {
            const zentrel::ThreadHandle handle =
                CThreadLauncher().Run(QString::fromLatin1(c.progId), QString::fromLatin1(c.method),
                                      std::make_shared<CKeyedCollection>());
            ADD_FAILURE() << "no error";
        } catch (const ZError& error) {
            EXPECT_EQ(error.number(), c.number);
            EXPECT_TRUE(error.description().contains(QString::fromLatin1(c.named)));
        }
        // A rejected call must not leave any thread behind.
        EXPECT_TRUE(testsupport::threadsSettleAt(m_threads));
    }
}

TEST_F(CThreadLauncherTest, ManyShortRunsAreAllJoined)
{
    std::vector<zentrel::ThreadHandle> handles;
    // Fifty launches with the method name in lowercase, so method lookup is expected to ignore
    // case too; each handle must join within 10s.
    for (int i = 0; i < 50; ++i)
        handles.push_back(CThreadLauncher().Run(QStringLiteral("Zentrel.Probe"),
                                                QStringLiteral("nothing"),
                                                std::make_shared<CKeyedCollection>()));
    for (const auto& handle : handles)
        EXPECT_TRUE(handle.wait(10s));
}

TEST_F(CThreadLauncherTest, AnErrorInTheMethodEndsOnlyItsThread)
{
    const zentrel::ThreadHandle handle =
        CThreadLauncher().Run(QStringLiteral("Zentrel.Probe"), QStringLiteral("Fail"),
                              std::make_shared<CKeyedCollection>());
    EXPECT_TRUE(handle.wait(5s));
}

TEST_F(CThreadLauncherTest, LettingGoOfTheHandleStopsTheThreadAndWaitsForIt)
{
    auto handle = std::make_unique<zentrel::ThreadHandle>(
        CThreadLauncher().Run(QStringLiteral("Zentrel.Probe"), QStringLiteral("UntilStopped"),
                              std::make_shared<CKeyedCollection>()));
    // The 50 ms wait must time out because UntilStopped never returns by itself.
    EXPECT_FALSE(handle->wait(50ms));
    // Destroying the handle must request interruption and join, so the count is back at baseline
    // right after.
    handle.reset();
    EXPECT_TRUE(testsupport::threadsSettleAt(m_threads));
}

TEST_F(CThreadLauncherTest, AThreadWaitingForTheLauncherEndsOnceItsEventsRun)
{
    QObject target;
    auto callBack = std::make_shared<CKeyedCollection>();
    callBack->Add(QVariant::fromValue(&target), QStringLiteral("Target"));
    const zentrel::ThreadHandle handle = CThreadLauncher().Run(
        QStringLiteral("Zentrel.Probe"), QStringLiteral("CallBack"), callBack);
    // The probe is blocked on a call into target on this thread, so a plain wait cannot see it
    // finish.
    EXPECT_FALSE(handle.wait(50ms));
    // The test expects waitUntil to let this thread's events run, which lets the blocked call
    // return and the thread end.
    EXPECT_TRUE(testsupport::waitUntil([&] { return handle.isFinished(); }, 5s));
    EXPECT_TRUE(handle.wait(5s));
}

// With too little address space left for a thread's stack, the launch fails and says so.
static bool runWithoutAddressSpaceRaises()
{
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
        return false;
    std::fclose(statm);
    rlimit previous{};
    getrlimit(RLIMIT_AS, &previous);
    rlimit tight = previous;
    // The first statm field is the process's total size in pages, so the soft limit becomes that
    // size plus 2 MiB; for example 50,000 pages of 4,096 bytes gives 204,800,000 + 2,097,152 =
    // 206,897,152 bytes, too little room left for a new thread's stack.
    tight.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 2 * 1024 * 1024;
    auto data = std::make_shared<CKeyedCollection>();
    bool raised = false;
    // Only the soft limit changes, and the old one is restored after the attempt whether or not
    // Run threw.
    setrlimit(RLIMIT_AS, &tight);
    try {
        const zentrel::ThreadHandle handle =
            CThreadLauncher().Run(QStringLiteral("Zentrel.Probe"), QStringLiteral("Nothing"), data);
    } catch (const ZError& error) {
        // An error with another number counts as not raised.
        raised = error.number() == zentrel::kUnexpected;
    }
    setrlimit(RLIMIT_AS, &previous);
    return raised;
}

// In a fresh process, where no stack of an ended thread is kept for reuse.
TEST(CThreadLauncherDeathTest, AThreadThatCannotStartIsRaised)
{
    // The threadsafe style re-runs the test binary for the child, so the lowered limit applies
    // only to that fresh process; exit code 0 means the expected ZError came.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(runWithoutAddressSpaceRaises() ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(CThreadLauncherTest, CreateObjectMakesTheObjectOnTheCallingThread)
{
    const std::unique_ptr<QObject> object =
        CThreadLauncher().CreateObject(QStringLiteral("ZENTREL.PROBE"));
    ASSERT_NE(qobject_cast<Probe*>(object.get()), nullptr);
    EXPECT_EQ(object->thread(), QThread::currentThread());
    EXPECT_THROW(CThreadLauncher().CreateObject(QStringLiteral("Zentrel.Missing")), ZError);
}

#include "CThreadLauncher_test.moc"
