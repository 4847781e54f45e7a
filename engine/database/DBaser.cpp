/*
 * Implements the database layer by delegating to three parts built in the constructor: an opener
 * that owns the project and cache connections, a change hub that polls and raises the change
 * events, and the due-reads helper that the research timers read through. Most public calls run
 * inside a logging guard named for the call, which logs a failure and passes it on. Writes of
 * several rows run in a transaction on the project's connection, and some take the database lock
 * first. A Busy mark counts long work so that the change poll and the count copy stand aside, and
 * after keywords or search counts are stored, the counts are refreshed and the matching event is
 * signalled through the hub.
 */
#include "engine/database/DBaser.h"

#include <QThread>

#include "engine/ComponentRegistration.h"
#include "engine/database/CacheIndex.h"
#include "engine/database/ConnectionHold.h"
#include "engine/database/CountStore.h"
#include "engine/database/CountsRefresh.h"
#include "engine/database/GroupStore.h"
#include "engine/database/IDBaserOwner.h"
#include "engine/database/KeywordParams.h"
#include "engine/database/KeywordStore.h"
#include "engine/database/LargeWriteCache.h"
#include "engine/database/LeadWords.h"
#include "engine/database/StoredKeys.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/Folders.h"
#include "engine/platform/LockWait.h"
#include "engine/platform/SqlDate.h"
#include "engine/platform/SqlError.h"
#include "engine/platform/SqlTransaction.h"

