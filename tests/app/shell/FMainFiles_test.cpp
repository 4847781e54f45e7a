/*
 * Tests how the main window names, creates and opens project and cache files through its menus.
 * Files starts a wired window on a temporary home with recording pages, writes one log line, loads
 * the window, and clears the script so that only messages from each case's own steps are counted.
 * Cases queue a file name and answers on the script, trigger a menu item, and then check the
 * messages, the files on disk, the settings and what the database has open. cacheRows reads a
 * cache file straight through its own connection.
 */
#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "app/keywords/KWProgramServices.h"
#include "app/shell/FMain.h"
#include "app/shell/MsgScript.h"
#include "app/shell/ProgramSettings.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"
#include "engine/platform/SqlConnection.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WiredWindow.h"

// gtest prints a QString in failure messages through this overload, as quoted UTF-8 text instead
// of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The main window on a temporary data folder with recording pages.
struct Files : testsupport::WiredWindow {
    Files()
        : WiredWindow(QStringLiteral("QuintaraKeywords.log"))
    {
        // One entry is written so the log file exists on disk from the start, as the first case
        // expects.
        log->Write(0, QStringLiteral("start"), 5, QStringLiteral("test"));
        useTestPages(window);
        EXPECT_TRUE(window.Form_Load());
        // Messages shown while loading are dropped, so each case counts only its own.
        script.clear();
    }
    QString inProjectFolder(const QString& name) const
    {
        return QDir(ProgramSettings::projectFolder()).filePath(name);
    }
};

int cacheRows(const QString& file)
{
    auto connection = zentrel::SqlConnection::open(file);
    auto select = connection->prepare("SELECT count(*) FROM Cache");
    // -1 when the count query returns no row.
    return select.next() ? select.int32(0) : -1;
}

} // namespace

TEST(FMainFiles, NewProjectRefusesEveryOpenFile)
{
    Files f;
    const QString cache = f.window.cacheFileName();
    const QString project = f.window.currentProjectFileName();
    const QString log = f.home.file("QuintaraKeywords.log");
    // The cache, the project and the log are all open files. Each must get the first question and
    // then a refusal that names it.
    for (const QString& open : {cache, project, log}) {
        f.script.clear();
        f.script.file(open);
        f.script.answer(MsgService::OK);
        f.window.menuItem("mnuNewProject")->trigger();
        const auto messages = f.script.shown(MsgService::Kind::Message);
        ASSERT_EQ(messages.size(), 2) << open.toStdString();
        EXPECT_EQ(messages.at(0).style, 49);
        EXPECT_EQ(messages.at(1).style, 48);
        EXPECT_TRUE(messages.at(1).prompt.contains(open));
    }
    EXPECT_TRUE(QFile::exists(log));
    // A count of 0 shows the cache file is still a cache with its table and was not overwritten.
    EXPECT_EQ(cacheRows(cache), 0); // still the cache, with its table
    EXPECT_EQ(f.window.database()->CacheDBFilename(), cache);
    EXPECT_EQ(f.window.database()->ProjectDBFilename(), project);
    EXPECT_EQ(f.window.currentProjectFileName(), project);
    EXPECT_EQ(ProgramSettings::project().value_or(QString()), project);
}

TEST(FMainFiles, NamesTypedWithoutAnExtensionGetTheFiltersOwn)
{
    Files f;
    struct Case {
        const char* menu;
        const char* typed;
        const char* stored;
    };
    // A typed name without an extension gets the filter's, .vxp for projects and .vxc for caches.
    // "Garden.Plan" already has an extension and is stored as typed.
    const Case cases[] = {
        {"mnuNewProject", "Garden Shop", "Garden Shop.vxp"},
        {"mnuNewProject", "Garden.Plan", "Garden.Plan"}, // an extension of its own stays
        {"mnuConnecttoCache", "Shared Counts", "Shared Counts.vxc"},
        {"mnuOpenProject", "Garden Shop", "Garden Shop.vxp"},
    };
    for (const Case& c : cases) {
        f.script.file(f.inProjectFolder(QString::fromLatin1(c.typed)));
        f.script.answer(MsgService::OK); // the new cache's question
        f.window.menuItem(QString::fromLatin1(c.menu))->trigger();
        const QString stored = f.inProjectFolder(QString::fromLatin1(c.stored));
        EXPECT_TRUE(QFile::exists(stored)) << c.stored;
        // Only where an extension was added must the bare typed name be absent as a file.
        if (qstrcmp(c.typed, c.stored) != 0) {
            EXPECT_FALSE(QFile::exists(f.inProjectFolder(QString::fromLatin1(c.typed)))) << c.typed;
        }
    }
    // The open step reached the Garden Shop.vxp made by the first case, and the cache step left
    // the new cache connected.
    EXPECT_EQ(f.window.currentProjectFileName(), f.inProjectFolder("Garden Shop.vxp"));
    EXPECT_EQ(f.window.cacheFileName(), f.inProjectFolder("Shared Counts.vxc"));
}

