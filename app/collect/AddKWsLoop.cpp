/*
 * Runs the add-keywords dialog in a loop. Each OK stores the dialog's keywords through the keyword
 * store, behind a progress the user can cancel. The keywords the store rejects go back into the
 * dialog for another pass. Run owns the dialog for the whole loop, and after every modal step it
 * checks whether the dialog or its window went away; if so it leaves at once. store turns each
 * outcome into an Addition, and once the loop ends normally Run refreshes the raw page, plus the
 * ranked pages if some pass stored ranked keywords.
 */
#include "app/collect/AddKWsLoop.h"

#include <QPointer>
#include <QScopeGuard>
#include <QWindow>

#include "app/collect/CollectOwner.h"
#include "app/keywords/FAddKWs.h"
#include "app/shell/DatabaseWork.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/LoggingGuard.h"

namespace {

constexpr int kRejectedMessage = 101;

// Puts CRLF after every keyword, the last included, so "a" and "b" give "a\r\nb\r\n"; an empty
// collection gives an empty string.
QString joined(const zentrel::CKeyedCollection& keywords)
{
    QString text;
    for (const QVariant& kw : keywords)
        text += kw.toString() + QStringLiteral("\r\n");
    return text;
}

// The command's source in the log.
QString commandSource(AddKWsLoop::Source source)
{
    // TextFile breaks out to the final return, which also answers for any value outside the enum.
    switch (source) {
    case AddKWsLoop::Source::Paste:
        return QStringLiteral("MMisc.PasteKWs");
    case AddKWsLoop::Source::ByHand:
        return QStringLiteral("MMisc.AddKeywords");
    case AddKWsLoop::Source::TextFile:
        break;
    }
    return QStringLiteral("MMisc.ImportKWs");
}

// A window that is closed takes the dialog down with it, as it would a destroyed window.
void closeWithWindow(QWidget& window, FAddKWs& dialog)
{
    // No native window handle means there is nothing to watch, and the dialog then ends only by
    // its own buttons.
    QWindow* handle = window.window()->windowHandle();
    if (handle == nullptr)
        return;
    // The dialog is the connection's context, so the connection is dropped with the dialog and the
    // captured reference is never used after it is deleted; rejecting ends the dialog's exec.
    QObject::connect(handle, &QWindow::visibleChanged, &dialog, [&dialog](bool visible) {
        if (!visible)
            dialog.reject();
    });
}

} // namespace

AddKWsLoop::AddKWsLoop(CollectOwner& OwnerForm, zentrel::CLogPtr Log, zentrel::DBaser& DBaser)
    : m_owner(OwnerForm)
    , m_services(std::move(Log))
    , m_dbaser(DBaser)
{
}