namespace zentrel {

namespace {

// Registers a factory under this name that makes a DBaser with no parent.
const ComponentRegistration registration{"Zentrel.DBaser",
                                         [] { return std::make_unique<DBaser>(); }};

// The code of the ZError raised when the progress callback of StoreKWs stops a store.
constexpr std::uint32_t kAborted = 0x80004004u; // E_ABORT

} // namespace

// The mark holds a reference to the counter, so the DBaser must outlive every Busy; the counter is
// atomic, so a mark taken on one thread is seen by ProjectDBOpened on another.
DBaser::Busy::Busy(DBaser& db)
    : m_count(db.m_busy)
{
    ++m_count;
}

DBaser::Busy::~Busy()
{
    --m_count;
}

// The opener's callbacks forward its steps as WorkStep, give it refreshCounts, start or stop the
// due reads as the project opens or closes, and log through m_log; these lambdas refer to members
// built after the opener, which is harmless only because they run after construction.
DBaser::DBaser(QObject* parent)
    : QObject(parent)
    , m_opener(Folders::binaryFolder(),
               {[this](const QString& step) { emit WorkStep(step); }, [this] { refreshCounts(); },
                [this](bool open) { m_dueReads.watch(open); },
                [this](const ZError& error, int level, const QString& source) {
                    logError(error, level, source);
                },
                [this](const QString& text, const QString& source) {
                    // m_log may still be empty here, since only Init, SetOwner and the Attach
                    // calls set it.
                    if (m_log)
                        m_log->Write(0, text, 5, source);
                }})
    , m_changes({this, [this] { return m_busy != 0; },
                 [this] {
                     // When the hub sees a change, a full copy that is due goes to the work runner
                     // first, then the ordinary refresh runs; the busy test given to the hub lets
                     // it skip while m_busy is non-zero.
                     copyEverythingAside();
                     refreshCounts();
                 },
                 [this] { emit NewKws(nullptr, nullptr); },
                 [this] { emit NewOvertureCounts(nullptr, nullptr); }, logWriter()})
    , m_dueReads({[this]() -> const SqlDatabase& { return project(); },
                  [this](const char* name) { return guard(name); },
                  [this](const std::optional<DueKey>& from, int count) {
                      // A page of keywords without a count, starting from a key; uncountedOrMended
                      // repeats the read with truly set when the first page reports that the
                      // copies were behind, and only the page is handed back.
                      return uncountedOrMended([&](bool truly) {
                                 return CountStore::withoutCountFrom(project(), from, count, truly);
                             })
                          .page;
                  }})
{
}

DBaser::~DBaser()
{
    // Finalize runs here as well, so a DBaser destroyed without an explicit call still closes its
    // hub and releases the project.
    Finalize();
}

LoggingGuard DBaser::guard(const char* name) const
{
    // Every guarded call logs at level 4 under a source such as "DBaser.AddKWsEx".
    return LoggingGuard(logWriter(), 4, QStringLiteral("DBaser.") + QLatin1String(name),
                        LoggingGuard::kUnexpected);
}

LoggingGuard::Writer DBaser::logWriter() const
{
    // The log is read when the error comes: it is set after the object is made.
    return [this](std::int32_t number, const QString& text, int level, const QString& source) {
        if (m_log)
            m_log->Write(number, text, level, source);
    };
}

void DBaser::logError(const ZError& error, int level, const QString& source) const
{
    // A guard built only to write one error, for failures that are caught here and not passed on.
    LoggingGuard(logWriter(), level, source).write(error);
}

// ---- Events ----------------------------------------------------------------------------------

void DBaser::refreshCounts()
{
    // The single path by which the opener, the hub, additions and recounts bring the project's
    // copies of the search counts up to date.
    CountsRefresh::refresh(project());
}

// The copy of every count, when the next refresh would make one, handed to the runner so that
// the user-interface thread does not do it. Only on the master's own thread, outside other long
// work (an open or a recount, which run on a thread of their own already), and not while this
// thread holds the connection, which the runner's thread needs.
void DBaser::copyEverythingAside()
{
    // The checks in turn: without a runner the copy is left to the caller's own refresh; a worker
    // does not copy; m_busy and m_connectionHeld mark long work or a held connection; and a call
    // from another thread returns as well.
    if (!m_workRunner || !m_changes.master() || m_busy || m_connectionHeld ||
        QThread::currentThread() != thread())
        return;
    // The runner is used only when the next refresh would copy every count; a partial refresh
    // stays with the caller's refreshCounts.
    if (!CountsRefresh::copiesEverything(project()))
        return;
    // The mark spans the runner call, so ProjectDBOpened stays false and the poll stands aside
    // until m_workRunner returns with the work done.
    const Busy busy(*this);
    m_workRunner([this] {
        // Nobody asked for it: while another program holds a file it is tried again later.
        const LockWait wait(LockWait::Never);
        emit WorkStep(QStringLiteral("Copying the search counts into the project..."));
        refreshCounts();
    });
}

// After an addition, whose keywords are stored: a copy that did not end (the user abandoned it,
// another program holds a file) is logged, and the next refresh copies everything.
bool DBaser::copiedAside()
{
    // A ZError from the copy is logged and turned into false, so a store already committed is not
    // reported as failed; the caller then skips its own refresh.
    try {
        copyEverythingAside();
        return true;
    } catch (const ZError& error) {
        logError(error, 4, QStringLiteral("DBaser.RefreshCounts"));
        return false;
    }
}

void DBaser::InitMaster()
{
    m_changes.initMaster();
}

void DBaser::moEventTimer_Timer()
{
    // The hub reads m_busy through the callback given in the constructor and leaves the databases
    // alone while it is non-zero.
    m_changes.poll();
}

void DBaser::AttachByObjects(CLogPtr Log, SqlDatabasePtr ProjectDB, SqlDatabasePtr CacheDB,
                             const QString& NewKWsEventName,
                             const QString& NewOvertureCountsEventName)
{
    // The log is set before the opener attaches, so errors the opener reports while attaching are
    // already written.
    m_log = std::move(Log);
    m_opener.attachByObjects(std::move(ProjectDB), std::move(CacheDB));
    m_changes.attach(NewKWsEventName, NewOvertureCountsEventName);
}

void DBaser::AttachByFileNames(CLogPtr Log, const QString& ProjectDBFilename,
                               const QString& CacheDBFilename, const QString& NewKWsEventName,
                               const QString& NewOvertureCountsEventName)
{
    m_log = std::move(Log);
    m_opener.attachByFileNames(ProjectDBFilename, CacheDBFilename);
    m_changes.attach(NewKWsEventName, NewOvertureCountsEventName);
}

// ---- Files -----------------------------------------------------------------------------------

void DBaser::Init(CLogPtr Log)
{
    // Replaces only the log; the databases are left to OpenCacheDB and OpenProjectDB.
    m_log = std::move(Log);
}

void DBaser::SetOwner(CLogPtr Log, IDBaserOwner* Scripting)
{
    m_log = std::move(Log);
    // The owner is borrowed, not owned: Finalize clears it, and each call of its lookup timer
    // first checks it for null.
    m_owner = Scripting;
}

void DBaser::OpenCacheDB(const QString& CacheDBFilename)
{
    // The mark keeps ProjectDBOpened false for the whole open, even when the open runs off the
    // user-interface thread.
    const Busy busy(*this);
    m_opener.openCache(CacheDBFilename);
}

void DBaser::OpenProjectDB(const QString& ProjectDBFilename)
{
    const Busy busy(*this);
    m_opener.openProject(ProjectDBFilename);
}

void DBaser::CloseDBs()
{
    guard("CloseDBs").runPassingOn([&] { m_opener.close(); });
}

void DBaser::Finalize()
{
    // The hub is closed first, so no poll or event runs while the opener forgets the databases;
    // the due reads stop before the project file is released.
    m_changes.close();
    m_opener.forget();
    m_dueReads.close();
    m_opener.files().releaseProject();
    m_owner = nullptr;
}

// ---- Keyword store ---------------------------------------------------------------------------

CKeyedCollection DBaser::AddKWsEx(const CKeyedCollection& KWs, CDataNode& Operation,
                                  const CAttributes* Params)
{
    // Example: with CS_SET_RANK but no CS_SET_RANK_TO and every keyword rejected by the filter,
    // default options are used and the store writes nothing; with one keyword accepted,
    // additionOptionsOf reads the params as given.
    const KeywordOptions options = guard("AddKWsEx").runPassingOn([&] {
        // A rank without its value is an error only when some keyword passes the rules.
        const bool rankWithoutValue = Params && Params->Exists(QStringLiteral("CS_SET_RANK")) &&
                                      !Params->Exists(QStringLiteral("CS_SET_RANK_TO"));
        if (rankWithoutValue && KeywordStore::filter(KeywordParams::texts(KWs)).accepted.isEmpty())
            return KeywordOptions();
        return KeywordParams::additionOptionsOf(Params);
    });
    return AddKWsEx(KWs, Operation, options);
}

CKeyedCollection DBaser::AddKWsEx(const CKeyedCollection& KWs, CDataNode& Operation,
                                  const KeywordOptions& Options)
{
    bool stored = false;
    // With an empty goOn the store runs on the caller's thread with no Busy mark, no progress and
    // no interactive lock wait.
    const CKeyedCollection rejected = StoreKWs(KWs, Operation, Options, {}, stored);
    // KWsStored runs only when some keyword passed the filter, so an all-rejected list raises no
    // event.
    if (stored)
        KWsStored(Options);
    return rejected;
}

CKeyedCollection DBaser::StoreKWs(const CKeyedCollection& KWs, CDataNode& Operation,
                                  const KeywordOptions& Options,
                                  const std::function<bool(qsizetype, qsizetype)>& goOn,
                                  bool& Stored)
{
    // Not a ZError, so that the guard does not log a store the user stopped.
    struct Cancelled {};
    // Cleared first, so a throw before the commit leaves it false.
    Stored = false;
    // A store that reports its progress runs off the owner's thread: meanwhile the research
    // timers pass their turns (ProjectDBOpened) instead of waiting there for the connection.
    // The user waits for it behind a dialog: a file another program holds is waited for as
    // briefly as on that thread.
    std::optional<Busy> busy;
    std::optional<LockWait> interactive;
    // Both the mark and the lock wait last until StoreKWs returns or throws.
    if (goOn) {
        busy.emplace(*this);
        interactive.emplace(LockWait::ForUser);
    }
    try {
        return guard("AddKWsEx").runPassingOn([&] {
            const auto filtered = KeywordStore::filter(KeywordParams::texts(KWs));
            const CKeyedCollection rejected = KeywordParams::collectionOf(filtered.rejected);
            // When nothing passes, nothing is written: no operation row, and Operation keeps an
            // empty Value.
            if (filtered.accepted.isEmpty())
                return rejected;
            const qsizetype total = filtered.accepted.size();
            // progress throws Cancelled from inside storeKeywords, leaving the transaction
            // uncommitted, so the whole store is taken back.
            const auto progress = [&](qsizetype done) {
                if (!goOn(done, total))
                    throw Cancelled();
            };
            // A new operation gets a fresh name as its id; a caller that reuses the same Operation
            // keeps adding under that id.
            if (Operation.Value().isEmpty())
                Operation.setValue(CUtilities::NewName());
            const QString description =
                Operation.Attributes().Exists(QStringLiteral("Description"))
                    ? KeywordParams::firstValue(Operation.Attributes(),
                                                QStringLiteral("Description"))
                          .toString()
                    : QString();
            {
                const SqlDatabase& db = project();
                // Lives for the whole transaction, sized by the number of keywords to store.
                const LargeWriteCache largeWrite(db, total);
                SqlTransaction transaction(db.connection());
                KeywordStore::storeOperation(db, Operation.Value(), description,
                                             Operation.SaveToText());
                KeywordStore::storeKeywords(db, filtered.accepted, Options.rank, Operation.Value(),
                                            goOn ? std::function<void(qsizetype)>(progress)
                                                 : std::function<void(qsizetype)>());
                // A last report of total out of total lets the caller cancel even after every
                // keyword is in, before the commit.
                if (goOn)
                    progress(total);
                transaction.commit();
            }
            Stored = true;
            // Only the master refreshes here; copiedAside runs first so a due full copy goes to
            // the runner, and a failed copy skips the refresh.
            if (m_changes.master() && copiedAside())
                refreshCounts();
            return rejected;
        });
    } catch (const Cancelled&) {
        // Turned into a ZError outside the guard, so a stopped store is raised with E_ABORT but
        // not logged.
        throw ZError(kAborted, QStringLiteral("The addition was cancelled."),
                     QStringLiteral("DBaser.AddKWsEx"));
    }
}

void DBaser::KWsStored(const KeywordOptions& Options)
{
    guard("AddKWsEx").runPassingOn([&] {
        // Unranked additions raise NewKws through the hub; ranked ones instead give the owner's
        // lookup timer a turn, when an owner is set.
        if (!Options.rank)
            m_changes.signalNewKws();
        else if (m_owner)
            m_owner->moLookupTimer_Timer();
    });
}

CKeyedCollection DBaser::AddKWs(const CKeyedCollection& KWs, CDataNode& Operation)
{
    // With null params the default addition options apply.
    return AddKWsEx(KWs, Operation);
}

bool DBaser::UpdateKW(const QString& KW)
{
    try {
        return guard("UpdateKW").runPassingOn([&] {
            return KeywordStore::updateKW(project(), KW);
        });
    } catch (const ZError&) {
        // Logged above; the caller takes false for a keyword left as it was.
        return false;
    }
}

void DBaser::SetRelevancy(const CKeyedCollection& KWs, int Relevancy)
{
    guard("SetRelevancy").runPassingOn([&] {
        if (KWs.Count() == 0)
            return;
        KeywordStore::setRelevancy(project(), KeywordParams::ids(KWs), Relevancy);
        // Only a relevancy above 2 gives the lookup timer a turn.
        if (Relevancy > 2 && m_owner)
            m_owner->moLookupTimer_Timer();
    });
}

void DBaser::DeleteKWs(const CKeyedCollection& KWs)
{
    guard("DeleteKWs").runPassingOn([&] {
        if (KWs.Count() > 0)
            KeywordStore::deleteKWs(project(), KeywordParams::ids(KWs));
    });
}

KeywordTable DBaser::getKWs(enKWKind Kind)
{
    return getKWsEx(Kind);
}

KeywordTable DBaser::getKWsForGroup(int GroupId, const CAttributes* Params)
{
    // The caller's params are copied, so the two group keys are added without changing them;
    // listingOptionsOf reads them back in getKWsEx.
    CAttributes params = Params ? *Params : CAttributes();
    params.Add(QStringLiteral("CS_GET_KEYWORDS_FOR_GROUP"), true);
    params.Add(QStringLiteral("CS_GROUP_ID"), GroupId);
    return getKWsEx(kwk_raw, &params);
}

KeywordTable DBaser::getKWsForGroup(int GroupId, KeywordOptions Options)
{
    Options.groupId = GroupId;
    return getKWsEx(kwk_raw, Options);
}

KeywordTable DBaser::getKWsEx(enKWKind Kind, const CAttributes* Params)
{
    const KeywordOptions options =
        guard("getKWsEx").runPassingOn([&] { return KeywordParams::listingOptionsOf(Params); });
    return getKWsEx(Kind, options);
}

KeywordTable DBaser::getKWsEx(enKWKind Kind, const KeywordOptions& Options)
{
    return guard("getKWsEx").runPassingOn([&] {
        KeywordStore::Listing listing;
        listing.kind = Kind;
        // -1 asks for every keyword; otherwise Options.maxCount caps the listing.
        listing.limit = Options.all ? -1 : Options.maxCount;
        // Excluding grouped keywords applies only to the kwk_kws listing; other kinds ignore the
        // option.
        listing.excludeGrouped = Kind == kwk_kws && Options.excludeGrouped;
        listing.groupId = Options.groupId;
        return KeywordStore::list(project(), listing);
    });
}

int DBaser::GetCount(int i)
{
    return guard("GetCount").runPassingOn([&] { return KeywordStore::count(project(), i); });
}

int DBaser::CacheSize()
{
    return guard("CacheSize").runPassingOn([&] {
        // The table name is qualified through the cache, as both databases are reached through the
        // same connection.
        return cache()
            .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(cache().qualified("Cache")))
            .toInt();
    });
}

