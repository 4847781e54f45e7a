/*
 * Runs the groups page: a tree of keyword groups with New and Delete buttons, above a keyword grid
 * (ucKW) in a vertical splitter. init wires the page to the engine's DBaser and rebuilds the tree
 * from its groups, again on every GroupInfoChanged signal. Selecting a node sets the grid's group
 * id and reloads the grid unless m_lastLoadedGroup says that group is already loaded. Group
 * commands from the buttons, the context menu, keys and the main menu go to the group editor
 * m_editor, and each one that reports a change re-runs the node click. Every command runs inside
 * guarded, which logs any error through the page's services.
 */
#include "app/collect/ucGroups.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/collect/GroupTree.h"
#include "app/collect/MMisc.h"
#include "app/collect/MainWindowKWOwner.h"
#include "app/keywords/KWPageServices.h"
#include "app/keywords/KWProgramServices.h"
#include "app/keywords/KWStore.h"
#include "app/keywords/PickedRow.h"
#include "app/keywords/ucKW.h"
#include "app/shell/CSplitter.h"
#include "app/shell/StringTable.h"
#include "engine/database/DBaser.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"
#include "engine/research/Scripting.h"

namespace {

// Sizes are given in twips and turned into pixels by px at 15 twips per pixel, so the 60-twip
// margin is 4 pixels.
constexpr int kTwips = 15; // twips per pixel
constexpr int kMargin = 60;
constexpr KWPageType kGroupPageType = KWPageType::Group;

int px(int twips)
{
    // Integer division truncates; for example, px(1095) is 73 and px(300) is 20.
    return twips / kTwips;
}

} // namespace

// A page made this way has no owner, so init gives its grid no owner and its editor no group-pick
// memory.
ucGroups::ucGroups(QWidget* parent)
    : ucGroups(nullptr, parent)
{
}

ucGroups::ucGroups(MainWindowKWOwner* owner, QWidget* parent)
    : QWidget(parent)
    , m_pageOwner(owner)
    , m_pSplit(new QSplitter(Qt::Vertical, this))
    , m_top(new QWidget(m_pSplit))
    , m_tv(new QTreeWidget(m_top))
    , m_cmdAdd(new QPushButton(QStringLiteral("&New..."), m_top))
    , m_cmdRemove(new QPushButton(QStringLiteral("&Delete"), m_top))
    , m_KWs(new ucKW(m_pSplit))
    , m_splitter(new CSplitter(this))
    , m_mnuTreeContext(new QMenu(this))
    , m_editor(*m_tv)
{
    buildControls();
    buildMenu();
    m_KWs->setPageType(kGroupPageType);
}

ucGroups::~ucGroups() = default;

void ucGroups::buildControls()
{
    m_tv->setObjectName(QStringLiteral("tv"));
    m_KWs->setObjectName(QStringLiteral("KWs"));
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    m_mnuTreeContext->setObjectName(QStringLiteral("mnuTreeContext"));
    m_tv->setHeaderHidden(true);
    m_tv->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree's own context menu is blocked; the event filter opens the page's menu on a
    // right-button release instead.
    m_tv->setContextMenuPolicy(Qt::PreventContextMenu);
    // The tree gets focus and key events, while mouse events go to its viewport, so both are
    // filtered.
    m_tv->installEventFilter(this);
    m_tv->viewport()->installEventFilter(this);
    m_cmdAdd->setToolTip(QStringLiteral("Add Group"));
    m_cmdRemove->setToolTip(QStringLiteral("Remove Group"));
    for (QPushButton* button : {m_cmdAdd, m_cmdRemove})
        button->setFixedWidth(px(1095));

    // The buttons stand right of the tree; the bar keeps the tree at least kMinBarTop twips
    // tall and kMinBelowBar twips below it.
    auto* top = new QGridLayout(m_top);
    // Margins are 4 pixels, except 1 pixel at the bottom, with 8 pixels between the tree and the
    // buttons.
    top->setContentsMargins(px(kMargin), px(kMargin), px(kMargin), 1);
    top->setHorizontalSpacing(px(kMargin) * 2);
    // The tree spans three rows, and the stretch in row 2 pushes the buttons to the top.
    top->addWidget(m_tv, 0, 0, 3, 1);
    top->addWidget(m_cmdAdd, 0, 1);
    top->addWidget(m_cmdRemove, 1, 1);
    top->setRowStretch(2, 1);
    m_top->setMinimumHeight(px(kMinBarTop));
    m_KWs->setMinimumHeight(px(kMinBelowBar));
    m_pSplit->addWidget(m_top);
    m_pSplit->addWidget(m_KWs);
    // Extra height is shared 2:3 between the tree half and the grid.
    m_pSplit->setStretchFactor(0, 2);
    m_pSplit->setStretchFactor(1, 3);
    m_splitter->init(m_pSplit, 0, this, 20);
    m_splitter->miGap = 0;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplit);
    setMinimumSize(px(kMinWidth), px(kMinHeight));
    // The page on show hands its focus to the tree.
    setFocusProxy(m_tv);

    connect(m_tv, &QTreeWidget::itemSelectionChanged, this, &ucGroups::tv_NodeClick);
    // Both signals run tv_NodeClick, so clicking the already selected node runs it too, and
    // m_lastLoadedGroup keeps that from reloading the grid.
    connect(m_tv, &QTreeWidget::itemClicked, this, &ucGroups::tv_NodeClick);
    connect(m_cmdAdd, &QPushButton::clicked, this, &ucGroups::cmdAdd_Click);
    connect(m_cmdRemove, &QPushButton::clicked, this, &ucGroups::cmdRemove_Click);
}

