#pragma once

#include <functional>

#include <QtGlobal>

class QString;
class QWidget;

namespace zentrel {
class DBaser;
}

// Long work on the engine's databases (an older file's first open, the copy of every count) run
// on a thread of its own while the user-interface thread keeps the window painted. When the work
// takes over half a second a progress dialog names the step the engine reports. User input waits
// until the work is done; a close of the window asked for meanwhile comes after it. What the
// work raises reaches the caller as it was raised. Work that can be abandoned safely gets a
// Cancel on the dialog, which makes its statements fail.
class DatabaseWork {
public:
    // The dialog's delay.
    static constexpr int kShowAfterMs = 500;

    static void run(QWidget* window, zentrel::DBaser& db, const std::function<void()>& work,
                    bool abandonable = false);
    // Called by cancellable work as it goes on, from its thread, with what is done of the
    // total; false once the user pressed Cancel.
    using GoOn = std::function<bool(qint64 done, qint64 total)>;
    // The same with the label, a progress bar and Cancel, which the dialog takes input for once
    // it shows (the window stays blocked by it). The work decides what a cancel leaves.
    static void runCancellable(QWidget* window, const QString& label,
                               const std::function<void(const GoOn&)>& work);
    // From now on the engine's long refresh work (the copy of every count after another
    // connection wrote) runs this way too, over the window, with a Cancel.
    static void takeOver(QWidget* window, zentrel::DBaser& db);
};
