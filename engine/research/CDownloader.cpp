/*
 * Starts page downloads on worker threads and turns their posted results into Complete signals on
 * the downloader's own thread. Download records the URL against repeats, makes a cookie, and
 * either starts a CDLoadWorker through CThreadLauncher or queues it while kMaxRunningWorkers are
 * busy. Each worker posts one six-field result back through the shared messenger.
 * moMessanger_MsgArrived frees the worker's slot, handleResult applies cancels and updates the
 * fetched-URL list, and startQueued fills freed slots. m_downloads holds the cookies a caller may
 * still cancel, m_workerCookies those with a live worker, and m_cancelled those whose late result
 * must read as cancelled.
 */
#include "engine/research/CDownloader.h"

#include <exception>
#include <utility>

#include <QMetaObject>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include "engine/ComponentRegistration.h"
#include "engine/EngineMessages.h"
#include "engine/platform/CThreadLauncher.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ResearchHosts.h"
#include "engine/platform/ZError.h"
#include "engine/research/CDLoadWorker.h"

namespace zentrel {

namespace {

const ComponentRegistration registration{"Zentrel.CDownloader",
                                         [] { return std::make_unique<CDownloader>(); }};

const QString kEngineSource = QStringLiteral("Zentrel");
const QString kWorkerProgId = QStringLiteral("zentrel.cdloadworker");
// Prefix of each download's named event; the cookie makes each name distinct.
const QString kEventPrefix = QStringLiteral("4c2b");

// The fields of a result message.
enum ResultField { Cookie, Page, Success, Number, Description, Url, FieldCount };

// Uses the first three dotted parts of ZENTREL_VERSION, with 0 for a missing part, so a two-part
// version gets 0 as its third.
QString engineVersionLine()
{
    const QStringList version = QStringLiteral(ZENTREL_VERSION).split(QLatin1Char('.'));
    return QStringLiteral("%1.dll %2.%3.%4")
        .arg(QStringLiteral("Zentrel"), version.value(0, QStringLiteral("0")),
             version.value(1, QStringLiteral("0")), version.value(2, QStringLiteral("0")));
}

// The error Download raises for a start that failed: 650 stays 650, anything else is 642.
ZError startFailure(const QString& url, std::uint32_t number, const QString& description)
{
    const int id = number == objectError(EngineMessages::UrlAlreadyDownloaded)
                       ? EngineMessages::UrlAlreadyDownloaded
                       : EngineMessages::DownloadStartFailed;
    // Whichever number is kept, the description starts with the start-failed text naming the URL.
    return ZError(objectError(id),
                  EngineMessages::text(EngineMessages::DownloadStartFailed, url) + description,
                  kEngineSource);
}

} // namespace

std::shared_ptr<CDownloader> CDownloader::create()
{
    // A research worker may drop the last reference; the object then goes on its own thread.
    return std::shared_ptr<CDownloader>(new CDownloader, [](CDownloader* downloader) {
        // deleteLater leaves the deletion to the event loop of the object's own thread.
        if (downloader->thread() == QThread::currentThread())
            delete downloader;
        else
            downloader->deleteLater();
    });
}

CDownloader::CDownloader(QObject* parent)
    : QObject(parent)
    , moMessanger(CMessanger::create())
    , m_timeLimit(CDLoadWorker::kDefaultTimeLimit)
{
    // With this object as the receiver context, the slot runs on the downloader's thread whichever
    // thread the messenger emits from.
    connect(moMessanger.get(), &CMessanger::MsgArrived, this, &CDownloader::moMessanger_MsgArrived);
}

CDownloader::~CDownloader()
{
    // Workers still running find the messenger closed and end without posting.
    moMessanger->close();
}

// Clearing the URL list here lets every URL be fetched again after a new Init.
void CDownloader::Init(CLogPtr Log)
{
    m_log = std::move(Log);
    writeLog(0, engineVersionLine(), 5, {});
    m_downloadedURLs.Clear();
}

QString CDownloader::Download(const QString& URL, std::int32_t SizeB)
{
    // Calls from other threads are marshalled, so members are only touched on the owner thread.
    if (QThread::currentThread() != thread())
        return downloadOnOwnerThread(URL, SizeB);
    return downloadHere(URL, SizeB);
}

QString CDownloader::downloadOnOwnerThread(const QString& url, std::int32_t sizeB)
{
    QString cookie;
    std::exception_ptr failure;
    bool ran = false;
    // BlockingQueuedConnection waits until the lambda has run, so the captured locals outlive it.
    // The thread check in Download keeps it from being used on the owner thread itself, where it
    // would deadlock.
    const bool delivered = QMetaObject::invokeMethod(
        this,
        [&] {
            // Tells a call that was queued but never executed from one that ran.
            ran = true;
            try {
                cookie = downloadHere(url, sizeB);
            } catch (...) {
                // Carried back and rethrown on the caller's thread instead of escaping into the
                // owner's event loop.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    if (!delivered || !ran)
        throw startFailure(url.trimmed(), 0, QStringLiteral("The downloader is gone. "));
    return cookie;
}

QString CDownloader::downloadHere(const QString& url, std::int32_t sizeB)
{
    const QString trimmed = url.trimmed();
    try {
        if (!isRepeatable(trimmed)) {
            const QString key = urlKey(trimmed);
            if (m_downloadedURLs.Exists(key))
                throw EngineMessages::error(EngineMessages::UrlAlreadyDownloaded, {},
                                            kEngineSource);
            // Recorded at start, not at success, so a second Download of the same URL while the
            // first runs is refused too. handleResult removes the key again if the download fails.
            m_downloadedURLs.Add(QString(), key);
        }
        if (m_stopped)
            throw ZError(kUnexpected, QStringLiteral("The engine is shutting down. "),
                         kEngineSource);
        const QString cookie = CUtilities::NewName();
        // Guards against a fresh name clashing with a cookie still in m_downloads.
        if (m_downloads.contains(cookie))
            throw EngineMessages::error(EngineMessages::UrlAlreadyDownloading, trimmed,
                                        kEngineSource);
        startOrQueue(cookie, workerData(trimmed, sizeB, cookie));
        // Emitted only after the worker started or was queued. A throw above means neither
        // StartDownload nor Complete arrives.
        emit StartDownload(cookie, trimmed);
        return cookie;
    } catch (const ZError& error) {
        // Every failure leaves Download as a start failure.
        throw startFailure(trimmed, error.number(), error.description());
    } catch (const std::exception& error) {
        throw startFailure(trimmed, kUnexpected, LoggingGuard::textOf(error));
    }
}

bool CDownloader::isRepeatable(const QString& url)
{
    // Repeatable URLs are never entered in the fetched list, either at start or at success.
    return url.contains(QLatin1String("overture"), Qt::CaseInsensitive) ||
           ResearchHosts::IsSuggestURL(url);
}

CKeyedCollectionPtr CDownloader::workerData(const QString& url, std::int32_t sizeB,
                                            const QString& cookie)
{
    auto data = std::make_shared<CKeyedCollection>();
    data->Add(url, QStringLiteral("URL"));
    data->Add(sizeB, QStringLiteral("SizeB"));
    // The file name is empty when Init was never called.
    data->Add(m_log ? m_log->LogFile() : QString(), QStringLiteral("LogFile"));
    data->AddObject(moMessanger, QStringLiteral("Messanger"));
    data->Add(cookie, QStringLiteral("Cookie"));
    // Left out at the default, and the worker then uses its own default.
    if (m_timeLimit != CDLoadWorker::kDefaultTimeLimit)
        data->Add(static_cast<qlonglong>(m_timeLimit.count()), QStringLiteral("TimeLimit"));
    return data;
}

void CDownloader::startOrQueue(const QString& cookie, CKeyedCollectionPtr data)
{
    // Registered before the slot check, so a queued download can be cancelled and is counted by
    // ActiveCount and IsDownloadingNow like a running one.
    m_downloads.emplace(cookie, Running{NamedEvent::create(kEventPrefix + cookie)});
    // Cancelled downloads keep their slot until their worker posts, since only a result removes a
    // cookie from m_workerCookies.
    if (m_workerCookies.size() >= kMaxRunningWorkers) {
        m_queue.push_back({cookie, std::move(data)});
        return;
    }
    try {
        startWorker(cookie, data);
    } catch (...) {
        // A download that never started does not count as running.
        m_downloads.erase(cookie);
        throw;
    }
}

void CDownloader::startWorker(const QString& cookie, const CKeyedCollectionPtr& data)
{
    // If Run throws, neither m_workers nor m_workerCookies changes.
    m_workers.add(cookie, CThreadLauncher().Run(kWorkerProgId, QStringLiteral("Run"), data));
    m_workerCookies.insert(cookie);
}

void CDownloader::startQueued()
{
    // A ZError while starting is reported as that download's result, so its Complete still arrives
    // and the next queued entry is tried.
    while (m_workerCookies.size() < kMaxRunningWorkers && !m_queue.empty()) {
        const Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            startWorker(next.cookie, next.data);
        } catch (const ZError& error) {
            const QString url = next.data->Item(QStringLiteral("URL")).toString();
            // Posting rather than emitting sends the report down the normal result path, which
            // calls startQueued again.
            postFailure(next.cookie, url, startFailure(url, error.number(), error.description()));
        }
    }
}

bool CDownloader::dropQueued(const QString& cookie)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->cookie != cookie)
            continue;
        const QString url = it->data->Item(QStringLiteral("URL")).toString();
        // The URL is read before erase invalidates the iterator.
        m_queue.erase(it);
        // A queued download never had a worker, so this post is its only result.
        postFailure(
            cookie, url,
            ZError(kCancelled, QStringLiteral("The download was cancelled. "), kEngineSource));
        return true;
    }
    return false;
}

