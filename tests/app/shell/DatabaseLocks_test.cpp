// The program's databases stay locked while it runs: every command that shows a file dialog
// over their folder or opens a file the user picks leaves the locks of the database connections
// in place, so that another SQLite client never takes the files for unused.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <iostream>
#include <string>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/ProgramWiring.h"
#include "app/collect/FImportFromCache.h"
#include "app/feedback/SurveyStatistics.h"
#include "app/keywords/FAddKWs.h"
#include "app/keywords/FExportParams.h"
#include "app/keywords/KWPageHost.h"
#include "app/keywords/ucKW.h"
#include "app/shell/FMain.h"
#include "app/shell/MsgScript.h"
#include "app/shell/ProgramSettings.h"
#include "app/shell/Tab.h"
#include "engine/database/DBaser.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/CLog.h"
#include "engine/platform/Folders.h"
#include "tests/support/Child.h"
#include "tests/support/OnModal.h"
#include "tests/support/TestSupport.h"

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The process that holds a lock on the file which would keep another process from writing
// it, as another process sees it: 0 when none does, -1 when the file cannot be asked.
pid_t lockHolder(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe in the child of a process with threads.
        pid_t holder = -1;
        const int fd = ::open(path.constData(), O_RDONLY);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0)
            holder = lock.l_type == F_UNLCK ? 0 : lock.l_pid;
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &holder, sizeof holder);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    pid_t holder = -1;
    if (child < 0 || ::read(pipeEnds[0], &holder, sizeof holder) != sizeof holder)
        holder = -1;
    ::close(pipeEnds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return holder;
}

// What another SQLite client does: opens the file, reads, closes it.
int keywordsByAnotherClient(const QString& project)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(project).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Keyword", -1, &select, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW)
            count = sqlite3_column_int(select, 0);
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return count;
}

void storeKeyword(zentrel::DBaser& db, const QString& kw)
{
    zentrel::CKeyedCollection kws;
    kws.Add(kw);
    zentrel::CDataNode operation;
    db.AddKWs(kws, operation);
}

// The program's main window with its own pages on the data folder QUINTARA_HOME names; every
// file dialog is shown over its folder before the script answers it.
struct Program {
    MsgScript script;
    ProgramWiring wiring;
    FMain window;

    Program()
    {
        script.showFileDialogs(true);
        wiring.wire(window);
        window.setLog(testsupport::openLog(zentrel::Folders::dataFolder(),
                                           QStringLiteral("QuintaraKeywords.log")));
        EXPECT_TRUE(window.Form_Load());
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static QString inProjectFolder(const QString& name)
    {
        return QDir(ProgramSettings::projectFolder()).filePath(name);
    }
    void run(const char* menu) { window.menuItem(QString::fromLatin1(menu))->trigger(); }
    ucKW* rawPage() const
    {
        auto* host = dynamic_cast<KWPageHost*>(window.pageWidget(Tab::Raw));
        return host ? testsupport::child<ucKW>(host, "kwPage") : nullptr;
    }
};

// This test program in a process of its own that runs DISABLED_ProcessOfItsOwn in the role.
void startRole(QProcess& process, const char* role)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUINTARA_LOCKS_ROLE"), QString::fromLatin1(role));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=DatabaseLocks.DISABLED_ProcessOfItsOwn")});
}

// What the role's process said of its counts, once it ended.
QByteArray runRole(QProcess& process, const char* role)
{
    startRole(process, role);
    if (!process.waitForFinished(60000))
        return "did not end";
    QByteArray said;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("counted"))
            said += line + '\n';
    }
    return said;
}

QString writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

} // namespace

