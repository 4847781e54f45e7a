/*
 * Runs the keyword export end to end with scripted modal handlers and checks only the Save dialog
 * it opens. The export parameters dialog is accepted with its OK button. The Save dialog that
 * follows is inspected for its starting folder and proposed name, then Enter is pressed in its
 * name field. If the dialog is still open after Enter, it is rejected so the export call can
 * return. Each case builds a fresh temporary home, points HOME at it and passes an empty value for
 * XDG_CONFIG_HOME, so only the case's own setup decides the folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/keywords/FExportParams.h"
#include "app/keywords/KWExporter.h"
#include "app/keywords/KWProgramServices.h"
#include "engine/platform/CLog.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/Child.h"
#include "tests/support/OnModal.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace {

// The export's Save dialog opens in the user's documents folder when there is one, else in the
// home folder, with no file name proposed: Enter alone saves nothing.
TEST(KWExporter, TheSaveStartsWithoutANameInTheDocumentsOrTheHomeFolder)
{
    // One row per setup. The user-dirs.dirs line and the made folder are independent, so a named
    // folder can be configured yet absent on disk.
    const struct {
        const char* name;
        const char* userDirs; // the documents line of user-dirs.dirs; null for no file
        const char* made;     // the folder made under the home folder; null for none
        const char* startsIn; // under the home folder; empty for the home folder itself
    } cases[] = {
        {"no documents folder", nullptr, nullptr, ""},
        {"a documents folder", nullptr, "Documents", "Documents"},
        {"a named documents folder", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "Papers", "Papers"},
        {"a named documents folder that is missing", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         nullptr, ""},
    };
    const testsupport::TempHome data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir homeDir;
        // The canonical path is used so that comparing it with the dialog's absolute folder is not
        // thrown off when the temporary folder is reached through a link.
        const QString home = QDir(homeDir.path()).canonicalPath();
        const testsupport::ScopedEnv homeEnv("HOME", home.toUtf8());
        const testsupport::ScopedEnv configEnv("XDG_CONFIG_HOME", QByteArray());
        // A named documents folder is only reachable through .config/user-dirs.dirs under the new
        // home, which is why the .config folder is made first.
        if (c.userDirs != nullptr) {
            QDir(home).mkpath(QStringLiteral(".config"));
            QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(c.userDirs);
        }
        if (c.made != nullptr)
            QDir(home).mkpath(QString::fromUtf8(c.made));
        // An empty startsIn means the home folder itself. For example, "Papers" expects home +
        // "/Papers".
        const QString startsIn =
            *c.startsIn == '\0' ? home : home + u'/' + QString::fromUtf8(c.startsIn);

        QString folder;
        // This marker survives only if the Save dialog never appears, so that failure shows up as
        // a wrong name rather than as an empty one.
        QString proposed = QStringLiteral("(no dialog)");
        bool openAfterEnter = false;
        // Both handlers are registered before the export starts because each dialog is modal and
        // the call blocks until it closes. Each handler is keyed by its dialog type.
        testsupport::onModal<FExportParams>([](FExportParams* dialog) {
            testsupport::child<QPushButton>(dialog, "cmdOK")->click();
        });
        testsupport::onModal<QFileDialog>([&](QFileDialog* dialog) {
            folder = dialog->directory().absolutePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A second marker tells a dialog without a name field apart from one whose field is
            // empty.
            proposed = name != nullptr ? name->text() : QStringLiteral("(no name field)");
            if (name != nullptr)
                QTest::keyClick(name, Qt::Key_Return);
            // If the dialog is still visible after Enter, Enter saved nothing. Rejecting it then
            // lets ExportWords return.
            openAfterEnter = dialog->isVisible();
            if (openAfterEnter)
                dialog->reject();
        });
        KWProgramServices services(std::make_shared<zentrel::CLog>());
        // A single row of four texts, with a project file name from which a save name could have
        // been derived.
        KWExporter::ExportWords({{QStringLiteral("blue widgets"), QStringLiteral("4.1"),
                                  QStringLiteral("It's Mine!"), QStringLiteral("  2.3")}},
                                services, nullptr, QStringLiteral("Project.vxp"));
        EXPECT_EQ(folder, startsIn);
        EXPECT_EQ(proposed, QString());
        EXPECT_TRUE(openAfterEnter);
        const QStringList written = QDir(home).entryList({QStringLiteral("*.txt")}, QDir::Files);
        // No text file may appear, and any that did are named in the failure message.
        EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
    }
}

} // namespace
