// A big text through the add dialog, as File > Import Keywords brings it: the text goes into the
// box a piece at a time, OK is pressed once it is in, and the keywords are stored. A 1 ms timer
// on the user-interface thread records the longest stretch in which the thread did not return
// to its event loop. Beside it, the floors: the text put into a box in one call, and the rows
// inserted through raw SQLite.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "app/collect/AddKWsLoop.h"
#include "app/collect/CollectOwner.h"
#include "app/keywords/FAddKWs.h"
#include "app/shell/MMain.h"
#include "bench/support/BenchKeywords.h"
#include "bench/support/BenchSize.h"
#include "bench/support/StallMeter.h"
#include "engine/database/DBaser.h"
#include "engine/database/LargeWriteCache.h"
#include "engine/database/MParser.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/SqlTransaction.h"
#include "tests/support/Child.h"

namespace {

using zentrel::DBaser;

int g_megabytes = 64; // of text, one byte a character

class NoOwner final : public CollectOwner {
public:
    QWidget* Window() const override { return nullptr; }
    void RefreshTab(int) override {}
};

const QString& bigText()
{
    static const QString text = [] {
        const QStringList words = benchsupport::makeVocabulary(21);
        const qsizetype size = static_cast<qsizetype>(g_megabytes) << 20;
        QString all;
        all.reserve(size + 64);
        for (int i = 0; all.size() < size; ++i)
            all += benchsupport::makeKeyword(words, i) + QStringLiteral("\r\n");
        return all;
    }();
    return text;
}

// A fresh project and cache for every run.
struct Files {
    QTemporaryDir dir;
    DBaser db;
    Files()
    {
        db.OpenCacheDB(dir.filePath("bench.vxc"));
        db.OpenProjectDB(dir.filePath("bench.vxp"));
    }
};

void BM_FillAndStore(benchmark::State& state)
{
    const QString& text = bigText();
    MMain::DefaultSetRank = false;
    double longest = 0;
    double fillMs = 0;
    int over50 = 0;
    int over100 = 0;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto files = std::make_unique<Files>();
        NoOwner owner;
        QElapsedTimer clock;
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* dialog = qobject_cast<FAddKWs*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible() && !dialog->isLoading() &&
                testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled()) {
                fillMs = static_cast<double>(clock.elapsed());
                dialog->accept();
            }
        });
        state.ResumeTiming();
        clock.start();
        answer.start();
        benchsupport::StallMeter meter;
        AddKWsLoop(owner, nullptr, files->db).Run(AddKWsLoop::Source::TextFile, text);
        longest = meter.longest();
        over50 = meter.over(50);
        over100 = meter.over(100);
        state.PauseTiming();
        stored = files->db.ProjectDB()->scalar("SELECT count(*) FROM Keyword").toInt();
        files.reset();
        state.ResumeTiming();
    }
    state.counters["longest_pause_ms"] = longest;
    state.counters["pauses_over_50ms"] = over50;
    state.counters["pauses_over_100ms"] = over100;
    state.counters["fill_ms"] = fillMs;
    state.counters["stored"] = stored;
}

// The text into a shown box in one call: the box's own work, with the window held meanwhile.
void BM_FillBaseline(benchmark::State& state)
{
    QString plain = bigText();
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (auto _ : state) {
        QPlainTextEdit box;
        box.setLineWrapMode(QPlainTextEdit::NoWrap);
        box.show();
        box.setPlainText(plain);
        QApplication::processEvents();
        state.PauseTiming();
        box.hide();
        state.ResumeTiming();
    }
}

// Raw SQLite: the rows and their operation links inserted in one transaction, with the page
// cache of a large write; the keywords already split.
void BM_StoreBaseline(benchmark::State& state)
{
    const QStringList lines = bigText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (auto _ : state) {
        state.PauseTiming();
        auto files = std::make_unique<Files>();
        const zentrel::SqlDatabase& db = *files->db.ProjectDB();
        state.ResumeTiming();
        {
            const zentrel::LargeWriteCache cache(db, lines.size());
            zentrel::SqlTransaction transaction(db.connection());
            db.execute("INSERT INTO project.Operation (pkOperation) VALUES ('{op}')");
            auto insert = db.query("INSERT INTO project.Keyword (KW, Normalized) VALUES (?1, ?2) "
                                   "ON CONFLICT DO NOTHING");
            auto link = db.query("INSERT INTO project.KeywordOperation (fkKeyword, fkOperation) "
                                 "VALUES (?1, '{op}')");
            for (const QString& line : lines) {
                insert.bind(1, line).bind(2, line).execute();
                link.bind(1, db.connection().lastInsertRowId()).execute();
            }
            transaction.commit();
        }
        state.PauseTiming();
        files.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_megabytes = benchsupport::sizeArgument(argc, argv, "--megabytes=", "QUINTARA_BENCH_MEGABYTES",
                                             g_megabytes);
    benchmark::Initialize(&argc, argv);
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("BM_FillAndStore", BM_FillAndStore)
        ->Unit(kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_FillBaseline", BM_FillBaseline)
        ->Unit(kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_StoreBaseline", BM_StoreBaseline)
        ->Unit(kMillisecond)
        ->Iterations(1);
    std::printf("%lld lines, %d MB of text\n",
                static_cast<long long>(bigText().count(QLatin1Char('\n'))), g_megabytes);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
