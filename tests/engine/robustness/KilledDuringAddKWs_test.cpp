/*
 * Runs this test binary again as a child process that adds keyword batches to a temporary project
 * without end, then kills it in the middle of a call and checks what it left. The child and the
 * parent share only the folder, named through an environment variable, and a progress file of
 * "begin N" and "done N" lines. The parent reads that file to choose the moment to kill. It then
 * checks both database files with a bare SQLite connection. Finally it reopens them through DBaser
 * and counts the keywords of every batch marked done.
 */
#include <cstdio>
#include <memory>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/database/DBaser.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/CLog.h"
#include "tests/support/TestSupport.h"

using namespace zentrel;

namespace {
// The child test runs only when this variable names a folder, so an ordinary test run skips the
// endless loop.
const char* const kChildFolder = "QUINTARA_KILL_CHILD_FOLDER";
// Keywords per AddKWs call; the final count check relies on each batch adding exactly this many.
constexpr int kBatch = 5000;

// Distinct for every batch and index, for example batch 2, index 7 gives "killed b2 k7", so no
// batch's keywords overlap another's.
QString keywordOf(int batch, int i)
{
    return QStringLiteral("killed b%1 k%2").arg(batch).arg(i);
}

// The operation's description is the only thing the parent uses to find a batch's keywords again.
QString descriptionOf(int batch)
{
    return QStringLiteral("Batch %1").arg(batch);
}

// Gives an empty list while the child has not yet created the file; SkipEmptyParts drops the empty
// piece after the final newline.
QStringList progressOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What SQLite's integrity check says of a file, opened on its own.
QString integrityOf(const QString& file)
{
    // Opened read-write without the create flag, so a missing file reports "cannot open" instead
    // of producing an empty database.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    QString result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        // The check can return several rows; they are joined, so a sound file gives exactly "ok".
        while (sqlite3_step(statement) == SQLITE_ROW)
            result +=
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The default cache and project in the folder, with a log there.
void openIn(DBaser& db, const QString& folder)
{
    // The child and the parent use the same file names, so the parent reopens exactly what the
    // killed child wrote.
    db.Init(testsupport::openLog(folder));
    db.OpenCacheDB(folder + "/Default Cache.vxc");
    db.OpenProjectDB(folder + "/First Project.vxp");
}
} // namespace

// The child: adds batch after batch, each under its own operation, noting each call before it
// starts and once it has returned, until it is killed.
TEST(KilledDuringAddKWsChild, AddUntilKilled)
{
    const QString folder = QString::fromLocal8Bit(qgetenv(kChildFolder));
    if (folder.isEmpty())
        GTEST_SKIP() << "only run as the child of the kill test";
    DBaser db;
    openIn(db, folder);
    // Only the child sets up the master data; the parent just reopens the files.
    db.InitMaster();
    QFile progress(folder + "/progress.txt");
    // Unbuffered, so each line is in the file before the next step; a "done" line therefore means
    // AddKWs had really returned before the kill.
    ASSERT_TRUE(progress.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (int batch = 0; batch < 100000; ++batch) {
        CKeyedCollection keywords;
        for (int i = 0; i < kBatch; ++i)
            keywords.Add(keywordOf(batch, i));
        CDataNode operation;
        operation.Attributes().Add(QStringLiteral("Description"), descriptionOf(batch));
        progress.write("begin " + QByteArray::number(batch) + '\n');
        db.AddKWs(keywords, operation);
        progress.write("done " + QByteArray::number(batch) + '\n');
    }
}

// A process killed in the middle of a bulk addition leaves both files sound, and every batch
// whose AddKWs had returned is there after reopening, linked to its operation.
TEST(KilledDuringAddKWs, BothFilesPassTheIntegrityCheckAndEveryReturnedBatchIsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    QProcess child;
    // Starts this same executable again; the filter limits it to the child test.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--gtest_filter=KilledDuringAddKWsChild.AddUntilKilled"});
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, folder);
    child.setProcessEnvironment(env);
    // The child's error output appears in the parent's, while its standard output is kept for the
    // failure message if the wait times out.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    const QString progressFile = folder + "/progress.txt";
    // Between 3 and 7 returned batches, so the kill point varies from run to run.
    const int wanted = 3 + QRandomGenerator::global()->bounded(5);
    // Killed once a few batches have returned, while the next call runs.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QStringList lines = progressOf(progressFile);
            // At least wanted begin/done pairs, with a "begin" last, so the next call is running;
            // for wanted 4 the earliest match is nine lines ending "begin 4".
            return lines.size() >= 2 * wanted && lines.last().startsWith("begin");
        },
        std::chrono::seconds(120)))
        << child.readAllStandardOutput().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // A crash exit shows the child died from the kill and did not finish on its own.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QStringList done = progressOf(progressFile).filter(QRegularExpression("^done "));
    done.replaceInStrings("done ", QString());

    // Checked before DBaser reopens the files, so the check sees them as the killed process left
    // them.
    EXPECT_EQ(integrityOf(folder + "/Default Cache.vxc"), "ok");
    EXPECT_EQ(integrityOf(folder + "/First Project.vxp"), "ok");

    DBaser db;
    openIn(db, folder);
    const SqlDatabasePtr project = db.ProjectDB();
    // Each returned batch must have all its keywords joined through KeywordOperation to the
    // operation with its description.
    for (const QString& line : done) {
        const int batch = line.toInt();
        EXPECT_EQ(
            project
                ->scalar(QStringLiteral("SELECT count(*) FROM Keyword INNER JOIN KeywordOperation "
                                        "ON pkKeyword = fkKeyword INNER JOIN Operation ON "
                                        "fkOperation = pkOperation WHERE Description = ?1"),
                         {descriptionOf(batch)})
                .toInt(),
            kBatch)
            << "batch " << batch;
    }
    const int keywords = project->scalar(QStringLiteral("SELECT count(*) FROM Keyword")).toInt();
    std::printf("[figures] killed after %lld returned calls of %d keywords; %d keywords stored\n",
                static_cast<long long>(done.size()), kBatch, keywords);
    // One batch more than the done count is allowed, because the killed call may have committed
    // before it could write its "done" line; any other total means a partial batch was stored.
    EXPECT_TRUE(keywords == done.size() * kBatch || keywords == (done.size() + 1) * kBatch)
        << "whole batches only: " << keywords;
    db.Finalize();
}