void CDownloader::postFailure(const QString& cookie, const QString& url, const ZError& error)
{
    try {
        // The same six fields as a worker's result, so it goes through the same handling.
        moMessanger->Post(0, QVariantList{cookie, QString(), false, error.signedNumber(),
                                          error.description(), url});
    } catch (const ZError&) {
        // Closed: the downloader is going away.
    }
}

void CDownloader::Cancel(const QString& Cookie)
{
    const auto it = m_downloads.find(Cookie);
    if (it == m_downloads.end())
        return;
    it->second.event.set();
    // Erased at once, so a second Cancel of the same cookie returns early.
    m_downloads.erase(it);
    // A download still waiting for a worker never starts; its result says it was cancelled.
    if (!dropQueued(Cookie))
        m_cancelled.insert(Cookie);
}

bool CDownloader::IsDownloadingNow() const
{
    return !m_downloads.empty();
}

void CDownloader::CancelAll()
{
    // Queued cookies are marked too. For those, dropQueued below posts a cancelled result at once,
    // and handleResult clears the mark.
    for (auto& [cookie, download] : m_downloads) {
        download.event.set();
        m_cancelled.insert(cookie);
    }
    m_downloads.clear();
    while (!m_queue.empty())
        dropQueued(m_queue.front().cookie);
}

