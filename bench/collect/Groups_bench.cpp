// The group tree page and the group picker on a project of 100,000 groups (--groups=N) nested
// five at the top and four under each group: the page's rebuild on GroupInfoChanged, the
// picker's fill, and a click on a group of 10,000 keywords; each beside the raw SQLite work it
// cannot avoid.
#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "app/collect/FMoveToGroup.h"
#include "app/collect/GroupTree.h"
#include "app/collect/ucGroups.h"
#include "app/keywords/DBaserKWStore.h"
#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWServices.h"
#include "app/keywords/ucKW.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchKeywords.h"
#include "bench/support/BenchSeed.h"
#include "bench/support/BenchSize.h"
#include "bench/support/BenchWidgetMain.h"
#include "engine/database/DBaser.h"
#include "engine/database/MParser.h"
#include "engine/platform/CLog.h"
#include "engine/platform/SqlStatement.h"
#include "engine/platform/SqlTransaction.h"
#include "tests/support/Child.h"

namespace {

// Set in main from --groups= or QUINTARA_BENCH_GROUPS before the benchmarks run and build the
// project.
int groupCount = 100000;
constexpr int kRoots = 5;
constexpr int kBranching = 4; // levels of 5, 20, 80, 320, 1280, 5120, ...
// Keywords linked to bigGroup, the group the timed click selects.
constexpr int kBigGroupKeywords = 10000;
// Keywords linked to smallGroup, which is selected untimed between clicks.
constexpr int kSmallGroupKeywords = 10;

// No boxes; a dialog is shown, laid out and closed at once.
class QuietServices final : public KWServices {
public:
    // Every message and question gets an empty answer: writes are dropped, ShowMsg answers Cancel
    // and reads fail. No code under test waits for a user.
    void Write(std::int32_t, const QString&, int, const QString&) override {}
    int ShowMsg(const QString&, int, const QString&) override { return Cancel; }
    QString AskInput(const QString&, const QString&, const QString&) override { return {}; }
    // The dialog is shown and given one pass of events, so its layout and fill are measured, and
    // is then rejected. The returned result is therefore the reject's.
    int ExecDialog(QDialog& dialog) override
    {
        dialog.show();
        QApplication::processEvents();
        dialog.reject();
        return dialog.result();
    }
    bool ShowSingleTimeMsg(QWidget*, const QString&) override { return true; }
    QString SaveFileName(QWidget*, const QString&) override { return {}; }
    // Returns the prefix unchanged as the file name.
    QString TempFileName(const QString& prefix, const QString&) override { return prefix; }
    void WriteFile(const QString&, const QString&) override {}
    void OpenInBrowser(const QString&, const QString&) override {}
    void SetClipboardText(const QString&) override {}
    bool ReadString(const QString&, const QString&, QString&) override { return false; }
    void WriteString(const QString&, const QString&, const QString&) override {}
    bool ReadLong(const QString&, const QString&, std::int32_t&) override { return false; }
    void WriteLong(const QString&, const QString&, std::int32_t) override {}
};

struct Project : benchsupport::BenchDatabase {
    std::unique_ptr<DBaserKWStore> store;
    QuietServices services;
    std::vector<int> groupIds;
    int bigGroup = 0;
    int smallGroup = 0;

    // Builds every group, keyword and link in one transaction. Group i past the roots is a child
    // of group (i - 5) / 4: groups 5 to 8 go under group 0 and 9 to 12 under group 1. The parent's
    // id is always already in groupIds, because (i - 5) / 4 is less than i.
    Project()
    {
        const zentrel::SqlDatabase& project = *db.ProjectDB();
        zentrel::SqlTransaction transaction(project.connection());
        for (int i = 0; i < groupCount; ++i) {
            const QVariant parent =
                i < kRoots ? QVariant() : QVariant(groupIds[(i - kRoots) / kBranching]);
            groupIds.push_back(static_cast<int>(project.addRow(
                QStringLiteral("Group"), {QStringLiteral("Name"), QStringLiteral("ParentGroup")},
                {QStringLiteral("group %1").arg(i), parent})));
        }
        // The big group is a leaf at the deepest level.
        bigGroup = groupIds[groupCount - 1];
        // Index 1000 lies in the fifth level, whose indexes run from 425 to 1704.
        smallGroup = groupIds[1000];
        const QStringList words = benchsupport::makeVocabulary(12);
        // The first kBigGroupKeywords keywords go to bigGroup and the next kSmallGroupKeywords to
        // smallGroup.
        for (int i = 0; i < kBigGroupKeywords + kSmallGroupKeywords; ++i) {
            const QString kw = benchsupport::makeKeyword(words, i);
            // Relevancy runs from 1 to 5, and Searches is spread by i * 7919 modulo 90000, so the
            // rows differ in both columns the grid can sort on.
            const qint64 id = project.addRow(
                QStringLiteral("Keyword"),
                {QStringLiteral("KW"), QStringLiteral("Normalized"), QStringLiteral("Relevancy"),
                 QStringLiteral("Searches")},
                {kw, zentrel::MParser::NormalizeKW(kw), 1 + i % 5, (i * 7919) % 90000});
            project.addRow(QStringLiteral("KWGroup"),
                           {QStringLiteral("fkKW"), QStringLiteral("fkGroup")},
                           {id, i < kBigGroupKeywords ? bigGroup : smallGroup});
        }
        transaction.commit();
        // The store is made after the commit, so it opens on the finished project.
        store = std::make_unique<DBaserKWStore>(&db);
    }