QVariant DBaser::NormalizeAllDBkws()
{
    try {
        // Not guarded: the lock and transaction cover normalising and marking every count for a
        // new copy, and any std::exception is swallowed, so the result is an empty QVariant
        // whether the work was committed or rolled back.
        auto guard = project().lock();
        SqlTransaction transaction(project().connection());
        KeywordStore::normalizeAll(project(), cache());
        CountsRefresh::markAll(project());
        transaction.commit();
    } catch (const std::exception&) {
        // Rolled back: the keywords keep the keys they had and the program goes on with them.
    }
    return {};
}

// ---- Groups ----------------------------------------------------------------------------------

int DBaser::AddGroup(const QString& Name, int ParentId)
{
    bool first = false;
    const int id = guard("AddGroup").runPassingOn([&] {
        auto guard = project().lock();
        return GroupStore::addGroup(project(), Name, ParentId, first);
    });
    // Emitted only when addGroup reports the first group, and only after the lock has been
    // released at the end of the guarded call.
    if (first)
        emit GroupInfoChanged();
    return id;
}

void DBaser::RemoveGroup(int Id)
{
    guard("RemoveGroup").runPassingOn([&] { GroupStore::removeGroup(project(), Id); });
}

int DBaser::UpdateGroup(int Id, const QString& NewName, std::optional<int> NewParent)
{
    guard("UpdateGroup").runPassingOn([&] {
        GroupStore::updateGroup(project(), Id, NewName, NewParent);
    });
    // Always 0; failures arrive as a thrown ZError instead.
    return 0;
}

