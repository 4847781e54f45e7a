/*
 * Runs the main window: a tab bar over a grid that hosts the pages MainPages builds, a three-panel
 * status bar and keyboard page switching. Form_Load runs after construction and uses the log and
 * page factory set before it. It takes the run lock, starts the engine, routes the engine's long
 * work through DatabaseWork, opens the files through ProjectFiles, and builds and initialises the
 * pages. The first show or activation after that restores settings once, and a close runs
 * Form_Unload once. Page numbers are 1-based tab positions, and menu commands reach pages by id.
 */
#include "app/shell/FMain.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/shell/DatabaseWork.h"
#include "app/shell/DesktopBrowser.h"
#include "app/shell/DrawnIcons.h"
#include "app/shell/EngineSession.h"
#include "app/shell/FAbout.h"
#include "app/shell/IVXPage.h"
#include "app/shell/MMinMaxInfo.h"
#include "app/shell/MMisc.h"
#include "app/shell/MainPages.h"
#include "app/shell/MsgService.h"
#include "app/shell/ProgramSettings.h"
#include "app/shell/ProjectFiles.h"
#include "app/shell/RunLock.h"
#include "app/shell/StatusPanel.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "app/shell/WindowPlacement.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"
#include "engine/research/Scripting.h"

namespace {

const QString kProductName = QStringLiteral("Quintara Keywords");

} // namespace

FMain::FMain(QWidget* parent)
    : QMainWindow(parent)
    , m_files(new ProjectFiles(this, [this] { return database(); }))
{
    setWindowTitle(kProductName);
    resize(800, 600);
    buildControls();
    m_menus.build(this);
    connectMenus();
    connect(m_files, &ProjectFiles::projectChanged, this, &FMain::refreshAfterProjectChange);
    connect(m_files, &ProjectFiles::cacheChanged, this, &FMain::UpdateCaption);
}

FMain::~FMain()
{
    // A window that never ran its unload still stops the engine.
    if (!m_unloaded)
        FinalizeEngine();
}

void FMain::buildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(0);
    m_ts = new QTabBar(central);
    m_ts->setObjectName(QStringLiteral("ts"));
    m_ts->setFocusPolicy(Qt::NoFocus);
    m_ts->setExpanding(false);
    // Tabs are added in page order 1..kPageCount, so tab index equals page number minus 1, which
    // selectTab relies on; the key stored as tab data maps a tab back to its page.
    for (int i = 1; i <= kPageCount; ++i) {
        const int index = m_ts->addTab(MainPages::caption(i));
        m_ts->setTabData(index, tabKey(i));
    }
    // Whatever moves the tab (a click, the wheel, the keyboard) moves the page with it.
    connect(m_ts, &QTabBar::currentChanged, this, &FMain::ts_Click);
    m_pageArea = new QWidget(central);
    m_pageLayout = new QGridLayout(m_pageArea);
    m_pageLayout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_ts);
    layout->addWidget(m_pageArea, 1);
    setCentralWidget(central);

    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    for (int i = 0; i < 3; ++i) {
        // Each panel stretches equally. A click passes the 1-based panel number on, and a
        // double-click on any panel opens a project.
        m_panels[i] = new StatusPanel(sb);
        m_panels[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        sb->addWidget(m_panels[i], 1);
        connect(m_panels[i], &StatusPanel::clicked, this, [this, i] { sb_PanelClick(i + 1); });
        connect(m_panels[i], &StatusPanel::doubleClicked, this, &FMain::mnuOpenProject_Click);
    }
    // Panel 3's picture is only parked here; Form_Load moves it into WarningPicture and clears the
    // panel.
    m_panels[2]->setPicture(DrawnIcons::warningPicture());

    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [this] { showNextPage(false); });
    // Ctrl+Shift+Tab can arrive as Backtab, so both key sequences are bound to the backward step.
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(previous, &QShortcut::activated, this, [this] { showNextPage(true); });
    auto* previousTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    connect(previousTab, &QShortcut::activated, this, [this] { showNextPage(true); });
}

StatusPanel* FMain::panel(int number) const
{
    // Numbers are 1-based; anything outside 1..3 gives null.
    return number >= 1 && number <= 3 ? m_panels[number - 1] : nullptr;
}

