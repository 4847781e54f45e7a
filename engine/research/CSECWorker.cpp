/*
 * Works two kinds of job. Run downloads a search result page, parses the pages it found, and
 * downloads the head of each crawlable one. LoadFromPage downloads one page. The meta-keyword
 * phrases of every page go to the database under m_operation. m_pending holds the cookies of page
 * downloads still out, and m_allStarted says no more will be started; completeWhenNothingPending
 * ends the job once both agree. m_resultCookie marks the single result-page download, and both
 * entries wait on m_done and then call Finish.
 */
#include "engine/research/CSECWorker.h"

#include <memory>

#include "engine/ComponentRegistration.h"
#include "engine/EngineMessages.h"
#include "engine/database/DBaser.h"
#include "engine/database/MParser.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/ZError.h"
#include "engine/research/CGP.h"
#include "engine/research/MetaKeywords.h"

namespace zentrel {

namespace {
const ComponentRegistration registration{"Zentrel.CSECWorker",
                                         [] { return std::make_unique<CSECWorker>(); }};

const QString kHandlerSource = QStringLiteral("CSECWorker.moDownloader_Complete");
} // namespace

CSECWorker::CSECWorker(QObject* parent)
    : QObject(parent)
{
}

CSECWorker::~CSECWorker() = default;

void CSECWorker::setUp(const CKeyedCollection& data)
{
    // The downloader comes from the job parameters, so it is known only after SetUp; connecting
    // here, before any Download, keeps early completions from being lost.
    m_job.SetUp(data);
    connect(m_job.downloader().get(), &CDownloader::Complete, this,
            &CSECWorker::moDownloader_Complete);
}

void CSECWorker::Run(CKeyedCollectionPtr Data)
{
    try {
        if (!Data)
            throw ZError(kInvalidArgument, QStringLiteral("No job parameters."));
        setUp(*Data);
        // "kw" is optional; without it updateLookupDate does nothing for this job.
        if (Data->Exists(QStringLiteral("kw")))
            m_keyword = Data->Item(QStringLiteral("kw")).toString();
        m_searchURL = ResearchJob::Required(*Data, QStringLiteral("SearchURL")).toString();
        m_resultCookie = m_job.downloader()->Download(m_searchURL, 0);
        ResearchJob::WaitUntil([this] { return m_done; });
    } catch (const std::exception& caught) {
        // The guard turns any caught exception into a ZError, so its number can be tested below.
        const LoggingGuard guard = m_job.guard(4, QStringLiteral("CSECWorker.Run"));
        const ZError error = guard.errorOf(caught);
        guard.write(error);
        // The lookup timer must not pick a keyword whose result page this run already read.
        if (error.number() == objectError(EngineMessages::UrlAlreadyDownloaded)) {
            try {
                updateLookupDate();
            } catch (const std::exception&) {
                // The database object has logged it; the failure is posted all the same.
            }
        }
        // Whatever went wrong, one failure is posted before Finish.
        m_job.PostFailure(error.signedNumber(), error.description());
    }
    m_job.Finish();
}

void CSECWorker::LoadFromPage(CKeyedCollectionPtr Data)
{
    const QString source = QStringLiteral("CSECWorker.LoadFromPage");
    try {
        if (!Data)
            throw ZError(kInvalidArgument, QStringLiteral("No job parameters."));
        setUp(*Data);
        const QString url = ResearchJob::Required(*Data, QStringLiteral("URL")).toString();
        // Each page job gets a fresh operation name, under which its phrases are stored.
        m_operation.setValue(CUtilities::NewName());
        m_operation.Attributes().Add(
            QStringLiteral("Description"),
            CUtilities::Format(QStringLiteral("Get keywords from '%1'"), {url}));
        m_pending.insert(m_job.downloader()->Download(url, 0));
        // A page job starts exactly one download, so every download is already started here.
        m_allStarted = true;
        ResearchJob::WaitUntil([this] { return m_done; });
    } catch (const std::exception& error) {
        m_job.guard(4, source).write(error);
    }
    m_job.Finish();
}

void CSECWorker::moDownloader_Complete(const QString& Cookie, const QString& Page, bool IsSuccess,
                                       std::int32_t ErrNumber, const QString& ErrDescription)
{
    if (m_done)
        return;
    try {
        // While m_resultCookie is empty (a page job, or a search job whose result page has been
        // handled), every completion takes the found-page path, which ignores cookies not in
        // m_pending.
        if (m_resultCookie.isEmpty() || Cookie != m_resultCookie)
            foundPageArrived(Cookie, Page, IsSuccess);
        else if (IsSuccess)
            resultPageArrived(Page);
        else
            resultPageFailed(ErrNumber, ErrDescription);
    } catch (const std::exception& error) {
        // An error in any handler posts a failure and ends the job; the level is 0 here, not the 4
        // used in Run.
        fail(error, 0, kHandlerSource);
    }
}

void CSECWorker::foundPageArrived(const QString& cookie, const QString& page, bool isSuccess)
{
    // Covers completions of other downloads and of found pages whose Download call threw.
    if (!m_pending.contains(cookie))
        return;
    // A failed found page is still removed below, so it cannot stall the job; it just adds no
    // phrases.
    if (isSuccess) {
        const CKeyedCollection phrases =
            MetaKeywords::GetKWsFromPage(page, MetaKeywords::Rule::Worker);
        m_job.dbaser().AddKWs(phrases, m_operation);
    }
    m_pending.remove(cookie);
    completeWhenNothingPending();
}

void CSECWorker::resultPageArrived(const QString& page)
{
    // Cleared first, so that from now on every completion is routed to foundPageArrived.
    m_resultCookie.clear(); // the result page comes once
    CGP parser;
    parser.Init(m_job.log());
    const CDataNode found = parser.Parse(page);

    // The operation is named only once the result page is in, and its description carries the
    // search URL.
    m_operation.setValue(CUtilities::NewName());
    m_operation.Attributes().Add(QStringLiteral("Type"), QStringLiteral("GOOGLE_SEARCH"));
    m_operation.Attributes().Add(
        QStringLiteral("Description"),
        CUtilities::Format(QStringLiteral("Google search for '%1'"), {m_searchURL}));

    for (const CDataNode& foundPage : found.Children()) {
        const QString url =
            foundPage.Attributes().Item(QStringLiteral("URL")).Values().Item(1).toString();
        if (!MParser::IsCrawlable(url))
            continue;
        try {
            // Only kFoundPageBytes are read, since the meta tags stand at the head of the page.
            m_pending.insert(m_job.downloader()->Download(url, kFoundPageBytes));
        } catch (const ZError&) {
            // Refused, for one because this run fetched it already: skipped.
        }
    }
    m_allStarted = true;
    // If no found page was crawlable, the job succeeds right here.
    completeWhenNothingPending();
}

void CSECWorker::resultPageFailed(std::int32_t errNumber, const QString& errDescription)
{
    m_resultCookie.clear();
    // As in Run, a result page this run already fetched still marks the keyword as looked up.
    if (static_cast<std::uint32_t>(errNumber) == objectError(EngineMessages::UrlAlreadyDownloaded))
        updateLookupDate();
    m_job.PostFailure(errNumber, errDescription);
    m_done = true;
}

void CSECWorker::completeWhenNothingPending()
{
    // With three crawlable found pages, success is posted when the third completes, whether or not
    // its download succeeded.
    if (!m_pending.isEmpty() || !m_allStarted)
        return;
    updateLookupDate();
    m_job.PostSuccess();
    m_done = true;
}

// Page jobs and search jobs without "kw" leave every lookup date as it is.
void CSECWorker::updateLookupDate()
{
    if (!m_keyword.isEmpty())
        m_job.dbaser().UpdateLookupDate(m_keyword);
}

void CSECWorker::fail(const std::exception& caught, int level, const QString& source)
{
    const LoggingGuard guard = m_job.guard(level, source);
    const ZError error = guard.errorOf(caught);
    guard.write(error);
    m_job.PostFailure(error.signedNumber(), error.description());
    m_done = true;
}

} // namespace zentrel
