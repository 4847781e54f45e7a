/*
 * Wires a test main window the way the program does, optionally with a fresh log in the temporary
 * home, and can swap its pages for recording test pages.
 */
#include "tests/support/WiredWindow.h"

#include "app/shell/ucHelp.h"

namespace testsupport {

void WiredProgram::wire(FMain& window, const QString& logName)
{
    wiring.wire(window);
    if (logName.isEmpty())
        return;
    log = openLog(home.path(), logName);
    window.setLog(log);
}

void WiredProgram::useTestPages(FMain& window)
{
    window.setPageFactory([this](int number, QWidget* parent) -> QWidget* {
        if (number == 1)
            return new ucHelp(parent);
        // Every page number except 1 gets a test page, kept in pages so tests can inspect it.
        pages[number] = new ShellTestPage(parent);
        return pages[number];
    });
}

} // namespace testsupport
