/*
 * Runs the engine's background research. Init builds the downloader, the contacter and the master
 * DBaser, wires the contacter's signals to two retry orders and starts three timers. Each handler
 * takes a HandlerTurn against re-entry, does nothing without an open project and logs what it
 * raises as one level-4 entry. The count and lookup handlers let a RetryOrder pick a due keyword
 * and record the cookie of the job they start; the lead-words handler runs a pass with a second
 * DBaser every fifth tick. Shutdown cancels work, finalizes and waits for the threads.
 */
#include "engine/research/Scripting.h"

#include <exception>
#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include "engine/ComponentRegistration.h"
#include "engine/database/CTimer.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CThreadLauncher.h"
#include "engine/platform/LockWait.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/SqlDate.h"
#include "engine/platform/ZError.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/DueKeywords.h"

namespace zentrel {

namespace {

const ComponentRegistration registration{"Zentrel.Scripting",
                                         [] { return std::make_unique<Scripting>(); }};

const QString kOvertureSource = QStringLiteral("Scripting.moOvertureTimer_Timer");
const QString kLookupSource = QStringLiteral("Scripting.moLookupTimer_Timer");
const QString kLeadWordsSource = QStringLiteral("Scripting.moLeadWordsTimer_Timer");
const QString kWorkerDBaserProgId = QStringLiteral("zentrel.dbaser");
// Passed to GetCount; its result is compared with kMaxWaitingCandidates before a lookup starts.
constexpr int kCandidatesCount = 123;

// Marks a handler as running for its scope; false when it already runs.
class HandlerTurn {
public:
    // m_entered is taken before the flag is set: a nested entry sees true, gets false and leaves
    // the flag alone, so only the outer turn clears it.
    explicit HandlerTurn(bool& running)
        : m_running(running)
        , m_entered(!running)
    {
        m_running = true;
    }
    ~HandlerTurn()
    {
        if (m_entered)
            m_running = false;
    }
    HandlerTurn(const HandlerTurn&) = delete;
    HandlerTurn& operator=(const HandlerTurn&) = delete;
    bool entered() const { return m_entered; }

private:
    bool& m_running;
    const bool m_entered;
};

QString wordKey(const QString& word)
{
    // Both word collections use this key, e.g. "teak" is stored under "teak_".
    return word + QLatin1Char('_');
}

bool neverCounted(const QDateTime& date)
{
    // A null date and a stored zero date both mean the keyword has no search count yet.
    return !date.isValid() || date == SqlDate::zeroDate();
}

} // namespace

Scripting::Scripting(QObject* parent)
    : QObject(parent)
{
}

Scripting::~Scripting()
{
    Shutdown();
}

void Scripting::Init(CLogPtr Log)
{
    m_log = std::move(Log);
    m_downloader = CDownloader::create();
    m_contacter = std::make_unique<CSEContacter>();
    m_dbaser = std::make_unique<zentrel::DBaser>();
    m_dbaser->SetOwner(m_log, this);
    m_dbaser->InitMaster();
    m_downloader->Init(m_log);
    m_contacter->Init(m_log, m_downloader, m_dbaser.get());
    connect(m_contacter.get(), &CSEContacter::Complete, this,
            [this](const QString& cookie, bool success) { lookupJobEnded(cookie, !success); });
    // JobEnded is offered to both retry orders; countJobEnded does nothing for a cookie its order
    // did not start.
    connect(m_contacter.get(), &CSEContacter::JobEnded, this, [this](const QString& cookie) {
        countJobEnded(cookie);
        lookupJobEnded(cookie, true); // a job that ended without reporting failed
    });

    // The word collections are made after the timers; leadWordsPass checks both for null before a
    // pass.
    moOvertureTimer = makeStartedTimer(kOvertureInterval);
    connect(moOvertureTimer.get(), &CTimer::Timer, this, &Scripting::moOvertureTimer_Timer);
    moLookupTimer = makeStartedTimer(kFirstLookupInterval);
    connect(moLookupTimer.get(), &CTimer::Timer, this, &Scripting::moLookupTimer_Timer);
    moLeadWordsTimer = makeStartedTimer(kLeadWordsInterval);
    connect(moLeadWordsTimer.get(), &CTimer::Timer, this, &Scripting::moLeadWordsTimer_Timer);

    m_countedWords = std::make_unique<CKeyedCollection>();
    m_importedWords = std::make_unique<CKeyedCollection>();
}

std::unique_ptr<CTimer> Scripting::makeStartedTimer(int interval)
{
    auto timer = std::make_unique<CTimer>();
    timer->setInterval(interval);
    timer->setEnabled(true);
    return timer;
}

void Scripting::setSearchesCountInterval(std::int32_t seconds)
{
    if (!moLookupTimer)
        return;
    // Milliseconds are clamped: 10 gives 15000, 40 gives 40000, 90 gives 65535, which
    // SearchesCountInterval reads back as 65.
    if (seconds < 15)
        moLookupTimer->setInterval(15000);
    else if (seconds <= 65)
        moLookupTimer->setInterval(seconds * 1000);
    else
        moLookupTimer->setInterval(65535);
}

std::int32_t Scripting::SearchesCountInterval() const
{
    // Integer division gives whole seconds; 0 before Init.
    return moLookupTimer ? moLookupTimer->Interval() / 1000 : 0;
}

void Scripting::Finalize()
{
    // Finalize may run twice, directly and through Shutdown; the second time the timers are null
    // and stopTimers skips them.
    stopTimers();
    moOvertureTimer.reset();
    moLookupTimer.reset();
    moLeadWordsTimer.reset();
    if (m_dbaser) {
        try {
            m_dbaser->Finalize();
        } catch (...) {
            // The rest of the engine is still let go of, or the program could not end.
        }
    }
    m_countedWords.reset();
    m_importedWords.reset();
}

bool Scripting::Shutdown(std::chrono::milliseconds wait)
{
    try {
        // Cancelling downloads and jobs first lets their threads begin ending before Finalize and
        // the wait below.
        if (m_downloader)
            m_downloader->StopAll();
        if (m_contacter)
            m_contacter->StopJobs();
    } catch (...) {
        // The threads are still waited for, or the program would end under them.
    }
    Finalize();
    const QDeadlineTimer deadline(wait);
    // Each round pumps up to 5 ms of events and sleeps 1 ms; false returns as soon as the deadline
    // passes with threads still counted.
    while (RunningThreads() > 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

int Scripting::RunningThreads() const
{
    return (m_downloader ? m_downloader->RunningWorkers() : 0) +
           (m_contacter ? m_contacter->RunningThreads() : 0);
}

void Scripting::stopTimers() noexcept
{
    // Each timer is disabled in its own try, so one that throws does not leave the others running.
    for (CTimer* timer : {moOvertureTimer.get(), moLookupTimer.get(), moLeadWordsTimer.get()}) {
        if (!timer)
            continue;
        try {
            timer->setEnabled(false);
        } catch (...) {
            // The other timers are still stopped.
        }
    }
}

void Scripting::moOvertureTimer_Timer() noexcept
{
    // A tick waits for no other program's lock: the next one tries again.
    const LockWait wait(LockWait::Never);
    // The turn is taken before any work, so a handler reached again from inside its own turn
    // returns at once instead of starting a second job.
    const HandlerTurn turn(m_inOverture);
    if (!turn.entered())
        return;
    handlerGuard(kOvertureSource).run([&] {
        if (!m_dbaser || !m_contacter || !m_dbaser->ProjectDBOpened())
            return;
        // An empty pick means nothing is due; the returned cookie is recorded against the keyword
        // so countJobEnded can find it.
        const QString kw = m_countRetryOrder.pick(DueKeywords::counts(*m_dbaser));
        if (!kw.isEmpty())
            m_countRetryOrder.started(
                m_contacter->RunOverture(kw, std::make_shared<CKeyedCollection>()), kw);
    });
}

void Scripting::moLookupTimer_Timer() noexcept
{
    const LockWait wait(LockWait::Never);
    const HandlerTurn turn(m_inLookup);
    if (!turn.entered())
        return;
    handlerGuard(kLookupSource).run([&] {
        if (m_autoResearchPaused || !m_dbaser || !m_contacter || !m_dbaser->ProjectDBOpened())
            return;
        // Lookups back off while 3 or more downloads run or more than 200 candidates wait, e.g. 3
        // active downloads skip this tick.
        if (m_downloader->ActiveCount() >= kMaxDownloadsForLookup)
            return;
        if (m_dbaser->GetCount(kCandidatesCount) > kMaxWaitingCandidates)
            return;
        const QString kw = m_lookupRetryOrder.pick(DueKeywords::lookups(*m_dbaser));
        if (!kw.isEmpty())
            m_lookupRetryOrder.started(
                m_contacter->GetSER(seGoogle, kw, std::make_shared<CKeyedCollection>()), kw);
    });
}

void Scripting::moLeadWordsTimer_Timer() noexcept
{
    const LockWait wait(LockWait::Never);
    const HandlerTurn turn(m_inLeadWords);
    // A paused research neither counts ticks nor runs a pass.
    if (!turn.entered() || m_autoResearchPaused)
        return;
    ++m_leadWordsTicks;
    // The counter is reset only after walkLeadWords completes, so a pass that could not be set up
    // or threw runs again on the very next tick, not five ticks later.
    if (m_leadWordsTicks < kLeadWordsTicksPerPass)
        return;
    leadWordsPass();
}

// A search-count job posts nothing: it failed when the keyword still has no count.
void Scripting::countJobEnded(const QString& cookie)
{
    const QString kw = m_countRetryOrder.keywordOf(cookie);
    if (kw.isEmpty())
        return;
    bool failed = true;
    try {
        // failed starts true so an exception from OverDate leaves it set; a missing master
        // database also counts as failed.
        failed = !m_dbaser || neverCounted(m_dbaser->OverDate(kw));
    } catch (...) {
        // A keyword that cannot be read counts as failed.
    }
    m_countRetryOrder.ended(cookie, failed);
}

void Scripting::lookupJobEnded(const QString& cookie, bool failed)
{
    m_lookupRetryOrder.ended(cookie, failed);
}

void Scripting::leadWordsPass() noexcept
{
    // A second database object for this pass, writing through the master's databases.
    std::unique_ptr<QObject> object;
    zentrel::DBaser* worker = nullptr;
    QStringList words;
    bool ready = false;
    try {
        // Not during an open or a recount, whose objects may be half replaced: a pass that
        // cannot be set up is tried again at the next tick.
        if (m_dbaser && m_dbaser->ProjectDBOpened() && m_countedWords && m_importedWords) {
            // Created by name and cast; any other type leaves worker null, ready false, and the
            // pass is retried next tick.
            object = CThreadLauncher().CreateObject(kWorkerDBaserProgId);
            worker = qobject_cast<zentrel::DBaser*>(object.get());
            if (worker) {
                worker->Init(m_log);
                worker->AttachByObjects(m_log, m_dbaser->ProjectDB(), m_dbaser->CacheDB(),
                                        m_dbaser->NewKWsEventName(),
                                        m_dbaser->NewOvertureCountsEventName());
                // ready is set only after the word list is read, so a failure here skips the walk
                // but still finalizes the worker below.
                words = worker->GetMostPopularWords();
                ready = true;
            }
        }
    } catch (...) {
        // A pass that cannot be set up is tried again at the next tick.
    }
    if (ready) {
        handlerGuard(kLeadWordsSource).run([&] {
            walkLeadWords(words, *worker);
            m_leadWordsTicks = 0;
        });
    }
    // The worker is finalized whether or not the walk ran; object then destroys it at scope end.
    if (worker) {
        try {
            worker->Finalize();
        } catch (...) {
            // The pass is done; the worker's object goes all the same.
        }
    }
}

void Scripting::walkLeadWords(const QStringList& words, zentrel::DBaser& worker)
{
    int imported = 0;
    for (const QString& word : words) {
        const QString key = wordKey(word);
        // A word without a count gets a count job and stays out of m_countedWords, so a later pass
        // checks it again.
        if (!m_countedWords->Exists(key)) {
            if (neverCounted(worker.OverDate(word)))
                m_contacter->RunOverture(word, std::make_shared<CKeyedCollection>());
            else
                m_countedWords->Add(word, key);
        }
        // Only counted words are imported, each once; imported sums the returned numbers, so 150
        // then 60 reach 210, pass 200 and stop the walk after that word.
        if (m_countedWords->Exists(key) && !m_importedWords->Exists(key)) {
            imported += worker.ImportFromCacheForWord(word);
            m_importedWords->Add(word, key);
            if (imported > kMaxImportedPerPass)
                break;
        }
    }
}

LoggingGuard Scripting::handlerGuard(const QString& source) const
{
    return LoggingGuard(LoggingGuard::writerOf(m_log), 4, source, LoggingGuard::kUnexpected);
}

} // namespace zentrel