void ucGroups::buildMenu()
{
    QMenu* menu = m_mnuTreeContext;
    auto add = [&](const char* name, const char* caption, void (ucGroups::*slot)()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
    };
    add("mnuAddGroupToRoot", "New &Group...", &ucGroups::mnuAddGroupToRoot_Click);
    add("mnuAddGroup", "New &Subgroup...", &ucGroups::mnuAddGroup_Click);
    menu->addSeparator();
    add("mnuMoveGroup", "&Move...", &ucGroups::mnuMoveGroup_Click);
    add("mnuMoveGroupToRoot", "Move To R&oot", &ucGroups::mnuMoveGroupToRoot_Click);
    menu->addSeparator();
    add("mnuRenameGroup", "&Rename...", &ucGroups::cmdRename_Click);
    menu->addSeparator();
    add("mnuDeleteGroup", "&Delete", &ucGroups::cmdRemove_Click);
}

template <class F> void ucGroups::guarded(int level, const QString& source, F&& command)
{
    // The page's log is read when the error comes.
    const auto write = [this](std::int32_t number, const QString& text, int entryLevel,
                              const QString& where) {
        // Without services the entry is dropped.
        if (m_services)
            m_services->Write(number, text, entryLevel, where);
    };
    zentrel::LoggingGuard(write, level, source).runCatchingAll(std::forward<F>(command));
}

// ---- page interface ---------------------------------------------------------------------------

void ucGroups::init(zentrel::Scripting* scripting, std::shared_ptr<zentrel::CLog> log,
                    FMain* ownerForm)
{
    (void)ownerForm;
    // With no engine there is no DBaser, and the tree stays empty.
    zentrel::DBaser* dbaser = scripting ? scripting->DBaser() : nullptr;
    KWPageServices made = KWPageServices::make(scripting, std::move(log));
    // The raw pointers from made are passed while made still owns them, and moving made into m_own
    // afterwards keeps those same objects alive.
    init(dbaser, made.store.get(), made.services.get(), m_pageOwner,
         m_pageOwner ? &m_pageOwner->groupPicks() : nullptr);
    // The page has let go of the earlier ones.
    m_own = std::move(made);
}

void ucGroups::init(zentrel::DBaser* dbaser, KWStore* store, KWServices* services, KWOwner* owner,
                    GroupPickMemory* memory)
{
    // Set before the guard runs, so an error in this init is logged through the new services.
    m_services = services;
    guarded(4, QStringLiteral("ucGroups.IVXPage_Init"), [&] {
        m_owner = owner;
        m_editor.setEngine(dbaser, services, memory);
        // The page reconnects only when the DBaser changes, so a repeated init with the same one
        // adds no second connection and no duplicate rebuilds.
        if (moDBaser != dbaser) {
            if (moDBaser)
                disconnect(moDBaser, nullptr, this, nullptr);
            moDBaser = dbaser;
            if (moDBaser)
                connect(moDBaser, &zentrel::DBaser::GroupInfoChanged, this, [this] {
                    guarded(4, QStringLiteral("ucGroups.IVXPage_Init"), [&] { rebuild(); });
                });
        }
        m_KWs->setPageType(kGroupPageType);
        m_KWs->init(store, services, owner);
        rebuild();
    });
}

