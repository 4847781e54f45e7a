#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "engine/database/ChangeHub.h"
#include "engine/database/DatabaseOpener.h"
#include "engine/database/DueKeys.h"
#include "engine/database/DueReads.h"
#include "engine/database/KeywordOptions.h"
#include "engine/database/KeywordTable.h"
#include "engine/database/enKWKind.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CDataNodes.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/CLog.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/ZError.h"

namespace zentrel {

class IDBaserOwner;

// The engine's database layer: the cache database (search counts shared by every project) and
// the project database (keywords, operations, groups), both seen through one connection so
// that one statement can join them. Three kinds of instance: the master (InitMaster), which
// owns the change events and their 10 s poll and raises the events on its own thread; workers
// (AttachByObjects, AttachByFileNames), which set the change events instead; and stand-alone
// instances, which open the databases themselves. Every operation holds the databases' lock
// for its whole run, so workers may call from their own threads.
class DBaser final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBaser)

public:
    explicit DBaser(QObject* parent = nullptr);
    ~DBaser() override;

    // Keyword store.
    bool UpdateKW(const QString& KW);
    int GetCount(int i);
    int CacheSize();
    void SetRelevancy(const CKeyedCollection& KWs, int Relevancy);
    void DeleteKWs(const CKeyedCollection& KWs);
    // Stores the keywords with their operation (whose Value, the operation's id, is filled by
    // the first store); returns the rejected keywords.
    CKeyedCollection AddKWsEx(const CKeyedCollection& KWs, CDataNode& Operation,
                              const CAttributes* Params = nullptr);
    CKeyedCollection AddKWsEx(const CKeyedCollection& KWs, CDataNode& Operation,
                              const KeywordOptions& Options);
    CKeyedCollection AddKWs(const CKeyedCollection& KWs, CDataNode& Operation);
    // AddKWsEx in two steps, for a caller that stores off the owner's thread. StoreKWs stores
    // the keywords in one transaction and brings the counts up to date; goOn runs as they go in
    // with the number done and the number to store, and when it gives false the whole store is
    // taken back and the error E_ABORT raised (not logged); while it runs, ProjectDBOpened is
    // false, as during an open. Stored tells whether any keyword passed the rules. KWsStored,
    // on the owner's thread after a store, raises what AddKWsEx raises after it: NewKws, or the
    // lookup timer's turn for ranked keywords.
    CKeyedCollection StoreKWs(const CKeyedCollection& KWs, CDataNode& Operation,
                              const KeywordOptions& Options,
                              const std::function<bool(qsizetype, qsizetype)>& goOn, bool& Stored);
    void KWsStored(const KeywordOptions& Options);
    KeywordTable getKWs(enKWKind Kind);
    KeywordTable getKWsForGroup(int GroupId, const CAttributes* Params);
    KeywordTable getKWsForGroup(int GroupId, KeywordOptions Options);
    KeywordTable getKWsEx(enKWKind Kind, const CAttributes* Params = nullptr);
    KeywordTable getKWsEx(enKWKind Kind, const KeywordOptions& Options);
    QVariant NormalizeAllDBkws();

    // Files.
    SqlDatabasePtr CacheDB() const { return m_opener.files().cache(); }
    SqlDatabasePtr ProjectDB() const { return m_opener.files().project(); }
    QString CacheDBFilename() const { return m_opener.cacheFileName(); }
    QString ProjectDBFilename() const { return m_opener.projectFileName(); }
    // Whether the path names the open project's or cache's file (by device and inode): only the
    // database connections may open those, as closing any other descriptor of a file drops the
    // connections' locks on it.
    bool HoldsFile(const QString& path) const { return m_opener.holdsFile(path); }
    void Init(CLogPtr Log);
    void OpenCacheDB(const QString& CacheDBFilename);
    void OpenProjectDB(const QString& ProjectDBFilename);
    void CloseDBs();
    void Finalize();

    // Groups.
    void RemoveFromGroup(const CKeyedCollection& KWs, int GroupId);
    void MoveGroup(int GroupId, int NewParentId);
    void MoveToGroup(const CKeyedCollection& KWs, int FromGroup, int GroupId);
    void AddToGroup(const CKeyedCollection& KWs, int GroupId);
    int AddGroup(const QString& Name, int ParentId = 0);
    void RemoveGroup(int Id);
    int UpdateGroup(int Id, const QString& NewName = {}, std::optional<int> NewParent = {});
    CDataNodes GetGroups(const CAttributes* Params);

    // Search counts.
    void AddOvertured(CDataNode& KWs, const QString& OriginatingKW);
    QDateTime OverDate(const QString& KW);
    void RecalcOverTimes();
    QString get1stNotOvertured();

    // For the research, its workers and the program's long work.
    // False during an open or a recount (on another thread, perhaps): the research waits.
    bool ProjectDBOpened() const { return m_opener.projectOpened() && m_busy == 0; }
    // Marks long work on the databases for its life (marks nest): the research and the change
    // poll leave the databases alone meanwhile. Taken on the user-interface thread before such
    // work starts on a thread of its own, so that no tick comes in between.
    class Busy {
    public:
        explicit Busy(DBaser& db);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        std::atomic<int>& m_count;
    };
    void SetOwner(CLogPtr Log, IDBaserOwner* Scripting);
    QStringList GetMostPopularWords();
    int ImportFromCacheForWord(const QString& Word);
    QString get1stForLookup();
    // The first Count keywords get1stNotOvertured and get1stForLookup would pick, in that order.
    QStringList NotOverturedFirst(int Count);
    QStringList ForLookupFirst(int Count);
    // What the research timers' picks read beside the keywords.
    DueReads& dueReads() { return m_dueReads; }
    void UpdateLookupDate(const QString& KW);
    void InitMaster();
    void AttachByFileNames(CLogPtr Log, const QString& ProjectDBFilename,
                           const QString& CacheDBFilename, const QString& NewKWsEventName,
                           const QString& NewOvertureCountsEventName);
    void AttachByObjects(CLogPtr Log, SqlDatabasePtr ProjectDB, SqlDatabasePtr CacheDB,
                         const QString& NewKWsEventName, const QString& NewOvertureCountsEventName);
    QString NewKWsEventName() const { return m_changes.newKWsEventName(); }
    QString NewOvertureCountsEventName() const { return m_changes.newOvertureCountsEventName(); }
    // The change poll (every 10 s on the master).
    void moEventTimer_Timer();
    // Runs long work of the master's refresh (the copy of every count) on a thread of its own
    // while the user-interface thread waits for it; set by the program. Without one, the work
    // runs on the caller's thread.
    using WorkRunner = std::function<void(const std::function<void()>& work)>;
    void setWorkRunner(WorkRunner runner) { m_workRunner = std::move(runner); }
    // Where the template databases are taken from (the engine's folder unless set).
    void setTemplateFolder(const QString& folder) { m_opener.files().setTemplateFolder(folder); }