void FMain::connectMenus()
{
    // Page commands go to DispatchMenuEvent by id, the other commands to RunCommand by menu name.
    m_menus.connectPageCommands(
        this, [this](const QString& id, int index) { DispatchMenuEvent(id, index); });
    m_menus.connectOtherCommands(this, [this](const QString& menu) { RunCommand(menu); });
    const auto on = [this](const char* name, void (FMain::*handler)()) {
        connect(m_menus.action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("mnuNewProject", &FMain::mnuNewProject_Click);
    on("mnuOpenProject", &FMain::mnuOpenProject_Click);
    on("mnuConnecttoCache", &FMain::mnuConnecttoCache_Click);
    on("mnuPauseAutoResearch", &FMain::mnuPauseAutoResearch_Click);
    on("mnuRefreshSearchesCounts", &FMain::mnuRefreshSearchesCounts_Click);
    on("mnuReadUsersManual", &FMain::mnuReadUsersManual_Click);
    on("mnuVisitWebSite", &FMain::mnuVisitWebSite_Click);
    on("mnuAbout", &FMain::mnuAbout_Click);
    // Exit closes the window, so it takes the same closeEvent path to Form_Unload.
    connect(m_menus.action(QStringLiteral("mnuExit")), &QAction::triggered, this, &QWidget::close);
}

void FMain::RunCommand(const QString& menu)
{
    // Without a handler the command does nothing.
    if (m_commandHandler)
        m_commandHandler(menu);
}

void FMain::writeLog(const QString& text, int level, const QString& source) const
{
    if (m_log)
        m_log->Write(0, text, level, source);
}

// ---- pages ----

void FMain::SetRankMode(bool SetAdvanced)
{
    // The mode is stored before the pages switch, so SaveSettings keeps the chosen mode even when
    // a page throws.
    mbAdvancedRankMode = SetAdvanced;
    mcolPages.forEach([SetAdvanced](IVXPage& page) {
        try {
            page.SetRankMode(SetAdvanced);
        } catch (const std::exception&) {
            // A page that cannot switch keeps its mode.
        }
    });
}

void FMain::InitTab(int Tabb)
{
    // Numbers outside Raw..Banned are ignored.
    if (Tabb >= Tab::Raw && Tabb <= Tab::Banned)
        page(Tabb)->init(scripting(), m_log, this);
}

void FMain::RefreshTab(int Tabb)
{
    if (Tabb >= Tab::Raw && Tabb <= Tab::Banned)
        page(Tabb)->Refresh();
}

// ---- navigation and menus ----

void FMain::ShowCurrentPage()
{
    mcolPages.show(miCurrentPage);
    UpdateMenus();
}

void FMain::DispatchMenuEvent(const QString& MenuItemID, int Index)
{
    IVXPage* target = nullptr;
    // Group creation and the custom-keyword search go to their own pages whatever page is current.
    // The downloading tab's commands go to ucDLoads, and every other page gets commands under its
    // own key. A key without a page gives null, and the command is dropped.
    if (MenuItemID == u"CS_MENU_NEW_GROUP" || MenuItemID == u"CS_MENU_NEW_GROUP_TO_ROOT")
        target = page(QStringLiteral("ucGroups"));
    else if (MenuItemID == u"CS_MENU_OPEN_SER_FOR_CUSTOM_KW")
        target = page(QStringLiteral("ucKWs"));
    else
        target = page(miCurrentPage == Tab::Downloading ? QStringLiteral("ucDLoads")
                                                        : pageKey(miCurrentPage));
    if (target == nullptr)
        return;
    try {
        target->MenuEvent(MenuItemID, Index);
    } catch (const std::exception&) {
        // The page reports its own errors; nothing may leave the menu's slot.
    }
}

void FMain::ts_Click()
{
    const int index = m_ts->currentIndex();
    // The stored key, not the index, is mapped back to the page number through MMisc.
    miCurrentPage = MMisc::PageIndexFromKey(m_ts->tabData(index).toString());
    ShowCurrentPage();
}

void FMain::showNextPage(bool backwards)
{
    // Wraps round with Tab::Help as the first page: backwards from Help goes to kPageCount,
    // forwards from kPageCount goes back to Help.
    if (backwards)
        miCurrentPage = miCurrentPage <= Tab::Help ? kPageCount : miCurrentPage - 1;
    else
        miCurrentPage = miCurrentPage >= kPageCount ? Tab::Help : miCurrentPage + 1;
    selectTab(miCurrentPage);
}

void FMain::selectTab(int number)
{
    // Blocking currentChanged keeps ts_Click from running again and recomputing miCurrentPage from
    // the tab.
    const QSignalBlocker quiet(m_ts);
    m_ts->setCurrentIndex(number - 1);
    ShowCurrentPage();
}

void FMain::sb_PanelClick(int number)
{
    // Panel 1 leads to Raw, panel 2 to Downloading and panel 3 nowhere; before the pages exist a
    // click does nothing.
    const Tab::Number target = number == 1 ? Tab::Raw : number == 2 ? Tab::Downloading : Tab::None;
    if (target == Tab::None || mcolPages.empty())
        return;
    miCurrentPage = target;
    selectTab(target);
}

// ---- caption and settings ----

QString FMain::cacheFileName() const
{
    return m_files->cacheFileName();
}

QString FMain::currentProjectFileName() const
{
    return m_files->currentProjectFileName();
}

QString FMain::baseName(const QString& path)
{
    // Both separator kinds count, whichever comes last. "C:/data/my.list.db" has its last slash at
    // 7, leaving "my.list.db" and the result "my.list"; a path without separator or dot comes back
    // whole.
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

void FMain::UpdateCaption()
{
    // A project "C:/p/alpha.x" and a cache "D:/c/beta.y" give the product name followed by " -
    // alpha (beta)".
    setWindowTitle(kProductName + QStringLiteral(" - ") +
                   baseName(m_files->currentProjectFileName()) + QStringLiteral(" (") +
                   baseName(m_files->cacheFileName()) + u')');
}

void FMain::SaveSettings()
{
    ProgramSettings::setRankMode(mbAdvancedRankMode);
    WindowPlacement::save(*this);
}

// ---- load, activation and shutdown ----

bool FMain::Form_Load()
{
    const QString source = QStringLiteral("FMain.Form_Load");
    try {
        // A null lock ends the load with false, before anything else is started.
        mhMutex = RunLock::take(this, kProductName, m_log);
        if (!mhMutex)
            return false;

        // The picture set in buildControls moves into WarningPicture, and the panel starts empty.
        WarningPicture = m_panels[2]->picture();
        m_panels[2]->setPicture({});
        MMinMaxInfo::HookFMain(this);

        QString mdac;
        QString jet;
        zentrel::CUtilities::GetDataComponentsVersions(mdac, jet);
        writeLog(QStringLiteral("MDAC ver. ") + mdac + QStringLiteral(" Jet ver. ") + jet, 5,
                 source);

        // takeOver comes right after the engine starts and before the files open, so long work
        // triggered by the first open already runs under the progress dialog.
        m_engine.Start(m_log, ProgramSettings::searchesCountInterval());
        DatabaseWork::takeOver(this, *m_engine.database());

        m_files->setLog(m_log);
        // When OpenAtLoad returns false, the load ends here without a message of its own.
        if (!m_files->OpenAtLoad())
            return false;
        UpdateCaption();

        mcolPages.build(m_pageFactory, m_pageLayout);
        mcolPages.forEach([this](IVXPage& page) { page.init(scripting(), m_log, this); });
        FillSearchEngineMenus();
        // miCurrentPage is set too, since selectTab shows the page without running ts_Click.
        // mbFirstActivate then arms Form_Activate's one-time work.
        miCurrentPage = Tab::Help;
        selectTab(Tab::Help);
        mbFirstActivate = true;
        return true;
    } catch (const std::exception& error) {
        // The failure is logged at level 4, against level 5 for the load's notes, and the user
        // sees the same text.
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(m_log), 4, source).write(error);
        MsgService::showMsg(this, zentrel::LoggingGuard::textOf(error), MsgService::Exclamation);
    }
    return false;
}

void FMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Both a show and an activation call Form_Activate; mbFirstActivate lets only the first call
    // after a successful load do anything.
    Form_Activate();
}

bool FMain::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QMainWindow::event(event);
}

