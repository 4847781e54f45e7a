/*
 * Tests DatabaseWork::run. The cases expect it to run a callable off the user-interface thread
 * while that thread keeps handling events, and to return only once the callable has ended. Each
 * case gives run a lambda that reaches the user-interface thread through queued calls or timers
 * and then waits on an atomic flag with waitFor. If run blocked the event loop, the case fails
 * after waitFor's deadline rather than hanging. The fixture shows a window and owns a DBaser whose
 * WorkStep signal sets the progress dialog's label. shownProgress finds that dialog among the
 * visible top-level widgets.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/shell/DatabaseWork.h"
#include "engine/database/DBaser.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/ZError.h"
#include "tests/support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

// Waits on the working thread until the condition holds or the deadline passes.
bool waitFor(const std::atomic<bool>& condition, std::chrono::milliseconds deadline = 10s)
{
    // The deadline comes from steady_clock, so a change of the wall clock can neither stretch nor
    // cut the wait. With the default 10 s and a 2 ms sleep, the flag is checked about 5000 times
    // at most.
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    // The flag is read once more on return, so a condition set just as the deadline passes still
    // counts as met.
    return condition;
}

QProgressDialog* shownProgress()
{
    // Only a visible dialog counts, so a progress dialog that is hidden but not yet deleted is not
    // taken as shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class DatabaseWorkTest : public ::testing::Test {
protected:
    // The window is shown so that run gets a visible parent and the close case starts from a
    // visible window.
    DatabaseWorkTest() { m_window.show(); }
    QWidget m_window;
    zentrel::DBaser m_db;
};

TEST_F(DatabaseWorkTest, TheUserInterfaceThreadRunsItsEventsWhileTheWorkRuns)
{
    std::atomic<bool> ticked = false;
    bool ran = false;
    DatabaseWork::run(&m_window, m_db, [&] {
        // The queued lambda can only run if the user-interface thread processes events while run
        // waits. Otherwise waitFor times out after 10 s and ran stays false.
        QMetaObject::invokeMethod(
            &m_window, [&] { ticked = true; }, Qt::QueuedConnection);
        ran = waitFor(ticked);
    });
    EXPECT_TRUE(ran) << "a timer of the user-interface thread fired during the work";
}

TEST_F(DatabaseWorkTest, ALongStepIsNamedInAProgressDialog)
{
    const QString step = QStringLiteral("Building the keyword index of the keywords database...");
    std::atomic<bool> named = false;
    QTimer poll;
    // The poll timer fires on the user-interface thread, so it can only see the dialog while run
    // keeps that thread's events going.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (const QProgressDialog* dialog = shownProgress(); dialog && dialog->labelText() == step)
            named = true;
    });
    poll.start(10);
    bool seen = false;
    DatabaseWork::run(&m_window, m_db, [&] {
        // Emitted from the work's side. The dialog's label must then equal this text exactly, with
        // nothing added.
        emit m_db.WorkStep(step);
        seen = waitFor(named);
    });
    EXPECT_TRUE(seen);
    // After run returns, no visible progress dialog may remain.
    EXPECT_EQ(shownProgress(), nullptr) << "gone once the work is done";
}

TEST_F(DatabaseWorkTest, AShortWorkShowsNoDialog)
{
    // Starts true, so the first check proves the work really ran and cleared it.
    bool shown = true;
    DatabaseWork::run(&m_window, m_db, [&] { shown = false; });
    // Lets any queued showing of a dialog happen before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(shownProgress(), nullptr);
}

TEST_F(DatabaseWorkTest, AnErrorReachesTheCaller)
{
    // The work throws, and EXPECT_THROW requires run to carry the exception to its caller as the
    // same ZError type.
    EXPECT_THROW(DatabaseWork::run(&m_window, m_db,
                                   [] { throw zentrel::ZError(0x800A0035u, "File not found"); }),
                 zentrel::ZError);
}

TEST_F(DatabaseWorkTest, ACloseAskedForDuringTheWorkComesAfterIt)
{
    std::atomic<bool> closed = false;
    bool shownAfterClose = false;
    DatabaseWork::run(&m_window, m_db, [&] {
        QMetaObject::invokeMethod(
            &m_window,
            [&] {
                // The close is asked for while the work still waits. Right after close returns,
                // the window must still be visible.
                m_window.close();
                shownAfterClose = m_window.isVisible();
                closed = true;
            },
            Qt::QueuedConnection);
        waitFor(closed);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(shownAfterClose);
    // waitUntil polls because the window is expected to disappear only later, through events after
    // run has returned.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !m_window.isVisible(); }));
}

TEST_F(DatabaseWorkTest, CancelAbandonsWorkThatAllowsItAndOnlyThat)
{
    // The temporary home holds throwaway cache and project files. The project connection is kept
    // so it can be queried after the cancel.
    testsupport::TempHome home;
    m_db.OpenCacheDB(home.file("Cache.vxc"));
    m_db.OpenProjectDB(home.file("Project.vxp"));
    const zentrel::SqlDatabasePtr project = m_db.ProjectDB();
    // Statements one after another for up to a minute, unless they fail.
    const auto longWork = [&] {
        // Each recursive statement counts to 100000, so a single one is short but the loop keeps
        // the connection busy for up to 60 s. Only a failing statement ends it early, which is how
        // a cancel has to show.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end)
            project->scalar("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 100000) SELECT count(*) FROM c");
    };
    // Clicks the dialog's Cancel once it shows one.
    QTimer click;
    bool offered = false;
    QObject::connect(&click, &QTimer::timeout, [&] {
        const QProgressDialog* dialog = shownProgress();
        // The first QPushButton child of the dialog is taken as its Cancel. Only a visible one
        // counts, since work that cannot be abandoned must offer none.
        auto* cancel = dialog ? dialog->findChild<QPushButton*>() : nullptr;
        if (cancel && cancel->isVisible()) {
            offered = true;
            // The timer stops before the click, so at most one cancel is sent.
            click.stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    click.start(20);
    QElapsedTimer clock;
    clock.start();
    // The final true marks the work as one that may be abandoned. The cancel must come out of run
    // as a ZError.
    EXPECT_THROW(DatabaseWork::run(&m_window, m_db, longWork, true), zentrel::ZError);
    EXPECT_TRUE(offered);
    // The bound is half the 60 s the loop would otherwise take.
    EXPECT_LT(clock.elapsed(), 30000) << "abandoned, not run to its end";
    // The same connection must answer a plain query after the abandoned statement.
    EXPECT_EQ(project->scalar("SELECT 1").toInt(), 1) << "the connection works again";

    // Work that cannot be abandoned offers no Cancel.
    std::atomic<bool> shown = false;
    bool withCancel = true;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (const QProgressDialog* dialog = shownProgress()) {
            const auto* cancel = dialog->findChild<QPushButton*>();
            withCancel = cancel && cancel->isVisible();
            shown = true;
        }
    });
    look.start(20);
    // Without the fourth argument the work may not be abandoned. It only waits until the look
    // timer has seen the dialog.
    DatabaseWork::run(&m_window, m_db, [&] { waitFor(shown); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(withCancel);
}

} // namespace
