/*
 * Drives one keyword grid page: the constructor wires the model, view, layout controls, menus and
 * keyboard to one dispatcher, run, and init binds the store, services and owner window. Buttons,
 * keys, menu items and MenuEvent all become a KWCommandTable::Call that run maps to a handler, and
 * each handler wraps its work in guarded, which catches and logs through the services. The store's
 * signals refresh the page, at once for new counts and after a single-shot timer for new keywords
 * on the candidates page. RefreshGrid fetches through m_commands, keeps the selection, then
 * updates the totals and layout. Finalize lets go of the store, services and owner.
 */
#include "app/keywords/ucKW.h"

#include <algorithm>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWOwner.h"
#include "app/keywords/KWPageMenus.h"
#include "app/keywords/KWServices.h"
#include "app/keywords/KWStore.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "app/shell/WaitCursor.h"

namespace {

// Delay in milliseconds between a new-keywords event on the candidates page and its refresh.
constexpr int kDeferredRefreshMs = 15000;

} // namespace

// The initialisers run in the header's declaration order, which this relies on: m_icons exists
// before the model takes its address, the model before the commands and view take it, and the view
// before the layout and keyboard take it.
ucKW::ucKW(QWidget* parent)
    : QWidget(parent)
    , m_model(new KWGridModel(&m_icons, this))
    , m_commands(m_model)
    , m_lv(new KWGridView(m_model, this))
    , m_controls(KWPageLayout::Build(this, m_lv, m_icons))
    , m_timer1(new QTimer(this))
    , m_mnuContext4List(new QMenu(this))
    , m_mnuGetFromPage(new QMenu(this))
    , m_keys(this, m_lv, m_mnuContext4List, [this](KWCommandTable::Call call) { run(call); })
{
    // Must follow the initialisers, since it connects the rank buttons, the timer and the layout's
    // controls made above.
    buildControls();
    // The commands reload the page through this callback.
    m_commands.setRefreshPage([this] { RefreshGrid(); });
    const KWPageMenus::GroupItems groupItems = KWPageMenus::BuildContextMenu(
        m_mnuContext4List, [this](KWCommandTable::Call call) { run(call); });
    // Kept so setPageType and init can show these items on group pages only.
    m_mnuMoveToGroup = groupItems.moveToGroup;
    m_mnuRemoveFromGroup = groupItems.removeFromGroup;
    KWPageMenus::BuildCollectMenu(
        m_mnuGetFromPage, [this](KWCommandTable::Call call) { run(call); },
        [this](const QString& command) { Collect(command); });
    // Needs the group items taken above, since setPageType changes their visibility.
    setPageType(KWPageType::Banned);
    // Unticks the advanced box under the guard, so the owner is not asked to change the mode.
    SetRankMode(false);
}

ucKW::~ucKW() = default;

void ucKW::buildControls()
{
    m_lv->setObjectName(QStringLiteral("lv"));
    m_mnuGetFromPage->setObjectName(QStringLiteral("mnuGetFromPage"));
    setFocusProxy(m_lv);
    // Six rank buttons, 0 to 5; each passes its index as the rank, and 0 is the rank the relevancy
    // menu's Ban item and deleteOrBan use.
    for (int i = 0; i <= 5; ++i)
        connect(cmdRank(i), &QPushButton::clicked, this, [this, i] { cmdRank_Click(i); });

    m_timer1->setInterval(kDeferredRefreshMs);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        m_timer1->stop();
        RefreshGrid();
    });
    // The fetch reads this box, so a click only has to reload.
    connect(m_controls.hideGrouped, &QCheckBox::clicked, this, [this] { RefreshGrid(); });
    connect(m_controls.rankAdvanced, &QCheckBox::toggled, this, [this](bool checked) {
        // Set while SetRankMode ticks the box itself, so a change made by the program does not go
        // back through the owner.
        if (m_rankModeGuard)
            return;
        guarded(0, QStringLiteral("ucKW.chkRankAdvanced_Click"), [&] {
            // With an owner the change is handed to the owner; a page on its own sets its own
            // mode.
            if (m_ownerForm)
                m_ownerForm->SetRankMode(checked);
            else
                SetRankMode(checked);
            m_lv->setFocus();
        });
    });
    connect(m_controls.add, &QPushButton::clicked, this,
            [this] { Collect(QStringLiteral("AddKeywords")); });
    // The collect menu opens at the Get button's top-right corner, mapped from page to screen
    // coordinates.
    connect(m_controls.get, &QPushButton::clicked, this, [this] {
        m_mnuGetFromPage->popup(
            mapToGlobal(QPoint(m_controls.get->geometry().right(), m_controls.get->y())));
    });
}

