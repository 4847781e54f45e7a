#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "engine/database/DueChanges.h"
#include "engine/database/DueKeys.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/SqlDatabase.h"

namespace zentrel {

// What the research timers' picks read beside the keywords: the stamp of what decides which
// keywords are due and their order (read before the keywords), what was written since an earlier
// stamp, the keywords due from a place in the order on, as the database object's
// NotOverturedFirst and ForLookupFirst give them, and whether one keyword is due. The lookup's
// ages are taken at Now, the stamp's clock. Watches the writes on the connection while files are
// open.
class DueReads {
public:
    // What the reads take from the database object that owns them.
    struct Owner {
        // The open project database (raises when none is open).
        std::function<const SqlDatabase&()> project;
        // The owner's guard of the reads, which logs what they raise under the name.
        std::function<LoggingGuard(const char* name)> guard;
        // The keywords without a search count from a place on, read after the counts are
        // brought up to date.
        std::function<DuePage(const std::optional<DueKey>& from, int count)> uncountedFrom;
    };

    explicit DueReads(Owner owner);
    ~DueReads();
    DueReads(const DueReads&) = delete;
    DueReads& operator=(const DueReads&) = delete;

    DueStamp NotOverturedStamp();
    DueSince NotOverturedSince(const DueStamp& Then);
    DuePage NotOverturedFrom(const std::optional<DueKey>& From, int Count);
    DueCheck NotOverturedDue(const QString& KW);
    DueStamp ForLookupStamp();
    DueSince ForLookupSince(const DueStamp& Then);
    DuePage ForLookupFrom(const std::optional<DueKey>& From, int Count, double Now);
    DueCheck ForLookupDue(const QString& KW, double Now);

    // A file was opened or closed: the stamps start again. Watches the connection when both
    // files are open.
    void watch(bool open);
    // The owner lets go of its files.
    void close();

private:
    DueStamp dueStamp(bool counts);
    DueSince dueSince(bool counts, const DueStamp& then);

    Owner m_owner;
    // Writes on the connection that may change the timers' due keywords, while files are open.
    std::unique_ptr<DueChanges> m_dueChanges;
    quint64 m_opens = 0;
    quint64 m_unwatchedStamps = 0;
};

} // namespace zentrel
