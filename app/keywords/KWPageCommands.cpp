/*
 * Carries out the keyword page's commands against the store, the grid model and the services. The
 * page type and group id, set beforehand, decide which query Fetch runs and which main-window tabs
 * each command refreshes afterwards. init supplies the store, services and owner, and most
 * commands return early while any of them is missing. Delete and the group commands ask the user
 * first and report whether anything changed. Find stores its pattern for later FindNext calls, and
 * a pattern that fails to compile is logged and shown rather than thrown on.
 */
#include "app/keywords/KWPageCommands.h"

#include <algorithm>

#include <QStringList>

#include "app/keywords/FReorderWords.h"
#include "app/keywords/FReorderWordsL.h"
#include "app/keywords/KWExporter.h"
#include "app/keywords/KWFinder.h"
#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWOwner.h"
#include "app/keywords/KWPageQuery.h"
#include "app/keywords/KWPattern.h"
#include "app/keywords/KWServices.h"
#include "app/keywords/KWStore.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "app/shell/WaitCursor.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/Settings.h"
#include "engine/platform/ZError.h"

void KWPageCommands::init(KWStore* store, KWServices* services, KWOwner* owner)
{
    m_store = store;
    m_services = services;
    m_owner = owner;
}

void KWPageCommands::refreshTab(Tab::Number tab) const
{
    // Without an owner, tab refreshes are dropped.
    if (m_owner)
        m_owner->RefreshTab(tab);
}

KWRecords KWPageCommands::Fetch(int rowCap, bool excludeGrouped) const
{
    std::optional<KWStore::Query> query = KWPageQuery::For(m_pageType, m_groupId);
    if (!m_store || !query)
        return {};
    query->maxCount = rowCap;
    // excludeGrouped counts only on the Keywords page; every other page ignores it.
    query->excludeGrouped = excludeGrouped && m_pageType == KWPageType::Keywords;
    return m_store->getKWsEx(*query);
}

void KWPageCommands::Rank(const QList<int>& ids, int relevancy, QWidget* parent)
{
    if (!m_store)
        return;
    m_store->SetRelevancy(ids, relevancy);
    if (ids.isEmpty())
        return;
    const bool candidates = m_pageType == KWPageType::Candidates;
    const bool banned = m_pageType == KWPageType::Banned;
    if (candidates)
        refreshTab(Tab::Raw);
    // Banning from the candidates or banned page leaves the keywords and groups tabs alone; any
    // other rank refreshes both. Rank 3 on Candidates refreshes Raw, KWs and Groups, then may show
    // the moved message.
    if (!(relevancy == 0 && (candidates || banned))) {
        refreshTab(Tab::KWs);
        refreshTab(Tab::Groups);
    }
    // The banned tab is refreshed on a ban, and on the Banned page for any rank, since the
    // keywords then leave it.
    if (relevancy == 0 || banned)
        refreshTab(Tab::Banned);
    if (candidates && relevancy >= 1)
        showMovedMessage(parent);
}

void KWPageCommands::showMovedMessage(QWidget* parent)
{
    if (m_noMovedMessage || !m_services)
        return;
    // A stored nonzero value suppresses the message; when the setting cannot be read, absent()
    // stands in for it.
    const zentrel::NumberSetting stored = zentrel::Settings::noMovedMessage();
    std::int32_t value = 0;
    if (!m_services->ReadLong(stored.key(), stored.name(), value))
        value = stored.absent();
    if (value != 0)
        return;
    // Only when ShowSingleTimeMsg returns true is -1 stored and the flag set, so later calls
    // neither read the setting nor show the box.
    if (m_services->ShowSingleTimeMsg(parent, StringTable::text(137))) {
        m_noMovedMessage = true;
        m_services->WriteLong(stored.key(), stored.name(), -1);
    }
}

bool KWPageCommands::Delete(const QList<int>& ids)
{
    if (ids.isEmpty() || !m_services || !m_store)
        return false;
    // Only OK proceeds; any other answer leaves the keywords untouched.
    if (m_services->ShowMsg(StringTable::text(129),
                            MsgService::OKCancel | MsgService::Exclamation) != KWServices::OK)
        return false;
    m_store->DeleteKWs(ids);
    // Besides the page's own tab, deleting from a group refreshes the keywords tab, and deleting
    // from the keywords page refreshes the groups tab.
    refreshTab(PageTypeToTab(m_pageType));
    if (m_pageType == KWPageType::Group)
        refreshTab(Tab::KWs);
    else if (m_pageType == KWPageType::Keywords)
        refreshTab(Tab::Groups);
    return true;
}