void ucKW::setPageType(int pageType)
{
    // Any number is accepted; one with no enumerator shows neither the group-only items nor the
    // hide-grouped box.
    m_pageType = static_cast<KWPageType>(pageType);
    m_commands.setPageType(m_pageType);
    m_mnuMoveToGroup->setVisible(m_pageType == KWPageType::Group);
    m_mnuRemoveFromGroup->setVisible(m_pageType == KWPageType::Group);
    m_controls.hideGrouped->setVisible(m_pageType == KWPageType::Keywords);
    layoutControls();
    emit propertyChanged(QStringLiteral("PageType"));
}

void ucKW::setGroupId(int groupId)
{
    m_groupId = groupId;
    m_commands.setGroupId(groupId);
    emit propertyChanged(QStringLiteral("GroupId"));
}

void ucKW::init(KWStore* dbaser, KWServices* services, KWOwner* ownerForm)
{
    // Set before guarded, so failures inside init can already be logged through these services.
    m_services = services;
    guarded(4, QStringLiteral("ucKW.IVXPage_Init"), [&] {
        m_ownerForm = ownerForm;
        mpicPanel1 = ownerForm ? ownerForm->Panel1Picture() : QIcon();
        // connectStore connects without checking for earlier links, so a second init must cut the
        // previous store's links or each event would refresh the page twice.
        if (moDBaser)
            disconnect(moDBaser, nullptr, this, nullptr);
        moDBaser = dbaser;
        m_commands.init(dbaser, services, ownerForm);
        connectStore();
        // The banned page lists at most 1000 rows, the others 32000; the cap is both the fetch
        // limit and the count at which the totals call the list full.
        mlRowCap = m_pageType == KWPageType::Banned ? 1000 : 32000;
        RefreshGrid();
        m_mnuMoveToGroup->setVisible(m_pageType == KWPageType::Group);
        m_mnuRemoveFromGroup->setVisible(m_pageType == KWPageType::Group);
    });
}

void ucKW::connectStore()
{
    if (!moDBaser)
        return;
    connect(moDBaser, &KWStore::NewKws, this, [this] {
        // A stream of events does not put the refresh off: a running timer is left alone.
        if (m_pageType == KWPageType::Candidates && !m_timer1->isActive())
            m_timer1->start();
    });
    connect(moDBaser, &KWStore::NewOvertureCounts, this, [this] {
        // Count changes refresh every page but the banned one, at once rather than deferred.
        if (m_pageType == KWPageType::Banned)
            return;
        try {
            RefreshGrid();
        } catch (...) {
            // The refresh logs its own errors; nothing may leave the page's handler for the
            // engine that raised the change.
        }
    });
}

void ucKW::Finalize()
{
    try {
        // Stopped first, so a pending deferred refresh cannot fire after the store is released.
        m_timer1->stop();
        if (moDBaser)
            disconnect(moDBaser, nullptr, this, nullptr);
        moDBaser = nullptr;
        m_commands.init(nullptr, nullptr, nullptr);
        m_ownerForm = nullptr;
        m_services = nullptr;
        mpicPanel1 = QIcon();
    } catch (...) {
        // The page lets go of the engine whatever fails, or the program could not end or
        // open another project.
    }
}

void ucKW::ClearGrid()
{
    m_model->clear();
}

void ucKW::RefreshGrid()
{
    // A pending deferred refresh is cancelled, since this refresh covers it.
    m_timer1->stop();
    {
        // The wait cursor lasts only for the fetch and the grid update, not the description and
        // layout that follow.
        const WaitCursor wait;
        guarded(4, QStringLiteral("ucKW.RefreshGrid"), [&] {
            const KWRecords records =
                m_commands.Fetch(mlRowCap, m_controls.hideGrouped->isChecked());
            m_lv->refreshKeepingSelection(records, mlRowCap);
            RefreshStatusBarKWsCount();
        });
    }
    // Only the candidates page shows the raw description, chosen from the row count after the
    // fetch.
    if (m_pageType == KWPageType::Candidates)
        updateRawDescription();
    layoutControls();
}