void DBaser::MoveGroup(int GroupId, int NewParentId)
{
    guard("MoveGroup").runPassingOn([&] {
        GroupStore::moveGroup(project(), GroupId, NewParentId);
    });
}

void DBaser::AddToGroup(const CKeyedCollection& KWs, int GroupId)
{
    guard("AddToGroup").runPassingOn([&] {
        if (KWs.Count() == 0)
            return;
        SqlTransaction transaction(project().connection());
        GroupStore::addToGroup(project(), KeywordParams::ids(KWs), GroupId);
        transaction.commit();
    });
}

void DBaser::RemoveFromGroup(const CKeyedCollection& KWs, int GroupId)
{
    guard("RemoveFromGroup").runPassingOn([&] {
        if (KWs.Count() == 0)
            return;
        SqlTransaction transaction(project().connection());
        GroupStore::removeFromGroup(project(), KeywordParams::ids(KWs), GroupId);
        transaction.commit();
    });
}

void DBaser::MoveToGroup(const CKeyedCollection& KWs, int FromGroup, int GroupId)
{
    guard("MoveToGroup").runPassingOn([&] {
        if (KWs.Count() == 0)
            return;
        SqlTransaction transaction(project().connection());
        // Each nested call opens its own guard and SqlTransaction inside this outer one, removing
        // from the old group before adding to the new one.
        RemoveFromGroup(KWs, FromGroup);
        AddToGroup(KWs, GroupId);
        transaction.commit();
    });
}

