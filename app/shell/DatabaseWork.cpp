/*
 * Runs long database work on a worker thread while the user-interface thread spins a local
 * QEventLoop, so the window keeps painting and a progress dialog appears only after kShowAfterMs.
 * run shows a busy dialog fed by the engine's step signal. For abandonable work on an open project
 * database it also offers a Cancel that marks the shared connection abandoned. runCancellable
 * shows a 0..1000 bar driven by the work's GoOn callback. Both switch which events the loop
 * accepts by leaving and re-entering it, hold window closes back with CloseHold, and rethrow the
 * worker's exception on the caller's thread after join.
 */
#include "app/shell/DatabaseWork.h"

#include <atomic>
#include <exception>
#include <limits>
#include <thread>

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QProgressDialog>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/shell/StringTable.h"
#include "engine/database/DBaser.h"
#include "engine/platform/LockWait.h"
#include "engine/platform/SqlConnection.h"
#include "engine/platform/SqlDatabase.h"

namespace {

// Holds back a close of the window while the work runs and closes it once the work is done.
class CloseHold final : public QObject {
public:
    // Filtering the window's events lets a Close be swallowed before QWidget handles it; with a
    // null window there is nothing to hold.
    explicit CloseHold(QWidget* window)
        : m_window(window)
    {
        if (m_window)
            m_window->installEventFilter(this);
    }
    // The close is queued, not called, so it runs from the event loop after the caller has
    // returned; QPointer turns a window destroyed meanwhile into an early return.
    ~CloseHold() override
    {
        if (!m_window)
            return;
        m_window->removeEventFilter(this);
        if (m_closeAsked)
            QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    }
    CloseHold(const CloseHold&) = delete;
    CloseHold& operator=(const CloseHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only Close events of the watched window are eaten; every other event passes on.
        if (watched == m_window && event->type() == QEvent::Close) {
            m_closeAsked = true;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_closeAsked = false;
};

// Over the window; while the window is not shown yet (at start-up) in the lower part of the
// screen, below the splash screen in its middle.
void showOver(QProgressDialog& dialog, const QWidget* window)
{
    // A visible window leaves placement to QProgressDialog over its parent. Otherwise the frame's
    // centre goes three quarters down the available area: with top 0 and height 1040 the centre
    // lands at y = 780.
    if (!window || !window->isVisible()) {
        const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // adjustSize comes first so that frameGeometry has the dialog's real size before
            // centring.
            dialog.adjustSize();
            const QRect area = screen->availableGeometry();
            QRect frame = dialog.frameGeometry();
            frame.moveCenter(QPoint(area.center().x(), area.top() + area.height() * 3 / 4));
            dialog.move(frame.topLeft());
        }
    }
    dialog.show();
    dialog.raise();
}

} // namespace

void DatabaseWork::run(QWidget* window, zentrel::DBaser& db, const std::function<void()>& work,
                       bool abandonable)
{
    QProgressDialog dialog(window);
    dialog.setWindowTitle(StringTable::text(110));
    dialog.setLabelText(QStringLiteral("Working on the databases..."));
    dialog.setCancelButton(nullptr);
    // A 0..0 range makes the bar a busy indicator without a value.
    dialog.setRange(0, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QEventLoop loop;
    // Input reaches only the dialog once it shows, as it is modal: its Cancel then.
    bool takesInput = false;
    // The timer's context is the dialog, so work ending within kShowAfterMs destroys the dialog
    // first and the lambda never runs. For abandonable work, leaving the loop makes the while
    // below re-enter it with AllEvents.
    QTimer::singleShot(kShowAfterMs, &dialog, [&] {
        showOver(dialog, window);
        if (abandonable) {
            takesInput = true;
            loop.exit();
        }
    });
    // Cancel is offered only for abandonable work whose project database is open; otherwise
    // connection stays null and the dialog has no button.
    const zentrel::SqlDatabasePtr project = abandonable ? db.ProjectDB() : nullptr;
    const zentrel::SqlConnectionPtr connection =
        project && project->isOpen() ? project->sharedConnection() : nullptr;
    if (connection) {
        dialog.setCancelButtonText(QStringLiteral("Cancel"));
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
            connection->setAbandoned(true);
            takesInput = false; // the dialog is gone: the window waits for the work's end
            loop.exit();
        });
    }
    // WorkStep is emitted on the worker thread; the queued connection moves each label change onto
    // the user-interface thread.
    const auto steps = QObject::connect(&db, &zentrel::DBaser::WorkStep, &dialog,
                                        &QProgressDialog::setLabelText, Qt::QueuedConnection);
    const CloseHold hold(window);