void ucKW::RefreshStatusBarKWsCount()
{
    guarded(4, QStringLiteral("ucKW.RefreshStatusBarKWsCount"), [&] {
        const int count = m_model->rowCount();
        const bool group = m_pageType == KWPageType::Group;
        const bool full = count >= mlRowCap;
        // Example: on a group page with a cap of 32000 and 32000 rows, full is true, string 176 is
        // used and 32000 is shown; with 20 rows string 175 shows 20. Other pages use 111 and 109
        // the same way.
        const int totalId = full ? (group ? 176 : 111) : (group ? 175 : 109);
        const QString shown = QString::number(full ? mlRowCap : count);
        m_controls.total->setText(StringTable::format(totalId, {shown}));
        // Only the candidates page with an owner also writes the owner's panel 1.
        if (m_pageType != KWPageType::Candidates || !m_ownerForm)
            return;
        const int panelId = full ? 157 : 156;
        const QString text = StringTable::format(panelId, {shown});
        // An empty list shows the panel-1 picture taken at init, any other the owner's panel-4
        // picture.
        m_ownerForm->SetPanel1(text, count == 0 ? mpicPanel1 : m_ownerForm->Panel4Picture());
    });
}

void ucKW::updateRawDescription()
{
    const int count = m_model->rowCount();
    // Example: 60 rows give string 185, 10 rows give 187, and none gives 186.
    const int id = count >= 50 ? 185 : (count >= 1 ? 187 : 186);
    m_controls.rawDescription->setText(StringTable::text(id));
}

void ucKW::SetRankMode(bool setAdvanced)
{
    // The guard keeps the toggled handler from passing this change back to the owner.
    m_rankModeGuard = true;
    m_controls.rankAdvanced->setChecked(setAdvanced);
    m_rankModeGuard = false;
    m_advanced = setAdvanced;
    KWPageLayout::ShowRankMode(m_controls, setAdvanced);
    layoutControls();
}

void ucKW::cmdRank_Click(int index)
{
    guarded(4, QStringLiteral("ucKW.cmdRank_Click"), [&] {
        // Rows, ids and the following id are read before Rank, and settleAfterRank uses them
        // afterwards to place the selection and current row.
        const QList<int> rows = m_lv->selectedRowList();
        const QList<int> ids = m_lv->idsOf(rows);
        const int followingId = m_lv->followingId(rows);
        m_commands.Rank(ids, index, window());
        if (!moDBaser || rows.isEmpty()) // nothing ranked: no refresh, no message, no focus
            return;
        m_lv->setFocus();
        m_lv->settleAfterRank(rows.first(), ids.first(), followingId);
    });
}

void ucKW::mnuFindKW_Click()
{
    guarded(4, QStringLiteral("ucKW.mnuFindKW_Click"), [&] { m_lv->showFound(m_commands.Find()); });
}

void ucKW::mnuFindNextKW_Click()
{
    guarded(4, QStringLiteral("ucKW.mnuFindNextKW_Click"),
            [&] { m_lv->showFound(m_commands.FindNext(m_lv->selectedRowList())); });
}

void ucKW::mnuSelectByWildCard_Click()
{
    guarded(4, QStringLiteral("ucKW.mnuSelectByWildCard_Click"), [&] {
        if (const std::optional<QList<int>> rows = m_commands.SelectByWords()) {
            m_lv->selectionModel()->clearSelection();
            m_lv->selectRows(*rows);
        }
    });
}

// Copy, collect and browse act on the picked row's keyword; without one they say so.
template <class F> void ucKW::onCurrentKeyword(const QString& source, F&& command)
{
    guarded(4, source, [&] {
        if (!m_services)
            return;
        // Below zero means no picked row; the user is told with string 112.
        const int row = m_lv->pickedRow();
        if (row < 0) {
            m_services->ShowMsg(StringTable::text(112), MsgService::Exclamation);
            return;
        }
        command(m_model->rowAt(row).keyword);
    });
}

void ucKW::mnuCopyKW_Click()
{
    onCurrentKeyword(QStringLiteral("ucKW.mnuCopyKW_Click"),
                     [&](const QString& kw) { m_services->SetClipboardText(kw); });
}

void ucKW::mnuDeleteKWs_Click()
{
    // Acts on the selected rows' ids alone, in grid order.
    guarded(4, QStringLiteral("ucKW.mnuDeleteKWs_Click"),
            [&] { m_commands.Delete(GetSelectedKWs()); });
}

