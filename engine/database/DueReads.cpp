/*
 * Serves the reads of the two research timers, the search-count one (the NotOvertured calls) and
 * the lookup one (the ForLookup calls), each run through the owner's guard under one fixed name
 * per timer. Stamps and since-reads are taken under the project's lock. A stamp holds the open
 * count, the change counter of the matching watch, and the project's data_version, plus the
 * cache's data_version for counts or the clock for lookups. dueSince answers only while the
 * stamp's open count still matches: any watch or close between the two calls makes it return an
 * empty result.
 */
#include "engine/database/DueReads.h"

#include "engine/database/CountStore.h"
#include "engine/platform/SqlDate.h"

namespace zentrel {

DueReads::DueReads(Owner owner)
    : m_owner(std::move(owner))
{
}

DueReads::~DueReads() = default;

void DueReads::watch(bool open)
{
    // The open count is raised before the old watch is dropped, so no stamp taken before this call
    // can match again.
    ++m_opens;
    m_dueChanges.reset();
    // A watch exists only while open is true; it reads the project's shared connection.
    if (open)
        m_dueChanges = std::make_unique<DueChanges>(m_owner.project().sharedConnection());
}

void DueReads::close()
{
    m_dueChanges.reset();
    // Raising the count after the watch is gone makes every earlier stamp stale, as in watch.
    ++m_opens;
}

// The search-count timer's keywords hang on the cache too (a count the copies missed); the
// lookup timer's on the project alone, and on the clock.
DueStamp DueReads::dueStamp(bool counts)
{
    DueStamp stamp;
    auto guard = m_owner.project().lock();
    if (!m_dueChanges) {
        // Without a watch, files is left at the stamp's default, and only this counter tells two
        // stamps apart.
        stamp.changes = ++m_unwatchedStamps; // never the same twice
        return stamp;
    }
    stamp.files = m_opens;
    stamp.changes = counts ? m_dueChanges->counts().count() : m_dueChanges->lookups().count();
    stamp.projectWrites =
        m_owner.project().scalar(QStringLiteral("PRAGMA project.data_version")).toLongLong();
    // A count's due set also moves with the cache's writes. A lookup's moves with time instead, so
    // the clock is kept in its place.
    if (counts)
        stamp.cacheWrites =
            m_owner.project().scalar(QStringLiteral("PRAGMA cache.data_version")).toLongLong();
    else
        stamp.clock = SqlDate::now();
    return stamp;
}

DueSince DueReads::dueSince(bool counts, const DueStamp& then)
{
    auto guard = m_owner.project().lock();
    // For example, a stamp taken with m_opens at 3, followed by a watch(true) that raises it to 4,
    // gets {} here.
    if (!m_dueChanges || then.files != m_opens)
        return {};
    return counts ? m_dueChanges->counts().since(then.changes)
                  : m_dueChanges->lookups().since(then.changes);
}

DueStamp DueReads::NotOverturedStamp()
{
    // Each NotOvertured call logs under the same guard name, so a failure in any of them is
    // reported as the same read.
    return m_owner.guard("get1stNotOvertured").runPassingOn([&] { return dueStamp(true); });
}

DueSince DueReads::NotOverturedSince(const DueStamp& Then)
{
    return m_owner.guard("get1stNotOvertured").runPassingOn([&] { return dueSince(true, Then); });
}

DuePage DueReads::NotOverturedFrom(const std::optional<DueKey>& From, int Count)
{
    return m_owner.guard("get1stNotOvertured").runPassingOn([&] {
        // The owner's uncountedFrom is expected to bring the counts up to date before it reads the
        // page.
        return m_owner.uncountedFrom(From, Count);
    });
}

DueCheck DueReads::NotOverturedDue(const QString& KW)
{
    return m_owner.guard("get1stNotOvertured").runPassingOn([&] {
        return CountStore::withoutCount(m_owner.project(), KW);
    });
}

DueStamp DueReads::ForLookupStamp()
{
    // The lookup calls share their own guard name in the same way.
    return m_owner.guard("get1stForLookup").runPassingOn([&] { return dueStamp(false); });
}

DueSince DueReads::ForLookupSince(const DueStamp& Then)
{
    return m_owner.guard("get1stForLookup").runPassingOn([&] { return dueSince(false, Then); });
}

DuePage DueReads::ForLookupFrom(const std::optional<DueKey>& From, int Count, double Now)
{
    return m_owner.guard("get1stForLookup").runPassingOn([&] {
        return CountStore::forLookupFrom(m_owner.project(), From, Count, Now);
    });
}

DueCheck DueReads::ForLookupDue(const QString& KW, double Now)
{
    return m_owner.guard("get1stForLookup").runPassingOn([&] {
        return CountStore::forLookup(m_owner.project(), KW, Now);
    });
}

} // namespace zentrel
