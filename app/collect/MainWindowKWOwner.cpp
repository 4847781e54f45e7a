/*
 * Adapts the main window to the KWOwner interface that the keyword pages call. Most methods
 * forward to the window, to its status panel 1 or to its log. A collection command arrives as a
 * command name, which menuOf maps to the menu name that CollectCommands runs with the window's log
 * and scripting engine. Group picking opens an FMoveToGroup dialog that shares this owner's
 * GroupPickMemory, so a pick made in one dialog is offered again by the next.
 */
#include "app/collect/MainWindowKWOwner.h"

#include <QHash>

#include "app/collect/FMoveToGroup.h"
#include "app/keywords/KWProgramServices.h"
#include "app/shell/DrawnIcons.h"
#include "app/shell/FMain.h"
#include "app/shell/MMisc.h"
#include "app/shell/StatusPanel.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/Scripting.h"

// CollectCommands gets the window and a callback that refreshes one of the window's tabs; the
// callback holds the raw window pointer, as m_window does.
MainWindowKWOwner::MainWindowKWOwner(FMain* window)
    : m_window(window)
    , m_collect(window, [window](Tab::Number tab) { window->RefreshTab(tab); })
{
}

QString MainWindowKWOwner::menuOf(const QString& command)
{
    // The table is built once, on the first call.
    static const QHash<QString, QString> menus = {
        {QStringLiteral("AddKeywords"), QStringLiteral("mnuAddKeywords")},
        {QStringLiteral("PasteKWs"), QStringLiteral("mnuPaste")},
        {QStringLiteral("ImportFromLocalPage"), QStringLiteral("mnuPickFromLocalPage")},
        {QStringLiteral("ImportFromURL"), QStringLiteral("mnuPickFromURL")},
        {QStringLiteral("ImportFromSite"), QStringLiteral("mnuCollectFromWebsite")},
        {QStringLiteral("ImportFromGoogle"), QStringLiteral("mnuCollectFromPagesByKW")},
        {QStringLiteral("ImportFromCache"), QStringLiteral("mnuImportFromCache")},
    };
    // An unknown command yields an empty string, which Collect reads as nothing to run; for
    // example, "ExportAll" runs no menu.
    return menus.value(command);
}

void MainWindowKWOwner::RefreshTab(int tab)
{
    m_window->RefreshTab(tab);
}

void MainWindowKWOwner::SetRankMode(bool advanced)
{
    m_window->SetRankMode(advanced);
}

QIcon MainWindowKWOwner::Panel1Picture() const
{
    const QPixmap picture = m_window->panel(1)->picture();
    // A panel with no picture gives a null icon, not an icon made from a null pixmap.
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QIcon MainWindowKWOwner::Panel4Picture() const
{
    // Panel 4 always shows the drawn attention icon, whatever the panel itself holds.
    return DrawnIcons::attentionIcon();
}

void MainWindowKWOwner::SetPanel1(const QString& text, const QIcon& picture)
{
    StatusPanel* panel = m_window->panel(1);
    panel->setText(text);
    // The icon is drawn at 16×16; a null icon clears the panel's picture.
    panel->setPicture(picture.isNull() ? QPixmap() : picture.pixmap(16, 16));
}

bool MainWindowKWOwner::PickGroup(QWidget* parent, const QString& caption, const QString& prompt,
                                  bool withRank, int& groupId, int& relevancy)
{
    KWProgramServices services(m_window->Log());
    // The dialog belongs to the caller's top-level window, or to the main window when no parent is
    // given.
    FMoveToGroup picker(parent ? parent->window() : m_window);
    picker.init(&services, m_window->database(), &m_groupPicks);
    // groupId and relevancy are passed in by reference so the picker can start from them and write
    // the choice back; the result is whatever the picker returns.
    return picker.ShowPicker(caption, prompt, withRank, groupId, false, 0, &relevancy);
}

void MainWindowKWOwner::Collect(const QString& command)
{
    const QString menu = menuOf(command);
    if (!menu.isEmpty())
        m_collect.Run(menu, m_window->Log(), m_window->scripting());
}

void MainWindowKWOwner::CollectBySelectedKeyword(const QString& kw)
{
    zentrel::Scripting* scripting = m_window->scripting();
    // A missing engine or a missing contacter makes the command do nothing, with no message.
    if (scripting != nullptr && scripting->SEContacter() != nullptr)
        scripting->SEContacter()->GetSER(zentrel::seGoogle, kw,
                                         std::make_shared<zentrel::CKeyedCollection>());
}

void MainWindowKWOwner::OpenSERForKW(const QString& kw, int engine)
{
    MMisc::OpenSERForKW(kw, engine, m_window->Log());
}
