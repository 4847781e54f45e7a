/*
 * Tests the loop that shows the add-keywords dialog again after a store fails, is cancelled or
 * rejects a line. Each command blocks inside the dialog's own event loop. So every test first
 * queues a handler with onActiveModal and then runs the command. A handler queued inside another
 * one answers the dialog's next appearance. Engine cases run the MMisc commands on a real project
 * and cache. ShownWindow cases trigger the real menu item of a loaded main window. The window can
 * be ended by closing, by closeAllWindows or by destruction.
 */
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/collect/AddKWsLoop.h"
#include "app/collect/MMisc.h"
#include "app/keywords/FAddKWs.h"
#include "app/shell/FMain.h"
#include "app/shell/MMain.h"
#include "app/shell/Tab.h"
#include "engine/platform/CLog.h"
#include "tests/app/collect/CollectFixture.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"
#include "tests/support/WriteLockHolder.h"

namespace {

// The program's main window with its own pages on a default project, shown.
struct ShownWindow : testsupport::WiredProgram {
    // Held by pointer so that a case can destroy the window while the dialog is up; the destructor
    // then finds it null.
    std::unique_ptr<FMain> window = std::make_unique<FMain>();

    ShownWindow()
    {
        wire(*window, QStringLiteral("full.log"));
        // Kept so that each test can assert the load before it touches the window.
        loaded = window->Form_Load();
        window->show();
    }
    ~ShownWindow()
    {
        if (window)
            window->close();
    }

    bool loaded = false;
};

bool anyDialogShown()
{
    // Looks for any visible FAddKWs among the top-level widgets; a loop that ended properly leaves
    // none.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<FAddKWs*>(widget) && widget->isVisible())
            return true;
    return false;
}

// Lines enough to need new pages of the project file.
QString manyKeywords()
{
    QStringList lines;
    // Numbered so that the 400 lines are distinct, since the test counts 400 stored keywords; they
    // are joined with CR LF as typed text would be.
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("typed keyword number %1").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// The project file cannot grow: SQLite's own limit on its pages, as on a full disk.
class FullProject {
public:
    explicit FullProject(zentrel::DBaser& db)
        : m_db(db)
    {
        // Caps the attached project schema at its current page count, so any insert that needs a
        // new page fails as SQLite does when the file cannot grow.
        const int pages =
            m_db.ProjectDB()->scalar(QStringLiteral("PRAGMA project.page_count")).toInt();
        limit(pages);
    }
    ~FullProject() { release(); }
    FullProject(const FullProject&) = delete;
    FullProject& operator=(const FullProject&) = delete;

    // Lifts the cap so that a later store can grow the file; the destructor does the same in case
    // a test never calls it.
    void release() { limit(std::numeric_limits<int>::max()); }

private:
    void limit(int pages)
    {
        m_db.ProjectDB()->scalar(QStringLiteral("PRAGMA project.max_page_count = %1").arg(pages));
    }

    // Only a reference: the DBaser must outlive this object.
    zentrel::DBaser& m_db;
};

} // namespace

// For each source, the first accept fails and shows one message. The dialog then comes back
// holding the same 400 lines. The nested handler removes the obstruction and accepts again, and
// that second store keeps every line.
TEST(AddKWsLoop, AStoreThatFailsIsShownAndTheTextComesBackForAnotherTry)
{
    MMain::DefaultSetRank = false;
    const struct {
        const char* name;
        AddKWsLoop::Source command;
        const char* logSource;
        bool full;    // else a held file
        bool project; // the file held
    } cases[] = {
        {"typed, on a full disk", AddKWsLoop::Source::ByHand, "MMisc.AddKeywords", true, true},
        {"pasted, the project held", AddKWsLoop::Source::Paste, "MMisc.PasteKWs", false, true},
        {"from a file, the cache held", AddKWsLoop::Source::TextFile, "MMisc.ImportKWs", false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collecttest::Engine e;
        const QString text = manyKeywords();
        // Declared after the engine, so it is destroyed first and lifts its cap while the
        // connection still exists.
        std::optional<FullProject> full;
        std::optional<testsupport::WriteLockHolder> holder;
        if (c.full)
            full.emplace(e.db());
        else
            holder.emplace(c.project ? e.db().ProjectDBFilename() : e.db().CacheDBFilename());
        QString textAgain;
        // Queued before the command runs; the inner handler is queued only when the first
        // appearance is answered, so it catches the dialog's return.
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
            dialog->setText(text);
            dialog->accept();
            collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
                textAgain = again->Text();
                // Released before the second accept, otherwise the retry would fail the same way.
                if (full)
                    full->release();
                if (holder)
                    holder->release();
                again->accept();
            });
        });
        switch (c.command) {
        case AddKWsLoop::Source::ByHand:
            MMisc::AddKeywords(e.log, e.scripting, e.owner);
            break;
        case AddKWsLoop::Source::Paste:
            // Whatever the command puts into the dialog, setText in the handler replaces it, so
            // every case stores the same 400 typed lines.
            QApplication::clipboard()->setText(QStringLiteral("pasted"));
            MMisc::PasteKWs(e.owner, e.log, e.scripting);
            break;
        case AddKWsLoop::Source::TextFile:
            e.script.file(e.writeFile("keywords.txt", "from the file"));
            MMisc::ImportKWs(e.log, e.scripting, e.owner);
            break;
        }
        EXPECT_EQ(textAgain, text);
        const QStringList messages = e.messages();
        // Only the first store shows a box; the successful retry shows nothing.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Cannot store the keywords. ")));
        if (c.full)
            EXPECT_TRUE(messages.first().contains(QStringLiteral("full")))
                << messages.first().toStdString();
        else
            EXPECT_TRUE(messages.first().contains(
                QStringLiteral("'%1' is locked by another program")
                    .arg(c.project ? e.db().ProjectDBFilename() : e.db().CacheDBFilename())))
                << messages.first().toStdString();
        // The failure is logged once, under the source name of the command that ran.
        EXPECT_EQ(e.logSources().count(c.logSource), 1);
        // The second pass stored every line, in one operation.
        EXPECT_EQ(e.keywords().size(), 400);
        EXPECT_EQ(e.operations(), QStringList{"Manual Addition"});
        // Only the successful pass refreshes, and only the Raw page.
        EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
    }
}