QString KWPageCommands::SwappedWords(const QString& kw)
{
    // Words are split on single spaces: "red car" gives "car red", while "red  car" splits into
    // three parts, one empty, and gives an empty string.
    const QStringList words = kw.split(QLatin1Char(' '));
    return words.size() == 2 ? words[1] + QLatin1Char(' ') + words[0] : QString();
}

std::optional<QString> KWPageCommands::AskNewOrder(const QString& kw, const KWIcons* icons,
                                                   const QString& iconKey, QWidget* parent)
{
    // The same single-space split as SwappedWords; three words go to FReorderWords, four or more
    // to FReorderWordsL.
    const qsizetype words = kw.split(QLatin1Char(' ')).size();
    if (words < 2)
        return std::nullopt;
    if (words == 2)
        return SwappedWords(kw);
    if (words == 3)
        return askOrder<FReorderWords>(kw, icons, iconKey, parent);
    return askOrder<FReorderWordsL>(kw, icons, iconKey, parent);
}

template <class Dialog>
std::optional<QString> KWPageCommands::askOrder(const QString& kw, const KWIcons* icons,
                                                const QString& iconKey, QWidget* parent)
{
    Dialog dialog(parent);
    dialog.init(m_services, kw, icons, iconKey);
    m_services->ExecDialog(dialog);
    // SelectedOrder is read only after OK; any other way of closing the dialog gives nullopt.
    if (!dialog.OKPressed())
        return std::nullopt;
    return dialog.SelectedOrder();
}

bool KWPageCommands::Respell(const QString& newText)
{
    // False when there is no store or the store rejects the update.
    return m_store && m_store->UpdateKW(newText);
}

bool KWPageCommands::AddToGroup(const QList<int>& ids, QWidget* parent)
{
    if (ids.isEmpty() || !m_owner || !m_store || !m_services)
        return false;
    const bool withRank = m_pageType == KWPageType::Candidates || m_pageType == KWPageType::Banned;
    int group = 0;
    int rank = -1;
    if (!m_owner->PickGroup(parent, StringTable::text(166), StringTable::text(167), withRank, group,
                            rank))
        return false;
    // Here a pick ranks the keywords, so that they leave the page for the group; one without a
    // rank would file them where no page shows them.
    const bool ranked = rank >= 1 && rank <= 5;
    if (withRank && !ranked)
        return false;
    if (withRank)
        m_store->SetRelevancy(ids, rank);
    m_store->AddToGroup(ids, group);
    // The page's own grid is refreshed through the callback from setRefreshPage; nothing happens
    // when none was set.
    if (m_refreshPage)
        m_refreshPage();
    if (m_pageType != KWPageType::Group)
        refreshTab(Tab::Groups);
    if (withRank)
        refreshTab(Tab::KWs);
    return true;
}

bool KWPageCommands::MoveToGroup(const QList<int>& ids, QWidget* parent)
{
    if (ids.isEmpty() || !m_owner || !m_store || !m_services)
        return false;
    int group = 0;
    int rank = -1;
    if (!m_owner->PickGroup(parent, StringTable::text(164), StringTable::text(165), false, group,
                            rank))
        return false;
    // The keywords move from the page's group (m_groupId) to the picked one; a group page does not
    // refresh its own tab here, only the groups tab.
    m_store->MoveToGroup(ids, m_groupId, group);
    if (m_pageType != KWPageType::Group)
        refreshTab(PageTypeToTab(m_pageType));
    refreshTab(Tab::Groups);
    return true;
}

bool KWPageCommands::RemoveFromGroup(const QList<int>& ids)
{
    if (ids.isEmpty() || !m_owner || !m_store || !m_services)
        return false;
    // Only Yes removes the keywords from the group.
    if (m_services->ShowMsg(StringTable::text(168), MsgService::YesNo | MsgService::Exclamation) !=
        KWServices::Yes)
        return false;
    m_store->RemoveFromGroup(ids, m_groupId);
    refreshTab(PageTypeToTab(m_pageType));
    return true;
}