TEST(DatabaseLocks, EveryCommandThatShowsAFileDialogOrOpensAFileLeavesBothFilesLocked)
{
    const testsupport::TempHome home;
    Program p;
    const pid_t self = ::getpid();
    const auto expectLocked = [&](const char* after) {
        const QString project = p.window.currentProjectFileName();
        const QString cache = p.window.cacheFileName();
        EXPECT_EQ(lockHolder(project), self) << after << ": " << project.toStdString();
        EXPECT_EQ(lockHolder(cache), self) << after << ": " << cache.toStdString();
    };
    expectLocked("start");
    const QString firstProject = p.window.currentProjectFileName();
    const QString defaultCache = p.window.cacheFileName();

    p.script.file(Program::inProjectFolder("Garden Shop.vxp"));
    p.run("mnuNewProject");
    expectLocked("New Project");

    p.script.file(firstProject);
    p.run("mnuOpenProject");
    ASSERT_EQ(p.window.currentProjectFileName(), firstProject);
    expectLocked("Open Project");

    p.script.file(Program::inProjectFolder("Shared Counts.vxc"));
    p.script.answer(MsgService::OK);
    p.run("mnuConnecttoCache");
    ASSERT_EQ(p.window.cacheFileName(), Program::inProjectFolder("Shared Counts.vxc"));
    expectLocked("Connect To Database, a new database");

    p.script.file(defaultCache);
    p.run("mnuConnecttoCache");
    ASSERT_EQ(p.window.cacheFileName(), defaultCache);
    expectLocked("Connect To Database, back to the default one");

    // The open files themselves are refused before they are read.
    for (const QString& open : {firstProject, defaultCache}) {
        p.script.clear();
        p.script.file(open);
        p.run("mnuImportKeywords");
        const auto messages = p.script.shown(MsgService::Kind::Message);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).prompt.contains(open)) << messages.at(0).prompt.toStdString();
        expectLocked("Import Keywords of an open database");
    }

    // "Beautiful garden" in Greek: its final sigma is how it is shown and exported.
    p.script.file(writeText(Program::inProjectFolder("garden words.txt"),
                            "blue garden chairs\n\xCE\x9A\xCE\xAE\xCF\x80\xCE\xBF\xCF\x82 "
                            "\xCE\xA9\xCF\x81\xCE\xB1\xCE\xAF\xCE\xBF\xCF\x82\n"));
    testsupport::onModal<FAddKWs>([](FAddKWs* dialog) {
        // Its activation resets what it was told before.
        testsupport::waitUntil([dialog] { return dialog->isActiveWindow(); });
        testsupport::child<QCheckBox>(dialog, "chkSetRank")
            ->setChecked(false); // candidates, for the export below
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    });
    p.run("mnuImportKeywords");
    ASSERT_EQ(p.window.database()->GetCount(123), 2);
    expectLocked("Import Keywords");

    ucKW* raw = p.rawPage();
    ASSERT_NE(raw, nullptr);
    raw->Refresh();
    // Looked at, not read: this process is the program, and a descriptor of its own closed on
    // the file would drop the locks.
    const QFileInfo projectBefore(firstProject);
    const QString exported = Program::inProjectFolder("exported.txt");
    for (const QString& target : {firstProject, exported}) {
        p.script.clear();
        p.script.file(target);
        testsupport::onModal<FExportParams>([](FExportParams* dialog) { dialog->accept(); });
        raw->mnuExportAll_Click();
        expectLocked("Export");
    }
    EXPECT_EQ(p.script.shown(MsgService::Kind::Message).size(), 0); // the second export
    QFile exportedFile(exported);
    ASSERT_TRUE(exportedFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(exportedFile.readAll())
            .contains(QString::fromUtf8("\xCE\xBA\xCE\xAE\xCF\x80\xCE\xBF\xCF\x82 "
                                        "\xCF\x89\xCF\x81\xCE\xB1\xCE\xAF\xCE\xBF\xCF\x82")));
    const QFileInfo projectAfter(firstProject);
    EXPECT_EQ(projectAfter.size(), projectBefore.size()); // the first export wrote nothing there
    EXPECT_EQ(projectAfter.lastModified(), projectBefore.lastModified());

    p.run("mnuRefreshSearchesCounts");
    expectLocked("Refresh Searches Counts");

    // An older project: the template as earlier builds left it, upgraded at its open.
    const QString older = Program::inProjectFolder("Older.vxp");
    ASSERT_TRUE(QFile::copy(zentrel::Folders::binaryFolder() + "/Project.tdb", older));
    QFile::setPermissions(older, QFile::permissions(older) | QFileDevice::WriteOwner);
    p.script.file(older);
    p.run("mnuOpenProject");
    ASSERT_EQ(p.window.currentProjectFileName(), older);
    expectLocked("Open Project of an older file");

    // The survey runs in a program of its own (the uninstaller's), while this one may run.
    QProcess survey;
    EXPECT_EQ(runRole(survey, "survey"), "counted 6\n");
    expectLocked("the survey's counts");
}

// Run by the tests in a process of their own, on their data folder. "survey": the uninstall
// survey's counts. "switch": the program switches its cache and back, then stores a keyword when
// told to, and waits to be killed.
TEST(DatabaseLocks, DISABLED_ProcessOfItsOwn)
{
    const QByteArray role = qgetenv("QUINTARA_LOCKS_ROLE");
    if (role == "survey") {
        zentrel::CAttributes record;
        SurveyStatistics::Add(record, std::make_shared<zentrel::CLog>());
        std::cout << "counted " << record.Count() << std::endl;
        return;
    }
    if (role != "switch")
        GTEST_SKIP();
    Program p;
    storeKeyword(*p.window.database(), QStringLiteral("stored before the switch"));
    const QString defaultCache = p.window.cacheFileName();
    p.script.file(Program::inProjectFolder("Shared Counts.vxc"));
    p.script.answer(MsgService::OK);
    p.run("mnuConnecttoCache");
    p.script.file(defaultCache);
    p.run("mnuConnecttoCache");
    std::cout << "switched" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    storeKeyword(*p.window.database(), QStringLiteral("stored after the other client"));
    std::cout << "stored" << std::endl;
    std::getline(std::cin, line); // killed meanwhile
}

TEST(DatabaseLocks, AKeywordStoredAfterACacheSwitchAndAnotherClientSurvivesAKill)
{
    const testsupport::TempHome home;
    QProcess program;
    startRole(program, "switch");
    ASSERT_TRUE(program.waitForStarted());
    QByteArray said;
    const auto waitFor = [&](const char* word) {
        return testsupport::waitUntil(
                   [&] {
                       said += program.readAllStandardOutput();
                       return said.contains(word) || program.state() == QProcess::NotRunning;
                   },
                   std::chrono::seconds(60)) &&
               said.contains(word);
    };
    ASSERT_TRUE(waitFor("switched")) << said.toStdString();

    const QString project = Program::inProjectFolder("First Project.vxp");
    EXPECT_EQ(lockHolder(project), program.processId());
    EXPECT_EQ(keywordsByAnotherClient(project), 1);
    program.write("add\n");
    ASSERT_TRUE(waitFor("stored")) << said.toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(project).constData(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT KW FROM Keyword ORDER BY pkKeyword", -1, &select, nullptr),
        SQLITE_OK);
    QStringList kept;
    while (sqlite3_step(select) == SQLITE_ROW)
        kept << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    EXPECT_EQ(kept, QStringList({"stored before the switch", "stored after the other client"}));
}