signals:
    void NewKws(zentrel::CKeyedCollectionPtr KWs, zentrel::CDataNodePtr Operation);
    void NewOvertureCounts(zentrel::CDataNodePtr newKws, zentrel::CDataNodePtr updatedKWs);
    void GroupInfoChanged();
    // The step an open or a recount has come to, named for the user (from the thread that
    // does the work).
    void WorkStep(const QString& step);

private:
    // Logs what a call raises under "DBaser." and its name, and passes it on as a ZError.
    LoggingGuard guard(const char* name) const;
    LoggingGuard::Writer logWriter() const;
    void logError(const ZError& error, int level, const QString& source) const;

    const SqlDatabase& project() const { return m_opener.project(); }
    const SqlDatabase& cache() const { return m_opener.cache(); }
    void refreshCounts();
    void copyEverythingAside();
    bool copiedAside();
    template <class Page> auto uncountedOrMended(Page&& page) -> decltype(page(false));

    CLogPtr m_log;
    IDBaserOwner* m_owner = nullptr;
    DatabaseOpener m_opener;
    std::atomic<int> m_busy = 0;
    std::atomic<bool> m_connectionHeld = false; // by this thread, around a nested addition
    WorkRunner m_workRunner;
    ChangeHub m_changes;
    DueReads m_dueReads;
};

} // namespace zentrel