void KWPageCommands::ExportAll(QWidget* parent)
{
    if (m_rows->rowCount() == 0 || !m_store || !m_services)
        return;
    KWExportTable table;
    {
        // The wait cursor is scoped to building the table, so it is gone before the export asks
        // the user anything.
        const WaitCursor wait;
        table = KWExporter::AllTable(*m_store, m_pageType, m_groupId);
    }
    // An empty table exports nothing; otherwise the table is moved into the exporter.
    if (!table.empty())
        KWExporter::ExportWords(std::move(table), *m_services, parent, m_store->ProjectDBFilename(),
                                m_store);
}

void KWPageCommands::ExportRows(const QList<int>& rows, QWidget* parent)
{
    if (rows.isEmpty() || !m_services)
        return;
    // Unlike ExportAll this works without a store, passing an empty database file name.
    KWExporter::ExportWords(KWExporter::GridTable(*m_rows, rows), *m_services, parent,
                            m_store ? m_store->ProjectDBFilename() : QString(), m_store);
}

void KWPageCommands::ExportTop(int index, QWidget* parent)
{
    // The index picks the count: index 2 gives 50, so rows 0 to 49, or fewer when the grid has
    // fewer rows.
    static const int tops[] = {10, 20, 50, 100};
    if (index < 0 || index > 3)
        return;
    QList<int> rows;
    for (int row = 0; row < std::min(tops[index], m_rows->rowCount()); ++row)
        rows << row;
    ExportRows(rows, parent);
}

void KWPageCommands::ExportWords()
{
    if (m_rows->rowCount() == 0 || !m_services)
        return;
    const QStringList words = KWExporter::UsedWords(*m_rows);
    if (words.isEmpty()) // nothing to show: the command ends as an error, logged only
        throw zentrel::ZError(zentrel::kInvalidArgument,
                              QStringLiteral("No word of two or more characters. "),
                              QStringLiteral("ucKW.mnuContextExportWords_Click"));
    // The words are shown as the box's prefilled text; the answer is not used.
    m_services->AskInput(QStringLiteral("Used words: "), QString(),
                         words.join(QStringLiteral(", ")));
}

bool KWPageCommands::compilePattern(const QString& pattern, std::vector<KWPattern>& out,
                                    const QString& source)
{
    try {
        // KWPattern's constructor throws ZError on a bad pattern; the error is logged under the
        // command's source name, shown with the pattern, and false tells the caller to stop.
        out.emplace_back(pattern);
        return true;
    } catch (const zentrel::ZError& error) {
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(m_services), 4, source).write(error);
        m_services->ShowMsg(error.description() + QStringLiteral(": ") + pattern,
                            MsgService::Exclamation);
        return false;
    }
}

std::optional<int> KWPageCommands::Find()
{
    if (!m_services)
        return std::nullopt;
    // The answer is stored before the empty check, so an empty answer also clears the earlier
    // pattern and Find Next then does nothing.
    m_findPattern = KWFinder::FindPattern(m_services->AskInput(StringTable::text(113)));
    if (m_findPattern.isEmpty())
        return std::nullopt;
    std::vector<KWPattern> patterns;
    // A pattern that fails to compile gives -1, which only clears the selection.
    if (!compilePattern(m_findPattern, patterns, QStringLiteral("ucKW.mnuFindKW_Click")))
        return -1;
    return KWFinder::FirstMatch(*m_rows, patterns.front(), 0);
}

std::optional<int> KWPageCommands::FindNext(const QList<int>& selectedRows)
{
    if (m_findPattern.isEmpty() || selectedRows.isEmpty() || !m_services)
        return std::nullopt;
    std::vector<KWPattern> patterns;
    if (!compilePattern(m_findPattern, patterns, QStringLiteral("ucKW.mnuFindNextKW_Click")))
        return -1;
    // The search starts after the first selected row, so repeated Find Next walks down the grid:
    // with row 7 first selected, it starts at 8.
    return KWFinder::FirstMatch(*m_rows, patterns.front(), selectedRows.first() + 1);
}

std::optional<QList<int>> KWPageCommands::SelectByWords()
{
    if (!m_services)
        return std::nullopt;
    const QString answer = m_services->AskInput(StringTable::text(114));
    if (answer.isEmpty())
        return std::nullopt;
    std::vector<KWPattern> patterns;
    // One bad pattern cancels the whole command with nullopt; patterns that compile but give no
    // list clear the selection.
    for (const QString& pattern : KWFinder::SelectPatterns(answer))
        if (!compilePattern(pattern, patterns, QStringLiteral("ucKW.mnuSelectByWildCard_Click")))
            return std::nullopt;
    return patterns.empty() ? QList<int>() : KWFinder::Matches(*m_rows, patterns);
}