    std::unique_ptr<ucGroups> page()
    {
        // Each call makes a fresh 1000 by 700 page wired to the shared project and its quiet
        // services.
        auto groups = std::make_unique<ucGroups>();
        groups->resize(1000, 700);
        groups->init(&db, store.get(), &services, nullptr, nullptr);
        return groups;
    }
};

Project& project()
{
    return benchsupport::madeOnce<Project>();
}

// The least work with the rebuild's effect: one query of the groups, a tree of plain items.
void BM_GroupTreeBaseline(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        QTreeWidget tree;
        QHash<int, QTreeWidgetItem*> items;
        zentrel::SqlStatement rows =
            p.db.ProjectDB()->query(QStringLiteral("SELECT pkGroup, Name, ParentGroup FROM %1")
                                        .arg(p.db.ProjectDB()->qualified(QStringLiteral("Group"))));
        while (rows.next()) {
            // A parent is looked up among the items already made, which relies on the scan
            // returning parents before their children, as they were inserted. A parent that is not
            // found gives a top-level item, since value returns null.
            QTreeWidgetItem* parent = rows.isNull(2) ? nullptr : items.value(rows.int32(2));
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
            item->setText(0, rows.text(1));
            items.insert(rows.int32(0), item);
        }
        benchmark::DoNotOptimize(items.size());
    }
}
BENCHMARK(BM_GroupTreeBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GroupPageRebuild(benchmark::State& state)
{
    Project& p = project();
    auto page = p.page();
    page->show();
    QTreeWidget* tv = testsupport::child<QTreeWidget>(page, "tv");
    for (auto _ : state) {
        // The signal alone drives the rebuild, and processEvents lets the queued work it starts
        // finish inside the timing.
        emit p.db.GroupInfoChanged();
        QApplication::processEvents();
        benchmark::DoNotOptimize(tv->topLevelItemCount());
    }
    // The nodes counter records the tree's size after the last rebuild, to show that the page
    // built every group.
    state.counters["nodes"] = GroupTree::count(*tv);
}
BENCHMARK(BM_GroupPageRebuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PickerFill(benchmark::State& state)
{
    Project& p = project();
    int shown = 0;
    for (auto _ : state) {
        // A new picker is made each iteration, so its construction and fill are both timed.
        FMoveToGroup picker;
        picker.init(&p.services, &p.db, nullptr);
        int picked = 0;
        picker.ShowPicker(QStringLiteral("Add To Group"), QStringLiteral("Group:"), false, picked,
                          false, 0);
        // Counts the picker's tree after ShowPicker returns, as the nodes counter.
        shown = GroupTree::count(*testsupport::child<QTreeWidget>(picker, "tv"));
    }
    state.counters["nodes"] = shown;
}
BENCHMARK(BM_PickerFill)->Unit(benchmark::kMillisecond)->Iterations(10);

// The least work with the click's effect: the group's keyword rows read.
void BM_GroupKeywordsBaseline(benchmark::State& state)
{
    Project& p = project();
    const zentrel::SqlDatabase& db = *p.db.ProjectDB();
    const QString sql =
        QStringLiteral("SELECT k.pkKeyword, k.KW, k.Searches, k.Relevancy FROM %1 AS k "
                       "INNER JOIN %2 AS g ON g.fkKW = k.pkKeyword WHERE g.fkGroup = ?")
            .arg(db.qualified(QStringLiteral("Keyword")), db.qualified(QStringLiteral("KWGroup")));
    for (auto _ : state) {
        std::vector<KWRecord> records;
        // Binds bigGroup to the single placeholder, so each iteration reads its kBigGroupKeywords
        // rows.
        zentrel::SqlStatement rows = db.query(sql, {p.bigGroup});
        while (rows.next())
            records.push_back({rows.int32(0), rows.text(1), rows.isNull(2) ? -1 : rows.int32(2),
                               rows.isNull(3) ? -1 : rows.int32(3)});
        benchmark::DoNotOptimize(records.size());
    }
}
BENCHMARK(BM_GroupKeywordsBaseline)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ClickGroupOf10000(benchmark::State& state)
{
    Project& p = project();
    auto page = p.page();
    page->show();
    QApplication::processEvents();
    QTreeWidget* tv = testsupport::child<QTreeWidget>(page, "tv");
    auto* kws = testsupport::child<ucKW>(page, "KWs");
    KWGridView* grid = testsupport::child<KWGridView>(kws, "lv");
    int rows = 0;
    for (auto _ : state) {
        // Selecting the small group untimed first makes every timed click a real change of
        // selection that loads the 10,000 rows anew.
        state.PauseTiming();
        GroupTree::select(*tv, GroupTree::find(*tv, GroupTree::keyOf(p.smallGroup)));
        QApplication::processEvents();
        state.ResumeTiming();
        GroupTree::select(*tv, GroupTree::find(*tv, GroupTree::keyOf(p.bigGroup)));
        // repaint paints at once instead of waiting for the event loop, so drawing the visible
        // rows falls inside the timing.
        grid->viewport()->repaint();
        QApplication::processEvents();
        // The rows counter checks that the grid's model holds the big group's keywords after the
        // click.
        rows = kws->model()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ClickGroupOf10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Read before the widget benchmarks run, because Project uses groupCount when it is first
    // built.
    groupCount =
        benchsupport::sizeArgument(argc, argv, "--groups=", "QUINTARA_BENCH_GROUPS", groupCount);
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
