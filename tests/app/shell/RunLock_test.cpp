// One program per data folder: a second start is told and ends, leaving the first alone; a lock
// left by a run that died does not count; a data folder that cannot be written or is full is
// told as such, not taken for a second start.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/ProgramWiring.h"
#include "app/shell/FMain.h"
#include "app/shell/MMain.h"
#include "app/shell/MsgScript.h"
#include "app/shell/ProgramSettings.h"
#include "engine/database/DBaser.h"
#include "engine/platform/Folders.h"
#include "engine/research/Scripting.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

const QString kAlreadyRunning = QStringLiteral("Quintara Keywords is already running.");
const char* const kFolderFault = "QUINTARA_TEST_FOLDER_FAULT";

QString lockFile()
{
    return zentrel::Folders::dataPath(QStringLiteral("VXWorking"));
}

// A second start: refused with the message, having started nothing.
void expectRefused()
{
    MsgScript script;
    ProgramWiring wiring;
    FMain second;
    wiring.wire(second);
    EXPECT_FALSE(second.Form_Load());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().prompt, kAlreadyRunning);
    EXPECT_EQ(script.shown().first().style, MsgService::Exclamation);
    EXPECT_EQ(second.scripting(), nullptr) << "no engine, no database opened";
}

} // namespace

TEST(RunLock, ASecondStartIsToldAndEndsAndTheFirstRunsOn)
{
    testsupport::TempHome home;
    MsgScript script;
    {
        ProgramWiring wiring;
        FMain first;
        wiring.wire(first);
        ASSERT_TRUE(first.Form_Load());
        const QString project = ProgramSettings::project().value_or(QString());
        expectRefused();
        {
            // A run that has held its lock for a long time still holds it.
            QFile lock(lockFile());
            ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                         QFileDevice::FileModificationTime));
        }
        expectRefused();
        EXPECT_TRUE(QFile::exists(lockFile()));
        ASSERT_NE(first.database(), nullptr);
        EXPECT_TRUE(first.database()->ProjectDBOpened());
        EXPECT_EQ(first.database()->GetCount(123), 0);
        EXPECT_EQ(ProgramSettings::project().value_or(QString()), project);
        first.close();
        EXPECT_FALSE(QFile::exists(lockFile())) << "the end lets the lock go";
    }
    ProgramWiring wiring;
    FMain next;
    wiring.wire(next);
    EXPECT_TRUE(next.Form_Load()) << "a start after the first ended";
    EXPECT_TRUE(script.shown().isEmpty());
}

// The program running in a process of its own holds the lock; killed, it leaves its lock file
// behind, which the next start takes over.
TEST(RunLock, TheLockOfARunningProgramHoldsAndThatOfAKilledOneDoesNot)
{
    testsupport::TempHome home;
    QTemporaryDir temp;
    ProgramRun program(home.path(), temp.path());
    ASSERT_TRUE(program.start());
    expectRefused();
    EXPECT_EQ(program.process().state(), QProcess::Running) << "the first runs on";

    program.process().kill();
    ASSERT_TRUE(program.process().waitForFinished());
    ASSERT_TRUE(QFile::exists(lockFile())) << "a killed run leaves its lock file";
    MsgScript script;
    ProgramWiring wiring;
    FMain next;
    wiring.wire(next);
    EXPECT_TRUE(next.Form_Load());
    EXPECT_TRUE(script.shown().isEmpty());
}

// The data folder on a small file system of its own, mounted in a user and mount namespace
// where this process is root, as a run before left it (its Project folder) or new, then made
// read-only (also with the lock file of a run that died in it) or filled up. Run only as the
// child of the test below.
TEST(RunLockFolderChild, StartOnTheFolder)
{
    const QByteArray fault = qgetenv(kFolderFault);
    if (fault.isEmpty())
        GTEST_SKIP() << "only run as the child of the folder test";
    const QString home = zentrel::Folders::dataFolder();
    const QByteArray path = QFile::encodeName(home);
    ASSERT_EQ(::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    if (fault != "fresh") {
        ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Project")));
    }
    if (fault == "stale") {
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("2147483646\nquintara-keywords\n\n");
    }
    if (fault == "full") {
        const QByteArray fillerPath = path + "/filler";
        const int filler = ::open(fillerPath.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(filler, 0);
        const QByteArray block(4096, 'f');
        while (::write(filler, block.constData(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(filler);
    } else {
        ASSERT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

    MsgScript script;
    ProgramWiring wiring;
    EXPECT_EQ(MMain::StartNormal(wiring.hooks()), nullptr);
    ASSERT_EQ(script.shown().size(), 1);
    const QString prompt = script.shown().first().prompt;
    EXPECT_NE(prompt, kAlreadyRunning);
    EXPECT_TRUE(prompt.contains(QLatin1Char('\'') + home + QLatin1Char('\'')))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(fault == "full" ? QStringLiteral("is full")
                                                : QStringLiteral("cannot be written")))
        << prompt.toStdString();
    EXPECT_EQ(script.shown().first().style, MsgService::Exclamation);
}

// A start on a data folder that cannot be written, used or new, with or without the lock file of
// a run that died, or on a full one, says what is wrong with the folder. Root writes where
// permissions forbid it, so the folder is a read-only or full mount, in a namespace of the child's
// own.
TEST(RunLock, AReadOnlyOrFullDataFolderIsToldAsSuch)
{
    const QString unshare = QStringLiteral("unshare");
    const QStringList inNamespace = {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                     QStringLiteral("--mount")};
    if (QProcess::execute(unshare, inNamespace + QStringList{QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no user namespaces on this machine";
    for (const char* fault : {"read-only", "fresh", "stale", "full"}) {
        QTemporaryDir temp;
        const QString home = temp.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(home));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTARA_HOME"), home);
        env.insert(QString::fromLatin1(kFolderFault), QString::fromLatin1(fault));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(unshare, inNamespace + QStringList{QCoreApplication::applicationFilePath(),
                                                       QStringLiteral("--gtest_filter="
                                                                      "RunLockFolderChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000)) << fault;
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << fault << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] RunLockFolderChild")))
            << fault << "\n"
            << output.toStdString();
    }
}