// The store runs on a thread of its own behind a progress with Cancel: cancelled, it leaves
// nothing stored, and the dialog comes back with the text, with nothing shown or logged.
TEST(AddKWsLoop, ACancelledStoreLeavesNothingAndTheTextComesBack)
{
    MMain::DefaultSetRank = false;
    collecttest::Engine e;
    const QString text = manyKeywords();
    // The store waits for the connection, which the test holds until Cancel is pressed.
    std::optional<std::unique_lock<std::recursive_mutex>> held;
    QString textAgain;
    bool progressShown = false;
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        dialog->setText(text);
        held.emplace(e.db().ProjectDB()->lock());
        // Queued before accept, because accept starts the store and shows the progress dialog
        // modally.
        testsupport::onModal<QProgressDialog>([&](QProgressDialog* progress) {
            progressShown = progress->isVisible();
            const auto buttons = progress->findChildren<QPushButton*>();
            // The only button is Cancel.
            ASSERT_EQ(buttons.size(), 1);
            buttons.first()->click();
            // Released after Cancel is clicked so that the waiting store can run on and end;
            // without this the worker would stay blocked.
            held.reset();
        });
        dialog->accept();
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
            textAgain = again->Text();
            again->reject();
        });
    });
    MMisc::AddKeywords(e.log, e.scripting, e.owner);
    EXPECT_TRUE(progressShown);
    // Proves that the progress handler ran and dropped the lock.
    EXPECT_FALSE(held.has_value());
    EXPECT_EQ(textAgain, text);
    EXPECT_TRUE(e.keywords().isEmpty());
    EXPECT_TRUE(e.operations().isEmpty());
    EXPECT_TRUE(e.messages().isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

// The line "bad#one" is rejected, so the dialog is shown a second time. While it is up the window
// is ended in one of three ways, and the loop must then stop with no dialog left.
TEST(AddKWsLoop, TheLoopEndsWithItsWindow)
{
    MMain::DefaultSetRank = false;
    const struct {
        const char* name;
        std::function<void(ShownWindow&)> end;
    } cases[] = {
        {"the window is closed", [](ShownWindow& w) { w.window->close(); }},
        {"the session closes every window", [](ShownWindow&) { QApplication::closeAllWindows(); }},
        {"the window is destroyed", [](ShownWindow& w) { w.window.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownWindow w;
        ASSERT_TRUE(w.loaded);
        bool corrected = false;
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
            dialog->setText("bad#one");
            dialog->accept();
            collecttest::onActiveModal<FAddKWs>([&](FAddKWs*) {
                corrected = true;
                c.end(w);
            });
        });
        // Runs the command through the main window's own menu item, unlike the engine-only tests.
        w.window->menuItem("mnuAddKeywords")->trigger();
        EXPECT_TRUE(corrected);
        // The loop ended instead of reopening the dialog over a window that is gone.
        EXPECT_FALSE(anyDialogShown());
    }
}

// A rejected line brings the dialog back where it stood, moved by the user or not, so that a
// click aimed at OK still lands on OK: it is not placed over its owner anew (the owner moves
// meanwhile here, as the window manager's frame moves it on the screen).
TEST(AddKWsLoop, TheDialogComesBackWhereItStood)
{
    MMain::DefaultSetRank = false;
    ShownWindow w;
    ASSERT_TRUE(w.loaded);
    QList<QPoint> shownAt;
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        shownAt << dialog->pos();
        // Moved between appearances: a dialog placed anew over its owner would come back 50 and 40
        // pixels away.
        w.window->move(w.window->pos() + QPoint(50, 40));
        dialog->setText("bad#one");
        dialog->accept();
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
            shownAt << again->pos();
            again->move(again->pos() + QPoint(37, 23));
            shownAt << again->pos();
            // The text is still rejected, so the dialog appears a third time, now at the place the
            // user moved it to.
            again->accept();
            collecttest::onActiveModal<FAddKWs>([&](FAddKWs* last) {
                shownAt << last->pos();
                last->reject();
            });
        });
    });
    w.window->menuItem("mnuAddKeywords")->trigger();
    // Recorded in order: first appearance, second on arrival, second after the move, third.
    ASSERT_EQ(shownAt.size(), 4);
    EXPECT_EQ(shownAt[1], shownAt[0]);
    EXPECT_EQ(shownAt[3], shownAt[2]);
}