CDataNodes DBaser::GetGroups(const CAttributes* Params)
{
    return guard("GetGroups").runPassingOn([&] {
        // Counts are included whenever the key is present, whatever its value.
        const bool withCounts = Params && Params->Exists(QStringLiteral("CS_INCLUDE_KWS_COUNT"));
        return GroupStore::groups(project(), withCounts);
    });
}

// ---- Search counts ---------------------------------------------------------------------------

void DBaser::AddOvertured(CDataNode& KWs, const QString& OriginatingKW)
{
    Q_UNUSED(OriginatingKW)
    guard("AddOvertured").runPassingOn([&] {
        if (KWs.Attributes().Count() == 0)
            return;
        std::vector<std::pair<QString, QVariant>> counts;
        // Each attribute's name is turned into its stored identity and paired with the value at
        // Item(1).
        for (const CAttribute& attribute : KWs.Attributes())
            counts.emplace_back(StoredKeys::identity(attribute.Name()), attribute.Values().Item(1));
        {
            // The cache lock and transaction cover only the write; the refresh and the signal
            // follow after both are released.
            auto guard = cache().lock();
            SqlTransaction transaction(cache().connection());
            CountStore::storeCounts(cache(), counts);
            transaction.commit();
        }
        refreshCounts();
        m_changes.signalNewOvertureCounts();
    });
}