void ucKW::ReorderWords()
{
    guarded(4, QStringLiteral("ucKW.ReorderWords"), [&] {
        const int row = m_lv->pickedRow();
        if (row < 0 || !moDBaser)
            return;
        const int id = m_model->rowAt(row).id; // the row may move while a dialog is open
        const QString kw = m_model->rowAt(row).keyword;
        const QString iconKey = m_model->rowAt(row).iconKey;
        const std::optional<QString> newText = m_commands.AskNewOrder(kw, &m_icons, iconKey, this);
        // Respell returning false leaves the grid text as it was; on success the text goes to
        // whichever row now has the id.
        if (newText && m_commands.Respell(*newText))
            m_model->setKeywordText(m_model->rowOfId(id), *newText);
    });
}

void ucKW::mnuAddToGroup_Click()
{
    // The group commands log at level 0, like MenuEvent and the rank toggle; most other commands
    // use 4.
    guarded(0, QStringLiteral("ucKW.mnuAddToGroup_Click"),
            [&] { m_commands.AddToGroup(GetSelectedKWs(), this); });
}

void ucKW::mnuMoveToGroup_Click()
{
    guarded(0, QStringLiteral("ucKW.mnuMoveToGroup_Click"),
            [&] { m_commands.MoveToGroup(GetSelectedKWs(), this); });
}

void ucKW::mnuRemoveFromGroup_Click()
{
    guarded(0, QStringLiteral("ucKW.mnuRemoveFromGroup_Click"),
            [&] { m_commands.RemoveFromGroup(GetSelectedKWs()); });
}

void ucKW::mnuCrawlSEforKW_Click()
{
    onCurrentKeyword(QStringLiteral("ucKW.mnuCrawlSEforKW_Click"), [&](const QString& kw) {
        if (m_ownerForm)
            m_ownerForm->CollectBySelectedKeyword(kw);
    });
}

void ucKW::mnuOpenSE_Click(int index)
{
    onCurrentKeyword(QStringLiteral("ucKW.mnuOpenSE_Click"), [&](const QString& kw) {
        if (m_ownerForm)
            m_ownerForm->OpenSERForKW(kw, index);
    });
}

void ucKW::mnuOpenSEForCustomKW_Click(int index)
{
    guarded(4, QStringLiteral("ucKW.mnuOpenSEForCustomKW_Click"), [&] {
        if (!m_services)
            return;
        // Cancel gives an empty string and blank input trims to one, so neither opens anything.
        const QString kw = m_services->AskInput(StringTable::text(173)).trimmed();
        if (!kw.isEmpty() && m_ownerForm)
            m_ownerForm->OpenSERForKW(kw, index);
    });
}

void ucKW::mnuExportAll_Click()
{
    guarded(4, QStringLiteral("ucKW.mnuExportAll_Click"), [&] { m_commands.ExportAll(this); });
}

void ucKW::mnuExportSelected_Click()
{
    guarded(4, QStringLiteral("ucKW.mnuExportSelected_Click"),
            [&] { m_commands.ExportRows(m_lv->selectedRowList(), this); });
}

void ucKW::mnuExportTop_Click(int index)
{
    guarded(4, QStringLiteral("ucKW.mnuExportTop_Click"),
            [&] { m_commands.ExportTop(index, this); });
}

void ucKW::mnuContextExportWords_Click()
{
    guarded(4, QStringLiteral("ucKW.mnuContextExportWords_Click"),
            [&] { m_commands.ExportWords(); });
}

void ucKW::mnuSetRelevancySetN_Click(int index)
{
    // The items run from "The Best!" down to "Who Knows?", a separator, then "Ban".
    static const int relevancies[] = {5, 4, 3, 2, 1, -1, 0};
    // Example: index 0 ranks 5, index 4 ranks 1, index 5 is the separator and does nothing, index
    // 6 bans with rank 0; any index outside 0 to 6 is ignored.
    if (index < 0 || index > 6 || relevancies[index] < 0)
        return;
    guarded(4, QStringLiteral("ucKW.mnuSetRelevancySetN_Click"),
            [&] { cmdRank_Click(relevancies[index]); });
}

