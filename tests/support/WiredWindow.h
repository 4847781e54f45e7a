#pragma once

#include <memory>

#include <QString>

#include "app/ProgramWiring.h"
#include "app/shell/FMain.h"
#include "app/shell/MsgScript.h"
#include "tests/support/ShellTestPage.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

// What the program puts a main window together with: a temporary data folder, a script that
// answers every box, and the program's wiring.
class WiredProgram {
public:
    // Wires the window as the program does; with a log name, gives it a new log in the data
    // folder under that name, as the start-up does.
    void wire(FMain& window, const QString& logName = {});
    // Gives the window pages that record what it calls in place of its own (the help page stays
    // real); pages holds them by number as the window makes them.
    void useTestPages(FMain& window);

    TempHome home;
    MsgScript script;
    ProgramWiring wiring;
    // The log the last wiring gave, if any.
    std::shared_ptr<zentrel::CLog> log;
    ShellTestPage* pages[FMain::kPageCount + 1] = {};
};

// The main window wired as the program wires it, not yet loaded: a test sets up the folder, the
// pages or the environment first, then calls Form_Load as the start-up does.
class WiredWindow : public WiredProgram {
public:
    explicit WiredWindow(const QString& logName = {}) { wire(window, logName); }

    FMain window;
};

} // namespace testsupport