QDateTime DBaser::OverDate(const QString& KW)
{
    return CountStore::overDate(project(), KW);
}

void DBaser::RecalcOverTimes()
{
    // The mark lasts the whole recount, so the research waits through every step below.
    const Busy busy(*this);
    guard("RecalcOverTimes").runPassingOn([&] {
        auto guard = project().lock();
        // No record of the copies survives an end half-way through.
        CountsRefresh::markAll(project());
        emit WorkStep(QStringLiteral("Deleting the search counts older than 60 days..."));
        CountStore::deleteStaleCounts(project(), cache());
        emit WorkStep(QStringLiteral("Clearing the search counts of the project..."));
        CountStore::clearCopiesWithoutCount(project());
        emit WorkStep(QStringLiteral("Copying the search counts into the project..."));
        refreshCounts();
    });
}

QString DBaser::get1stNotOvertured()
{
    // value(0) gives an empty string when no keyword is found.
    return NotOverturedFirst(1).value(0);
}

// The page that page(truly) reads after the refresh. When the cache holds a count that the
// copies missed (a write nothing told of), every count is copied once, and only keywords that
// truly lack one are handed out, whether the copy mended the others or not.
template <class Page> auto DBaser::uncountedOrMended(Page&& page) -> decltype(page(false))
{
    // The runner copy first, then the lock, then a refresh, so page(false) reads copies that are
    // up to date; its behind flag tells that the cache holds counts the copies missed.
    copyEverythingAside();
    auto guard = project().lock();
    refreshCounts();
    auto first = page(false);
    if (!first.behind)
        return first;
    if (m_log)
        m_log->Write(0,
                     QStringLiteral("The search counts of the project were behind the "
                                    "cache; copying every count."),
                     5, QStringLiteral("DBaser.get1stNotOvertured"));
    // A failing full copy is logged, not thrown, so page(true) still runs and hands out only
    // keywords that truly lack a count.
    try {
        CountsRefresh::markAll(project());
        refreshCounts();
    } catch (const ZError& error) {
        logError(error, 4, QStringLiteral("DBaser.RefreshCounts"));
    }
    return page(true);
}

QStringList DBaser::NotOverturedFirst(int Count)
{
    return guard("get1stNotOvertured").runPassingOn([&] {
        return uncountedOrMended([&](bool truly) {
                   // Count caps the list, so get1stNotOvertured asks for 1.
                   return CountStore::firstWithoutCount(project(), Count, truly);
               })
            .keywords;
    });
}

QString DBaser::get1stForLookup()
{
    return ForLookupFirst(1).value(0);
}

QStringList DBaser::ForLookupFirst(int Count)
{
    return guard("get1stForLookup").runPassingOn([&] {
        return CountStore::firstForLookup(project(), Count);
    });
}

void DBaser::UpdateLookupDate(const QString& KW)
{
    guard("UpdateLookupDate").runPassingOn([&] { CountStore::updateLookupDate(project(), KW); });
}

// ---- Lead words ------------------------------------------------------------------------------

QStringList DBaser::GetMostPopularWords()
{
    return guard("GetMostPopularWords").runPassingOn([&] {
        // Reads the kwk_kws listing through getKWs, so the default listing options apply.
        return LeadWords::mostPopular(getKWs(kwk_kws));
    });
}

int DBaser::ImportFromCacheForWord(const QString& Word)
{
    return guard("ImportFromCacheForWord").runPassingOn([&] {
        auto guard = project().lock();
        // The hold marks m_connectionHeld while this thread keeps the connection, so
        // copyEverythingAside, reached through the nested AddKWs, does not hand the copy to a
        // runner thread that would need it.
        const ConnectionHold held(m_connectionHeld);
        const QStringList found = CacheIndex::keywordsWithWord(project(), Word);
        if (found.isEmpty())
            return 0;
        CDataNode operation;
        // A fresh operation each time, so every import gets a new id and raises NewKws like any
        // addition.
        AddKWs(KeywordParams::collectionOf(found), operation);
        // The number found, not the number stored: keywords the filter rejects still count.
        return static_cast<int>(found.size());
    });
}

} // namespace zentrel
