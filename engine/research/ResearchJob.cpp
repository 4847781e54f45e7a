/*
 * Holds what a research worker job needs and releases it again. SetUp must run first: it takes
 * each parameter through Required, which raises an invalid-call ZError naming any missing key, and
 * builds a fresh log on the given file and a fresh DBaser on the passed project and cache
 * databases. Finish, which the destructor also calls, finalizes that object and drops the shared
 * pieces. PostSuccess and PostFailure send the cookie as message 0 and swallow any error.
 */
#include "engine/research/ResearchJob.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariantList>

#include "engine/database/DBaser.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/ZError.h"

namespace zentrel {

namespace {
constexpr unsigned long kPumpInterval = 50; // ms
} // namespace

ResearchJob::ResearchJob() = default;

ResearchJob::~ResearchJob()
{
    // Finish is noexcept, so a job that ends by an exception still finalizes its database object
    // without the destructor throwing.
    Finish();
}

const QVariant& ResearchJob::Required(const CKeyedCollection& data, const QString& key)
{
    if (!data.Exists(key))
        throw ZError(
            kInvalidCall,
            QStringLiteral("Invalid procedure call or argument: no parameter '%1'").arg(key),
            QStringLiteral("Zentrel"));
    return data.Item(key);
}

void ResearchJob::SetUp(const CKeyedCollection& data)
{
    m_log = std::make_shared<CLog>();
    m_log->Attach(Required(data, QStringLiteral("LogFile")).toString());
    m_messanger = Required(data, QStringLiteral("Messanger")).value<CMessangerPtr>();
    m_downloader = Required(data, QStringLiteral("Downloader")).value<CDownloaderPtr>();
    // Required only checks that the key exists, so a present but empty downloader value is
    // rejected here.
    if (!m_downloader)
        throw ZError(kInvalidCall,
                     QStringLiteral("Invalid procedure call or argument: no downloader"),
                     QStringLiteral("Zentrel"));
    m_dbaser = std::make_unique<DBaser>();
    m_dbaser->AttachByObjects(
        m_log, Required(data, QStringLiteral("ProjectDB")).value<SqlDatabasePtr>(),
        Required(data, QStringLiteral("CacheDB")).value<SqlDatabasePtr>(),
        Required(data, QStringLiteral("NewKWsEventName")).toString(),
        Required(data, QStringLiteral("NewOvertureCountsEventName")).toString());
    m_cookie = Required(data, QStringLiteral("Cookie")).toString();
}

void ResearchJob::WaitUntil(const std::function<bool()>& done)
{
    QThread* const thread = QThread::currentThread();
    // An interruption request ends the wait even when done never holds, so callers must test done
    // themselves afterwards.
    while (!done() && !thread->isInterruptionRequested()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Rechecked after the pump so events that met the condition do not cost another 50 ms
        // sleep.
        if (done())
            break;
        QThread::msleep(kPumpInterval);
    }
}

void ResearchJob::Finish() noexcept
{
    try {
        if (m_dbaser)
            m_dbaser->Finalize();
    } catch (...) {
        // The job's thread must still end and let go of what it holds.
    }
    // Reset after the try, so the pieces go even when Finalize throws; a second Finish finds null
    // pointers and does nothing.
    m_dbaser.reset();
    m_downloader.reset();
    m_messanger.reset();
}

void ResearchJob::PostSuccess() noexcept
{
    try {
        // PostFailure sends the same message with false, the number and the description, so the
        // receiver tells them apart by the second item.
        if (m_messanger)
            m_messanger->Post(0, QVariantList{m_cookie, true});
    } catch (...) {
        // The contacter is gone: nobody waits for the result.
    }
}

void ResearchJob::PostFailure(std::int32_t number, const QString& description) noexcept
{
    try {
        if (m_messanger)
            m_messanger->Post(0, QVariantList{m_cookie, false, number, description});
    } catch (...) {
        // The contacter is gone: nobody waits for the result.
    }
}

void ResearchJob::Log(std::int32_t number, const QString& text, int level,
                      const QString& source) const
{
    if (m_log)
        m_log->Write(number, text, level, source);
}

LoggingGuard ResearchJob::guard(int level, const QString& source) const
{
    // The lambda captures this, so the guard must not outlive the job; Log drops entries while no
    // log exists.
    return LoggingGuard([this](std::int32_t number, const QString& text, int entryLevel,
                               const QString& where) { Log(number, text, entryLevel, where); },
                        level, source, LoggingGuard::kUnexpected);
}

DBaser& ResearchJob::dbaser() const
{
    // Raises instead of dereferencing null before SetUp or after Finish.
    if (!m_dbaser)
        throw ZError(kInvalidCall, QStringLiteral("The job's database object is not set up."),
                     QStringLiteral("Zentrel"));
    return *m_dbaser;
}

} // namespace zentrel
