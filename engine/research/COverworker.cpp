/*
 * Counts searches for a keyword and, when it holds blanks, for each of its words, one downloaded
 * service page per term. Run queues the terms whose stored count has aged past kCountLifeDays,
 * fetches the first, and blocks until m_done is set. Each matching completion is parsed and
 * stored, then the next term is fetched, so downloads go one at a time in queue order.
 * m_downloadCookie ties a completion to the request in flight. Errors are logged, never rethrown,
 * and Finish runs after every Run.
 */
#include "engine/research/COverworker.h"

#include <memory>

#include <QDateTime>

#include "engine/ComponentRegistration.h"
#include "engine/EngineMessages.h"
#include "engine/database/DBaser.h"
#include "engine/database/MParser.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/ZError.h"
#include "engine/research/COP.h"

namespace zentrel {

namespace {
const ComponentRegistration registration{"Zentrel.COverworker",
                                         [] { return std::make_unique<COverworker>(); }};

const QString kRunSource = QStringLiteral("COverworker.Run");
const QString kHandlerSource = QStringLiteral("COverworker.moDownloader_Complete");
} // namespace

COverworker::COverworker(QObject* parent)
    : QObject(parent)
{
}

COverworker::~COverworker() = default;

// A count is due once its stored date plus kCountLifeDays lies before now; one stored a day longer
// ago than that is fetched again.
bool COverworker::needsCount(const QString& kw)
{
    // A keyword never counted reads as the zero date, older than any limit.
    return m_job.dbaser().OverDate(kw).addDays(kCountLifeDays) < QDateTime::currentDateTime();
}

void COverworker::Run(CKeyedCollectionPtr Data)
{
    try {
        if (!Data)
            throw ZError(kInvalidArgument, QStringLiteral("No job parameters."));
        m_job.SetUp(*Data);
        // The connection is made before fetchNext issues the first Download, so no completion of
        // this job can be missed.
        connect(m_job.downloader().get(), &CDownloader::Complete, this,
                &COverworker::moDownloader_Complete);
        m_keyword = ResearchJob::Required(*Data, QStringLiteral("KW")).toString();

        // For "red  shoes" the queue gets the normalised "red" and "shoes", then "red  shoes" as
        // written, each only if due.
        if (m_keyword.contains(QLatin1Char(' '))) {
            for (const QString& word : m_keyword.split(QLatin1Char(' '))) {
                // Two blanks in a row leave an empty piece, which is no word.
                if (!word.isEmpty() && needsCount(word))
                    m_queue.append(MParser::NormalizeKW(word));
            }
        }
        if (needsCount(m_keyword))
            m_queue.append(m_keyword); // the service gets the keyword as written
        // With nothing due, no download starts and Run goes straight to Finish.
        if (!m_queue.isEmpty()) {
            fetchNext();
            ResearchJob::WaitUntil([this] { return m_done; });
        }
    } catch (const std::exception& error) {
        // The error is written at level 4 and swallowed, so Finish below still runs.
        m_job.guard(4, kRunSource).write(error);
    }
    m_job.Finish();
}

void COverworker::fetchNext()
{
    // The caller must make sure the queue is not empty: Run and pageArrived both check it first.
    m_term = m_queue.takeFirst();
    m_downloadCookie = m_job.downloader()->Download(MParser::GetOvertureURL(m_term), 0);
}

void COverworker::moDownloader_Complete(const QString& Cookie, const QString& Page, bool IsSuccess,
                                        std::int32_t ErrNumber, const QString& ErrDescription)
{
    // Late completions after the job ended, and completions of other downloads on the shared
    // downloader, are dropped.
    if (m_done || Cookie != m_downloadCookie)
        return;
    try {
        if (IsSuccess) {
            pageArrived(Page);
            return;
        }
        // The code is cast to unsigned for the comparison. An offline error goes unlogged but
        // still ends the job.
        if (static_cast<std::uint32_t>(ErrNumber) != objectError(EngineMessages::Offline))
            m_job.Log(ErrNumber, ErrDescription, 4, kHandlerSource);
        // A failed download drops the terms still queued.
        m_done = true;
    } catch (const std::exception& error) {
        m_job.guard(4, kHandlerSource).write(error);
        m_done = true;
    }
}

void COverworker::pageArrived(const QString& page)
{
    COP parser;
    parser.Init(m_job.log());
    CDataNode counts = parser.Parse(page);

    // Counts are stored and found under the normalised keyword; a term the service did not list
    // counts as 0 searches.
    const QString termName = MParser::NormalizeKW(m_term);
    if (!termName.isEmpty() && !counts.Attributes().Exists(termName))
        counts.Attributes().Add(termName, 0);
    m_job.dbaser().AddOvertured(counts, m_keyword);

    // The page for one word may already list the whole keyword; in that case the job stops, and
    // the remaining words and the keyword itself are skipped.
    if (counts.Attributes().Exists(MParser::NormalizeKW(m_keyword)) || m_queue.isEmpty()) {
        m_done = true;
        return;
    }
    fetchNext();
}

} // namespace zentrel