    // Before the loop runs the research timers' ticks.
    const zentrel::DBaser::Busy busy(db);

    std::atomic<bool> done = false;
    std::exception_ptr failure;
    // The lambda captures locals by reference, so join must come before any of them leave scope,
    // on failure too.
    std::thread worker([&] {
        // The user waits for the work as on the user-interface thread.
        const zentrel::LockWait wait(zentrel::LockWait::ForUser);
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Each exit or quit returns from exec, and the loop is re-entered with the current flags until
    // done. The worker's queued quit wakes exec even when done was set before exec began.
    while (!done)
        loop.exec(takesInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    // The abandoned mark is cleared only after join, so the work's remaining statements still see
    // it while later work on the shared connection does not.
    if (connection)
        connection->setAbandoned(false);
    QObject::disconnect(steps);
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
}

void DatabaseWork::runCancellable(QWidget* window, const QString& label,
                                  const std::function<void(const GoOn&)>& work)
{
    // GoOn maps any total onto these 1000 steps.
    constexpr int kSteps = 1000;
    QProgressDialog dialog(window);
    dialog.setWindowTitle(StringTable::text(110));
    dialog.setLabelText(label);
    dialog.setRange(0, kSteps);
    dialog.setValue(0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Keeps QProgressDialog from showing itself on setValue after its own delay, so only the timer
    // below decides when it appears and when input is let through.
    dialog.setMinimumDuration(std::numeric_limits<int>::max()); // shown by the timer below
    std::atomic<bool> cancelled{false};
    std::atomic<int> shownStep{0};
    const CloseHold hold(window);

    QEventLoop loop;
    bool done = false;
    // Input waits until the dialog shows; from then on the dialog takes it (Cancel, Esc), and
    // once it is cancelled (and hidden) input waits again until the work has stopped.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
    const auto cancel = [&] {
        cancelled = true;
        flags = QEventLoop::ExcludeUserInputEvents;
        loop.quit();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, cancel);
    // Both signals lead to the same cancel, so whichever the dialog emits stops the work; running
    // it twice changes nothing.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, cancel);
    QTimer::singleShot(kShowAfterMs, &dialog, [&] {
        // A cancel before the delay keeps the dialog hidden and input blocked.
        if (cancelled)
            return;
        showOver(dialog, window);
        flags = QEventLoop::AllEvents;
        loop.quit();
    });
    // Runs on the worker thread. For 3 done of 8, step = 3000 / 8 = 375; a total of zero or less
    // gives 0. Because of exchange, an update is posted only when the step changes, so frequent
    // calls do not flood the event queue.
    const GoOn goOn = [&](qint64 stepDone, qint64 total) {
        const int step = total > 0 ? static_cast<int>(stepDone * kSteps / total) : 0;
        if (shownStep.exchange(step) != step) {
            QMetaObject::invokeMethod(
                &dialog,
                [&dialog, step] {
                    // An update queued before a cancel must not set the bar again afterwards.
                    if (!dialog.wasCanceled())
                        dialog.setValue(step);
                },
                Qt::QueuedConnection);
        }
        return !cancelled;
    };
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(goOn);
        } catch (...) {
            failure = std::current_exception();
        }
        // done is a plain bool, so this queued call sets it on the user-interface thread rather
        // than on the worker.
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                done = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    while (!done)
        loop.exec(flags);
    worker.join();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
}

void DatabaseWork::takeOver(QWidget* window, zentrel::DBaser& db)
{
    // With a QPointer, a window destroyed later gives run a null parent instead of a dangling one;
    // db is held by reference and must outlive the runner.
    const QPointer<QWidget> over(window);
    db.setWorkRunner(
        [over, &db](const std::function<void()>& work) { run(over.data(), db, work, true); });
}
