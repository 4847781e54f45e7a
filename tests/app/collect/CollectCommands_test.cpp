/*
 * Checks the wiring of the collection commands. The main window's menu items and
 * MainWindowKWOwner::Collect must both reach the same commands. Adding a keyword stores it and
 * refreshes only the Raw page. Handles must accept the collection menu names and refuse others.
 * Window loads the real main window with test pages that record their calls and reads keywords
 * straight from the project.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include "app/collect/CollectCommands.h"
#include "app/collect/MainWindowKWOwner.h"
#include "app/keywords/FAddKWs.h"
#include "app/shell/FMain.h"
#include "app/shell/MMain.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"
#include "tests/app/collect/CollectFixture.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/OnModal.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

namespace {

// The main window on its default project, with pages that record their refreshes.
struct Window : testsupport::WiredWindow {
    Window()
        : WiredWindow(QStringLiteral("full.log"))
    {
        useTestPages(window);
        loaded = window.Form_Load();
    }
    ~Window() { window.close(); }

    // Counts the "Refresh" calls recorded by the test page at that index.
    int refreshes(int page) const { return static_cast<int>(pages[page]->calls.count("Refresh")); }
    QStringList keywords() const
    {
        QStringList all;
        auto rows = window.database()->ProjectDB()->query("SELECT KW FROM Keyword");
        while (rows.next())
            all << rows.text(0);
        return all;
    }

    bool loaded = false;
};

} // namespace

TEST(CollectCommands, TheAddMenuStoresAKeywordAndRefreshesTheCandidates)
{
    MMain::DefaultSetRank = false;
    Window w;
    ASSERT_TRUE(w.loaded);
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) {
        dialog->setText("first keyword");
        dialog->accept();
    });
    w.window.menuItem("mnuAddKeywords")->trigger();
    EXPECT_EQ(w.keywords(), QStringList{"first keyword"});
    EXPECT_EQ(w.refreshes(Tab::Raw), 1);
    EXPECT_EQ(w.refreshes(Tab::KWs), 0);
}

TEST(CollectCommands, EveryCollectionMenuAndPageCommandAnswers)
{
    Window w;
    ASSERT_TRUE(w.loaded);
    // With the clipboard empty, each paste shows the box with text 103 instead of storing
    // anything.
    QApplication::clipboard()->clear();
    w.window.menuItem("mnuPaste")->trigger();
    w.window.menuItem("mnuImportKeywords")->trigger();
    w.window.menuItem("mnuPickFromLocalPage")->trigger();
    // The keyword pages reach the same commands through their owner.
    MainWindowKWOwner owner(&w.window);
    owner.Collect("PasteKWs");
    const auto& shown = w.script.shown();
    // In order: the menu paste, the import file box, the local-page box and the owner's paste.
    // None is answered, so nothing is stored.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0).prompt, StringTable::text(103));
    EXPECT_EQ(shown.at(1).title, "Import Keywords");
    EXPECT_EQ(shown.at(2).title, "Import Keywords from Local Page");
    EXPECT_EQ(shown.at(3).prompt, StringTable::text(103));
    // Even a rejected dialog refreshes the Raw page once.
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) { dialog->reject(); });
    owner.Collect("AddKeywords");
    EXPECT_EQ(w.refreshes(Tab::Raw), 1);
}

TEST(CollectCommands, OnlyCollectionMenusAreTaken)
{
    for (const char* menu :
         {"mnuPaste", "mnuAddKeywords", "mnuImportKeywords", "mnuPickFromLocalPage"})
        EXPECT_TRUE(CollectCommands::Handles(menu)) << menu;
    // The empty name is refused too.
    for (const char* menu : {"mnuAskQuestion", "mnuAbout", ""})
        EXPECT_FALSE(CollectCommands::Handles(menu)) << menu;
}