void ucGroups::rebuild()
{
    {
        // Signals are blocked so that clearing and filling the tree do not call tv_NodeClick for
        // each change; the grid is loaded once below instead.
        const QSignalBlocker quiet(m_tv);
        m_tv->clear();
        if (moDBaser)
            MMisc::FillGroupTree(nullptr, moDBaser->GetGroups(nullptr), *m_tv, false, false, 0);
        if (m_tv->topLevelItemCount() > 0)
            GroupTree::select(*m_tv, m_tv->topLevelItem(0));
    }
    m_KWs->setPageType(kGroupPageType);
    // shown is the id of the node selected inside the block, which is the first top-level group
    // when the tree has any.
    const int shown = GroupTree::tag(GroupTree::selected(*m_tv));
    m_KWs->setGroupId(shown);
    m_KWs->RefreshGrid();
    // The grid now holds the first group's keywords: clicking that group reloads nothing.
    m_lastLoadedGroup = shown;
}

void ucGroups::Refresh()
{
    m_KWs->Refresh();
}

void ucGroups::SetRankMode(bool setAdvanced)
{
    m_KWs->SetRankMode(setAdvanced);
}

void ucGroups::Finalize()
{
    try {
        if (moDBaser)
            disconnect(moDBaser, nullptr, this, nullptr);
        moDBaser = nullptr;
        m_KWs->Finalize();
        m_owner = nullptr;
        m_editor.setEngine(nullptr, nullptr, nullptr);
        m_services = nullptr;
        m_own.store.reset();
    } catch (...) {
        // The page lets go of the engine whatever fails, or the program could not end or
        // open another project.
    }
}

void ucGroups::MenuEvent(const QString& menuItemId, int index)
{
    guarded(0, QStringLiteral("ucGroups.IVXPage_MenuEvent"), [&] {
        // Commands the grid handles itself are passed on unchanged, with their index.
        static const QStringList forwarded = {
            QStringLiteral("CS_MENU_EXPORT_ALL"),
            QStringLiteral("CS_MENU_EXPORT_SELECTED"),
            QStringLiteral("CS_MENU_EXPORT_TOP"),
            QStringLiteral("CS_MENU_FIND"),
            QStringLiteral("CS_MENU_COPY"),
            QStringLiteral("CS_MENU_SELECT"),
            QStringLiteral("CS_MENU_COLLECT_BY_SELECTED_KEYWORD"),
            QStringLiteral("CS_MENU_OPEN_SER_FOR_KW"),
            QStringLiteral("CS_MENU_OPEN_SER_FOR_CUSTOM_KW"),
            QStringLiteral("CS_MENU_ADD_KWS_TO_GROUP"),
            QStringLiteral("CS_MENU_MOVE_KWS_TO_GROUP"),
        };
        // Ids in none of these branches do nothing.
        if (forwarded.contains(menuItemId))
            m_KWs->MenuEvent(menuItemId, index);
        else if (menuItemId == u"CS_MENU_DELETE")
            // The tree deletes groups; anywhere else on the page the keywords are meant.
            focusWidget() == m_tv ? cmdRemove_Click() : m_KWs->MenuEvent(menuItemId, index);
        else if (menuItemId == u"CS_MENU_NEW_GROUP")
            mnuAddGroup_Click();
        else if (menuItemId == u"CS_MENU_NEW_GROUP_TO_ROOT")
            mnuAddGroupToRoot_Click();
        else if (menuItemId == u"CS_MENU_MOVE_GROUP")
            mnuMoveGroup_Click();
        else if (menuItemId == u"CS_MENU_MOVE_GROUP_TO_ROOT")
            mnuMoveGroupToRoot_Click();
        else if (menuItemId == u"CS_MENU_RENAME_GROUP")
            cmdRename_Click();
    });
}

// ---- tree commands ----------------------------------------------------------------------------

void ucGroups::tv_NodeClick()
{
    guarded(4, QStringLiteral("ucGroups.tv_NodeClick"), [&] {
        QTreeWidgetItem* node = GroupTree::selected(*m_tv);
        // With no node selected, the grid gets group id 0 and is emptied.
        if (node == nullptr) {
            m_KWs->setGroupId(0);
            m_KWs->ClearGrid();
            return;
        }
        const int id = GroupTree::tag(node);
        m_KWs->setGroupId(id);
        // The group id is set even when unchanged, but the rows of a group already loaded are not
        // fetched again.
        if (id == m_lastLoadedGroup)
            return;
        m_KWs->ClearGrid();
        m_KWs->Refresh();
        m_lastLoadedGroup = id;
    });
}