TEST(FMainFiles, FilesAnEarlierBuildMadeWithoutAnExtensionAreReachedAsTyped)
{
    Files f;
    // A project with one keyword and a cache with one count, named without extensions.
    const QString project = f.inProjectFolder("Garden Shop");
    const QString cache = f.inProjectFolder("My Counts");
    const QString old = f.inProjectFolder("Old Plan");
    {
        // A separate DBaser with its own log makes files without extensions. It adds one cache
        // row, opens Old Plan and then the project, adds one keyword, and closes everything before
        // the window opens the files.
        zentrel::DBaser earlier;
        earlier.Init(std::make_shared<zentrel::CLog>());
        earlier.OpenCacheDB(cache);
        earlier.CacheDB()->addRow("Cache", {"KW", "Count"}, {"garden shop", 70});
        earlier.OpenProjectDB(old);
        earlier.OpenProjectDB(project);
        earlier.ProjectDB()->addRow("Keyword", {"KW", "Normalized"},
                                    {"garden shop", "garden shop"});
        earlier.Finalize();
    }
    f.script.file(project);
    f.window.menuItem("mnuOpenProject")->trigger();
    // No message: the file is used as typed, neither refused nor recreated.
    EXPECT_TRUE(f.script.shown(MsgService::Kind::Message).isEmpty());
    EXPECT_EQ(f.window.currentProjectFileName(), project);
    EXPECT_EQ(f.window.database()->ProjectDBFilename(), project);
    EXPECT_EQ(ProgramSettings::project().value_or(QString()), project);
    EXPECT_EQ(f.window.database()->ProjectDB()->scalar("SELECT count(*) FROM Keyword").toInt(), 1);

    f.script.file(cache);
    f.window.menuItem("mnuConnecttoCache")->trigger();
    EXPECT_TRUE(f.script.shown(MsgService::Kind::Message).isEmpty()); // no offer to create one
    EXPECT_EQ(f.window.cacheFileName(), cache);
    EXPECT_EQ(ProgramSettings::cache().value_or(QString()), cache);
    // A size of 1 shows the earlier row was read, so the file was opened and not recreated.
    EXPECT_EQ(f.window.database()->CacheSize(), 1);
    EXPECT_EQ(f.window.windowTitle(), "Quintara Keywords - Garden Shop (My Counts)");

    // New Project on such a name asks before it replaces that file.
    f.script.file(old);
    // Cancel answers the replace question, so nothing changes.
    f.script.answer(MsgService::Cancel);
    f.window.menuItem("mnuNewProject")->trigger();
    const auto asked = f.script.shown(MsgService::Kind::Message);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).style, 49);
    // The prompt quotes the path exactly as given, with no extension added.
    EXPECT_TRUE(asked.at(0).prompt.contains("'" + old + "'"));
    EXPECT_EQ(f.window.currentProjectFileName(), project);

    // None of the bare names gained a twin with an extension on disk.
    for (const char* made : {"Garden Shop.vxp", "My Counts.vxc", "Old Plan.vxp"})
        EXPECT_FALSE(QFile::exists(f.inProjectFolder(made))) << made;
}

TEST(FMainFiles, TheExportsSaveGivesTxtAndStartsInAFolderThatExists)
{
    const testsupport::TempHome home;
    MsgScript script;
    // The services are tested apart from the window, and the script answers their save dialog.
    KWProgramServices services(std::make_shared<zentrel::CLog>());
    script.file(home.file(QStringLiteral("garden words")));
    // A bare name gets .txt from the filter, while garden.csv keeps its own extension.
    EXPECT_EQ(services.SaveFileName(nullptr, QStringLiteral("Text Document (*.txt)")),
              home.file(QStringLiteral("garden words.txt")));
    script.file(home.file(QStringLiteral("garden.csv")));
    EXPECT_EQ(services.SaveFileName(nullptr, QStringLiteral("Text Document (*.txt)")),
              home.file(QStringLiteral("garden.csv")));
    ASSERT_EQ(script.shown(MsgService::Kind::SaveFile).size(), 2);
    // The documents folder when there is one, else the home folder.
    const QString folder = script.shown(MsgService::Kind::SaveFile).first().folder;
    // Whichever folder the dialog started in must exist.
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}