void FMain::Form_Activate()
{
    if (!mbFirstActivate)
        return;
    mbFirstActivate = false;
    const QString source = QStringLiteral("FMain.Form_Activate");
    try {
        // The current time is stored in ISO form on each load's first activation.
        ProgramSettings::setFirstStart(QDateTime::currentDateTime().toString(Qt::ISODate));
        // Any stored value other than "advanced", in any letter case, gives the simple mode.
        SetRankMode(ProgramSettings::rankMode().toLower() == u"advanced");
        WindowPlacement::restore(*this);
        writeLog(QStringLiteral("Initialized successfullly. "), 5, source);
    } catch (const std::exception& error) {
        // Failures here are only logged; the window stays open.
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(m_log), 4, source).write(error);
    }
}

void FMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    // The close is always accepted; Form_Unload returns at once when it has already run.
    event->accept();
}

void FMain::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    const QString source = QStringLiteral("FMain.Form_Unload");
    writeLog(QStringLiteral("Form_Unload() call."), 5, source);
    try {
        // Settings are saved first, while the pages and the window placement still exist.
        SaveSettings();
    } catch (const std::exception&) {
        // The pages and the engine are still let go of, or the program could not end.
    }
    WarningPicture = {};
    mcolPages.forEach([](IVXPage& page) {
        try {
            page.Finalize();
        } catch (const std::exception&) {
            // The other pages and the engine are still let go of.
        }
    });
    FinalizeEngine();
    MMinMaxInfo::UnhookFMain(this);
    try {
        zentrel::CUtilities::RemoveTempFolder();
    } catch (const std::exception&) {
        // A folder left behind must not keep the program from ending.
    }
    writeLog(QStringLiteral("Form_Unload() complete."), 5, source);
    // The lock file is released last, after all other shutdown work.
    mhMutex.reset();
    writeLog(QStringLiteral("Form_Terminate() complete."), 5,
             QStringLiteral("FMain.Form_Terminate"));
}