void AddKWsLoop::Run(Source source, const QString& text)
{
    // The window owns the dialog and may go while it shows (a session's logout closes every
    // window); the loop then ends at once, touching neither the window nor the engine.
    const QPointer<QWidget> window = m_owner.Window();
    // QPointer becomes null if the window deletes the dialog as its child, which is what gone()
    // and the scope guard rely on.
    const QPointer<FAddKWs> dialog = new FAddKWs(window);
    // Deletes the dialog on every return path; when the window already deleted it, the pointer is
    // null and the delete does nothing.
    const auto release = qScopeGuard([&dialog] { delete dialog.data(); });
    // Only a window visible at the start is watched, so a hidden owner does not count as gone from
    // the first check.
    const bool watched = window && window->isVisible();
    if (watched)
        closeWithWindow(*window, *dialog);
    // Checked after each call that runs an event loop (exec, the store's progress, the message
    // box), since any of them can let the window close.
    const auto gone = [&] {
        return dialog.isNull() || (watched && (window.isNull() || !window->isVisible()));
    };
    dialog->init(&m_services, text);
    // Pages 3 to 5 change only when some pass stored keywords with a rank.
    bool anyRanked = false;
    for (bool firstPass = true;; firstPass = false) {
        dialog->exec();
        if (gone())
            return;
        // Cancel still breaks to the refresh below, so the raw page is refreshed even when the
        // user adds nothing.
        if (!dialog->OKPressed())
            break;
        // store can run events, so gone() is checked again before the result is used.
        Addition added = store(*dialog, source);
        if (gone())
            return;
        // Only a first paste pass left empty stored nothing to show.
        if (added.empty) {
            if (firstPass)
                return;
            break;
        }
        // A failed or cancelled store has no rejected list; the dialog is shown again with its
        // text unchanged.
        if (!added.rejected)
            continue; // the text is still in the dialog, for another try
        const zentrel::CKeyedCollection& rejected = *added.rejected;
        // The rank counts only after a store that returned a rejected list, that is one that
        // completed.
        if (dialog->SetRank())
            anyRanked = true;
        // Nothing rejected means every keyword was taken, which ends the loop.
        if (rejected.Count() == 0)
            break;
        MsgService::showMsg(
            window, StringTable::format(kRejectedMessage, {QString::number(rejected.Count())}),
            MsgService::Exclamation);
        if (gone())
            return;
        // The next pass shows only the rejected keywords, one per line, in place of the text the
        // user entered.
        dialog->setText(joined(rejected));
    }
    m_owner.RefreshTab(Tab::Raw);
    if (anyRanked) {
        for (const Tab::Number tab : {Tab::KWs, Tab::Groups, Tab::Banned})
            m_owner.RefreshTab(tab);
    }
}

// The operation node labels the stored keywords as a manual addition; a rank goes into the options
// only when the dialog asks for one.
AddKWsLoop::Addition AddKWsLoop::store(const FAddKWs& dialog, Source source)
{
    zentrel::CDataNode operation;
    operation.Attributes().Add(QStringLiteral("Description"), QStringLiteral("Manual Addition"));
    zentrel::KeywordOptions options;
    if (dialog.SetRank())
        options.rank = dialog.SelectedRank();
    Addition added;
    bool stored = false;
    bool cancelled = false;
    try {
        DatabaseWork::runCancellable(m_owner.Window(), QStringLiteral("Storing the keywords..."),
                                     [&](const DatabaseWork::GoOn& goOn) {
                                         // The dialog is hidden and nothing changes its text until
                                         // the work is done.
                                         const zentrel::CKeyedCollection kws = dialog.KWs();
                                         // The keyword-less case applies to Paste only; other
                                         // sources pass even an empty list on to StoreKWs.
                                         if (source == Source::Paste && kws.Count() == 0) {
                                             added.empty = true;
                                             return;
                                         }
                                         added.rejected = m_dbaser.StoreKWs(
                                             kws, operation, options,
                                             [&](qint64 done, qint64 total) {
                                                 // A false answer from goOn marks the store cancelled
                                                 // and returns false to StoreKWs so it can stop.
                                                 cancelled = !goOn(done, total);
                                                 return !cancelled;
                                             },
                                             stored);
                                     });
        // KWsStored is called only when StoreKWs reported that it stored something, so the
        // empty-paste return skips it.
        if (stored)
            m_dbaser.KWsStored(options);
    } catch (const zentrel::ZError& error) {
        // Dropping the rejected list makes Run show the dialog again with its text, as for a
        // cancel.
        added.rejected.reset();
        // An error after the user cancelled is taken as the cancel: it is neither logged nor
        // shown.
        if (cancelled)
            return added;
        // Logged at level 4 under the MMisc command name of the source, e.g. "MMisc.PasteKWs" for
        // a paste.
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(m_services.log()), 4,
                              commandSource(source))
            .write(error);
        MsgService::showMsg(m_owner.Window(),
                            QStringLiteral("Cannot store the keywords. ") + error.description(),
                            MsgService::Exclamation);
    }
    return added;
}