void CDownloader::StopAll()
{
    m_stopped = true;
    CancelAll();
    m_workers.requestStopAll();
}

std::int32_t CDownloader::ActiveCount() const
{
    return static_cast<std::int32_t>(m_downloads.size());
}

void CDownloader::moMessanger_MsgArrived(int Msg, const QVariant& Data, const QString&,
                                         const QString&)
{
    // Only message 0 carries a result; other numbers are ignored.
    if (Msg != 0)
        return;
    const QVariantList result = Data.toList();
    // The slot is freed before handling, even if handling throws, so startQueued below can reuse
    // it. A malformed list frees nothing.
    if (result.size() == FieldCount)
        m_workerCookies.remove(result.at(Cookie).toString());
    try {
        if (result.size() != FieldCount)
            throw ZError(kInvalidArgument, QStringLiteral("A download result is malformed. "),
                         kEngineSource);
        handleResult(result);
    } catch (const std::exception& error) {
        // Logged rather than thrown back into the messenger's signal dispatch.
        LoggingGuard(LoggingGuard::writerOf(m_log), 0,
                     QStringLiteral("CDownloader.moMessanger_MsgArrived"),
                     LoggingGuard::kUnexpected)
            .write(error);
    }
    // Runs after every message 0, malformed ones included.
    startQueued();
}

void CDownloader::handleResult(const QVariantList& result)
{
    const QString cookie = result.at(Cookie).toString();
    // A cancel holds: whatever the worker fetched meanwhile, the download ends as cancelled.
    if (m_cancelled.remove(cookie)) {
        // The cookie is no longer in m_cancelled, so the second call takes the normal path. As a
        // failure, it also drops the URL from the fetched list, so the URL may be fetched again.
        handleResult(QVariantList{cookie, QString(), false, static_cast<std::int32_t>(kCancelled),
                                  QStringLiteral("The download was cancelled. "), result.at(Url)});
        return;
    }
    const bool success = result.at(Success).toBool();
    const QString url = result.at(Url).toString();
    const QString key = urlKey(url);
    if (success) {
        // Adds the key only when it is missing, for example after Init cleared the list during the
        // download.
        if (!isRepeatable(url) && !m_downloadedURLs.Exists(key))
            m_downloadedURLs.Add(QString(), key);
    } else if (m_downloadedURLs.Exists(key)) {
        m_downloadedURLs.Remove(key); // a failed URL may be fetched again
    }
    emit Complete(cookie, success ? result.at(Page).toString() : QString(), success,
                  result.at(Number).toInt(), result.at(Description).toString());
    // Erased after Complete, so a Complete handler still sees this download in IsDownloadingNow
    // and ActiveCount.
    m_downloads.erase(cookie);
}

void CDownloader::writeLog(std::int32_t number, const QString& text, int level,
                           const QString& source)
{
    // Without Init there is no log, and nothing is written.
    if (m_log)
        m_log->Write(number, text, level, source);
}

} // namespace zentrel