void ucGroups::mnuAddGroup_Click()
{
    guarded(4, QStringLiteral("ucGroups.mnuAddGroup_Click"), [&] {
        // The node click is re-run only when the editor reports an added group, so the grid
        // follows the tree's selection.
        if (m_editor.AddGroupPrompt(GroupTree::selected(*m_tv)))
            tv_NodeClick();
    });
}

void ucGroups::mnuAddGroupToRoot_Click()
{
    cmdAddRoot_Click();
}

void ucGroups::cmdAddRoot_Click()
{
    guarded(4, QStringLiteral("ucGroups.cmdAddRoot_Click"), [&] {
        if (m_editor.AddGroupPrompt(nullptr))
            tv_NodeClick();
    });
}

void ucGroups::cmdAdd_Click()
{
    // The New button adds at the root, not under the selected group.
    guarded(4, QStringLiteral("ucGroups.cmdAdd_Click"), [&] { mnuAddGroupToRoot_Click(); });
}

void ucGroups::cmdRename_Click()
{
    // Renaming leaves the selection and the grid as they are, so no node click follows.
    guarded(4, QStringLiteral("ucGroups.cmdRename_Click"), [&] { m_editor.Rename(); });
}

void ucGroups::cmdRemove_Click()
{
    guarded(4, QStringLiteral("ucGroups.cmdRemove_Click"), [&] {
        if (!m_editor.Remove())
            return;
        // The tree framed a neighbour of the deleted node: it is the one shown now.
        PickedRow::SelectCurrent(*m_tv);
        tv_NodeClick();
    });
}

void ucGroups::mnuMoveGroup_Click()
{
    guarded(4, QStringLiteral("ucGroups.mnuMoveGroup_Click"), [&] {
        // The move dialog belongs to the page's top-level window.
        if (m_editor.Move(window()))
            tv_NodeClick();
    });
}

void ucGroups::mnuMoveGroupToRoot_Click()
{
    guarded(4, QStringLiteral("ucGroups.mnuMoveGroupToRoot_Click"), [&] {
        if (m_editor.MoveToRoot())
            tv_NodeClick();
    });
}

void ucGroups::popupTreeMenu(const QPoint& at)
{
    // With no node selected, no menu opens.
    if (GroupTree::selected(*m_tv) == nullptr)
        return;
    m_mnuTreeContext->popup(m_tv->viewport()->mapToGlobal(at));
}

// ---- keys and mouse ---------------------------------------------------------------------------

bool ucGroups::eventFilter(QObject* watched, QEvent* event)
{
    GroupTreeKeyboard::Command command = GroupTreeKeyboard::Command::None;
    if (watched == m_tv && event->type() == QEvent::FocusIn)
        PickedRow::TakeFocus(*m_tv, static_cast<QFocusEvent*>(event)->reason());
    // Keys that the keyboard helper maps to a command are consumed; all others reach the tree.
    if (watched == m_tv && m_keys.filter(event, command)) {
        runKey(command);
        return true;
    }
    if (watched == m_tv->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a right-button release opens the menu and is consumed; other buttons reach the
        // tree.
        if (mouse->button() == Qt::RightButton) {
            popupTreeMenu(mouse->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ucGroups::runKey(GroupTreeKeyboard::Command command)
{
    switch (command) {
    case GroupTreeKeyboard::Command::Delete:
        cmdRemove_Click();
        break;
    case GroupTreeKeyboard::Command::Rename:
        cmdRename_Click();
        break;
    case GroupTreeKeyboard::Command::ContextMenu:
        // Opened from the keyboard, the menu has no mouse position, so it appears 20 pixels right
        // and down from the viewport's corner.
        popupTreeMenu(QPoint(px(300), px(300)));
        break;
    case GroupTreeKeyboard::Command::NewGroup:
        cmdAdd_Click();
        break;
    case GroupTreeKeyboard::Command::NewRootGroup:
        cmdAddRoot_Click();
        break;
    case GroupTreeKeyboard::Command::None:
        break;
    }
}
