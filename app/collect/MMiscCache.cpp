// The cache import: keywords picked from the cache database in FImportFromCache become the
// project's candidates.

#include "app/collect/CollectOwner.h"
#include "app/collect/EngineParts.h"
#include "app/collect/FImportFromCache.h"
#include "app/collect/MMisc.h"
#include "app/shell/MMisc.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "app/shell/WaitCursor.h"
#include "engine/database/CacheImportQuery.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/LoggingGuard.h"

using zentrel::CLogPtr;
using zentrel::Scripting;

namespace {

// String table ids for the filter question and its title.
constexpr int kAskFilter = 134;
constexpr int kAskFilterTitle = 184;

// Stores the picked keywords as candidates; banned ones among them become candidates again.
// Whether some banned keyword was.
bool importPicked(zentrel::DBaser& dbaser, const QStringList& picked)
{
    const WaitCursor wait;
    // Describes this batch; AddKWs receives it together with the keywords.
    zentrel::CDataNode operation;
    operation.Attributes().Add(QStringLiteral("Description"),
                               QStringLiteral("Imported from cache"));
    zentrel::CKeyedCollection kws;
    for (const QString& kw : picked)
        kws.Add(kw);
    dbaser.AddKWs(kws, operation);
    // Unban runs only after AddKWs has stored the keywords, and only when something was picked.
    // The result is true when it unbanned at least one keyword.
    return !picked.isEmpty() && zentrel::CacheImportQuery::Unban(*dbaser.ProjectDB(), picked) > 0;
}

} // namespace

void MMisc::ImportFromCache(const CLogPtr& Log, Scripting& Scripting,
                            CollectOwner& OwnerForm) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.ImportFromCache"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        const QString filter =
            AskInput(StringTable::text(kAskFilter), StringTable::text(kAskFilterTitle)).trimmed();
        // An empty filter ends the command before any dialog is opened.
        if (filter.isEmpty())
            return;
        zentrel::DBaser& dbaser = EngineParts::DBaser(Scripting);
        FImportFromCache dialog(OwnerForm.Window());
        {
            // The wait cursor covers only init, which reads the project database; it is gone
            // before exec, so the dialog shows the normal cursor.
            const WaitCursor wait;
            dialog.init(Log, dbaser.ProjectDB(), filter);
        }
        dialog.exec();
        // A cancelled dialog leaves the project unchanged.
        if (!dialog.OKPressed())
            return;
        const bool unbanned = importPicked(dbaser, dialog.PickedKWs());
        // The Raw tab is always refreshed; the Banned tab only when some keyword left it.
        OwnerForm.RefreshTab(Tab::Raw);
        if (unbanned)
            OwnerForm.RefreshTab(Tab::Banned);
    });
}