void FMain::FinalizeEngine()
{
    // The engine shuts down before the pages are cleared. This also runs from the destructor when
    // Form_Unload never ran.
    m_engine.Shutdown();
    mcolPages.clear();
}

// ---- commands ----

void FMain::mnuNewProject_Click()
{
    m_files->NewProject();
}

void FMain::mnuOpenProject_Click()
{
    m_files->OpenProject();
}

void FMain::mnuConnecttoCache_Click()
{
    m_files->ConnectToDatabase();
}

void FMain::refreshAfterProjectChange()
{
    // Groups is initialised again rather than refreshed, and the caption picks up the new file
    // names.
    RefreshTab(Tab::Banned);
    RefreshTab(Tab::KWs);
    InitTab(Tab::Groups);
    RefreshTab(Tab::Raw);
    UpdateCaption();
}

void FMain::mnuPauseAutoResearch_Click()
{
    // The menu item reads string 189 while research is paused and 188 otherwise.
    const bool paused = m_engine.ToggleAutoResearch();
    m_menus.action(QStringLiteral("mnuPauseAutoResearch"))
        ->setText(StringTable::text(paused ? 189 : 188));
}

void FMain::mnuRefreshSearchesCounts_Click()
{
    try {
        // Any answer but OK leaves the counts alone.
        if (MsgService::showMsg(this, StringTable::text(190),
                                MsgService::OKCancel | MsgService::Exclamation) != MsgService::OK)
            return;
        // After the recalculation every data page is refreshed. Only ZError is caught here; other
        // exceptions leave the slot.
        m_engine.RecalcOverTimes(this);
        for (const Tab::Number tab : {Tab::Raw, Tab::KWs, Tab::Groups, Tab::Banned})
            RefreshTab(tab);
        MsgService::showMsg(this, StringTable::text(191), MsgService::Information);
    } catch (const zentrel::ZError& error) {
        MsgService::showMsg(this, error.description(), MsgService::Exclamation);
    }
}

void FMain::mnuReadUsersManual_Click()
{
    DesktopBrowser::openOwnPage(QStringLiteral("quintara-keywords-users-guide.htm"), m_log,
                                QStringLiteral("FMain.mnuReadUsersManual_Click"));
}

void FMain::mnuVisitWebSite_Click()
{
    DesktopBrowser::open(FAbout::homePage() + QStringLiteral("/quintara-keywords.htm"), m_log,
                         QStringLiteral("FMain.mnuVisitWebSite_Click"));
}

void FMain::mnuAbout_Click()
{
    // Modal and on the stack, so the box is destroyed as soon as exec returns.
    FAbout about(this);
    about.exec();
}