void ucKW::Collect(const QString& command)
{
    guarded(4, QStringLiteral("ucKW.Collect"), [&] {
        if (m_ownerForm)
            m_ownerForm->Collect(command);
    });
}

void ucKW::popupContextMenu()
{
    const QModelIndex current = m_lv->currentIndex();
    // The menu opens at the current row's centre, or at the viewport's top-left corner when no row
    // is current.
    const QPoint at = current.isValid() ? m_lv->visualRect(current).center() : QPoint(0, 0);
    m_mnuContext4List->popup(m_lv->viewport()->mapToGlobal(at));
}

void ucKW::MenuEvent(const QString& menuItemId, int index)
{
    guarded(0, QStringLiteral("ucKW.IVXPage_MenuEvent"), [&] {
        // A menu id with no command gives no Call and is ignored.
        if (const std::optional<KWCommandTable::Call> call =
                KWCommandTable::ForMenu(menuItemId, index))
            run(*call);
    });
}

void ucKW::run(KWCommandTable::Call call)
{
    using Command = KWCommandTable::Command;
    using Handler = void (*)(ucKW&, int);
    // Maps each command to its handler in a linear table; the int is the call's index, which only
    // the commands that take an argument use.
    static const std::pair<Command, Handler> handlers[] = {
        {Command::Refresh, [](ucKW& p, int) { p.RefreshGrid(); }},
        {Command::Find, [](ucKW& p, int) { p.mnuFindKW_Click(); }},
        {Command::FindNext, [](ucKW& p, int) { p.mnuFindNextKW_Click(); }},
        {Command::SelectByWords, [](ucKW& p, int) { p.mnuSelectByWildCard_Click(); }},
        {Command::Rank, [](ucKW& p, int i) { p.cmdRank_Click(i); }},
        {Command::SetRelevancy, [](ucKW& p, int i) { p.mnuSetRelevancySetN_Click(i); }},
        {Command::Delete, [](ucKW& p, int) { p.mnuDeleteKWs_Click(); }},
        {Command::Copy, [](ucKW& p, int) { p.mnuCopyKW_Click(); }},
        {Command::ReorderWords, [](ucKW& p, int) { p.ReorderWords(); }},
        {Command::ContextMenu, [](ucKW& p, int) { p.popupContextMenu(); }},
        {Command::AddToGroup, [](ucKW& p, int) { p.mnuAddToGroup_Click(); }},
        {Command::MoveToGroup, [](ucKW& p, int) { p.mnuMoveToGroup_Click(); }},
        {Command::RemoveFromGroup, [](ucKW& p, int) { p.mnuRemoveFromGroup_Click(); }},
        {Command::CollectBySelectedKeyword, [](ucKW& p, int) { p.mnuCrawlSEforKW_Click(); }},
        {Command::OpenSER, [](ucKW& p, int i) { p.mnuOpenSE_Click(i); }},
        {Command::OpenSERForCustomKW, [](ucKW& p, int i) { p.mnuOpenSEForCustomKW_Click(i); }},
        {Command::ExportAll, [](ucKW& p, int) { p.mnuExportAll_Click(); }},
        {Command::ExportSelected, [](ucKW& p, int) { p.mnuExportSelected_Click(); }},
        {Command::ExportTop, [](ucKW& p, int i) { p.mnuExportTop_Click(i); }},
        {Command::ExportWords, [](ucKW& p, int) { p.mnuContextExportWords_Click(); }},
        {Command::DeleteOrBan, [](ucKW& p, int) { p.deleteOrBan(); }},
    };
    // The first matching entry runs; a command missing from the table does nothing.
    for (const auto& [command, handler] : handlers)
        if (command == call.command)
            return handler(*this, call.index);
}

// The Delete key deletes on the banned page and bans elsewhere.
void ucKW::deleteOrBan()
{
    // Rank 0 bans the selected rows, as the relevancy menu's Ban item does.
    if (m_pageType == KWPageType::Banned)
        mnuDeleteKWs_Click();
    else
        cmdRank_Click(0);
}

void ucKW::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first, so layoutControls sees the new size.
    QWidget::resizeEvent(event);
    layoutControls();
}

void ucKW::layoutControls()
{
    // The grid's own context menu is turned off at each layout; the list menu opens only through
    // the ContextMenu command.
    m_lv->setContextMenuPolicy(Qt::PreventContextMenu);
    KWPageLayout::Apply(m_controls, size(), m_pageType, m_advanced);
}
