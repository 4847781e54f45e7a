/*
 * Tests CacheKWListModel, the FImportFromCache dialog and the MMisc::ImportFromCache command. The
 * model keeps one row per keyword, compared without case. It shows searches per day as the count
 * divided by 30. The dialog fixture fills the cache with counts and adds three of those keywords
 * to the project. The dialog is opened with a first filter and is then driven through its named
 * child widgets. The command tests use collecttest::Engine, with the filter answered by a scripted
 * input box and the dialog handled through onActiveModal.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/collect/CacheKWListModel.h"
#include "app/collect/FImportFromCache.h"
#include "app/collect/MMisc.h"
#include "app/shell/MsgScript.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/platform/SqlTransaction.h"
#include "tests/app/collect/CollectFixture.h"
#include "tests/app/keywords/KWProjectFixture.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/Child.h"

namespace {

// Lists the model's keywords in row order.
QStringList listed(const CacheKWListModel* model)
{
    return model->keywords();
}

// A project whose cache holds a few keywords, and the dialog on it.
class FImportFromCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Going by the results below: "kept soft" is never offered and "banned soft" only with the
        // banned box. "candidate soft" is always offered, "soft zero" with count 0 never, and
        // "mail talker" only for "*".
        for (const auto& [kw, count] : std::initializer_list<std::pair<const char*, int>>{
                 {"software list", 100},
                 {"soft toys", 45},
                 {"it's soft", 3},
                 {"soft zero", 0},
                 {"kept soft", 90},
                 {"banned soft", 80},
                 {"candidate soft", 70},
                 {"mail talker", 20},
             })
            cache(kw, count);
        project.add("kept soft", -1, 4);
        project.add("banned soft", -1, 0);
        project.add("candidate soft", -1, -1);
    }

    void cache(const QString& kw, int count) const
    {
        project.db->CacheDB()->execute("INSERT INTO Cache (KW, Count, dte) VALUES (?1, ?2, 0)",
                                       {kw, count});
    }
    // Init also runs the first query with this filter, so the lists are filled before any click.
    void open(const QString& filter) { dialog.init(project.log, project.db->ProjectDB(), filter); }
    // Sets the check box before the text, because Apply reads both.
    void filter(const QString& text, bool banned = false)
    {
        testsupport::child<QCheckBox>(dialog, "chkIncludeBanned")->setChecked(banned);
        testsupport::child<QLineEdit>(dialog, "txtFilter")->setText(text);
        testsupport::child<QPushButton>(dialog, "cmdApplyFilter")->click();
    }
    // Selects whole rows by keyword after clearing the old selection, so earlier picks do not
    // carry over.
    void select(QTreeView* list, const QStringList& keywords)
    {
        list->clearSelection();
        auto* model = static_cast<CacheKWListModel*>(list->model());
        for (int row = 0; row < model->rowCount(); ++row)
            if (keywords.contains(model->row(row).keyword))
                list->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select |
                                                                         QItemSelectionModel::Rows);
    }
    QStringList found() const { return listed(dialog.foundModel()); }
    QStringList picked() const { return listed(dialog.pickedModel()); }

    kwtest::Project project;
    MsgScript script;
    FImportFromCache dialog;
};

} // namespace

// "A" is dropped as a duplicate of "a". append counts only the new rows: "B" duplicates "b" and
// the second "d" the first, so 2. take ignores the repeated 1 and the out-of-range 9, takes rows
// 0, 1 and 4 in row order and leaves c, d.
TEST(CacheKWListModel, OneRowPerKeywordUnderTheModelTester)
{
    KWIcons icons;
    CacheKWListModel model(&icons);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({{"a", 30}, {"b", 3000}, {"A", 1}, {"c", 0}});
    EXPECT_EQ(model.keywords(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(model.append({{"B", 1}, {"d", 60}, {"d", 61}, {"e", 90}}), 2);
    EXPECT_EQ(model.keywords(), (QStringList{"a", "b", "c", "d", "e"}));
    const auto taken = model.take({4, 0, 1, 1, 9});
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken.at(0).keyword, "a");
    EXPECT_EQ(taken.at(2).keyword, "e");
    EXPECT_EQ(model.keywords(), (QStringList{"c", "d"}));
    EXPECT_TRUE(model.contains("D"));
    EXPECT_FALSE(model.contains("a"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Keyword");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Searches/day");
    // Row 1 is "d" with count 60: 60 / 30 = 2.0, right-aligned to ten characters.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "       2.0");
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST(CacheKWListModel, SearchesPerDayHasOneDecimalPaddedToTen)
{
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {
        {45, "       1.5"},
        {3, "       0.1"},
        {0, "       0.0"},
        {3000000, "  100000.0"},
    };
    // Worked values: 45 / 30 = 1.5; 3 / 30 = 0.1; 3000000 / 30 = 100000.0, which still fits in ten
    // characters.
    for (const auto& c : cases)
        EXPECT_EQ(CacheKWListModel::SearchesPerDayText(c.count), c.text) << c.count;
    // Uses the default locale's decimal separator; it is reset to C so that later tests see a
    // point again.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CacheKWListModel::SearchesPerDayText(45), "       1,5");
    EXPECT_EQ(CacheKWListModel::SearchesPerDayText(3000000), "  100000,0");
    QLocale::setDefault(QLocale::c());
}

// Sorted by count in descending order: 100, 70, 45, 3. Keywords kept in the project, banned ones,
// the count-0 one and non-matching ones are left out.
TEST_F(FImportFromCacheTest, FirstQueryListsOfferedKeywordsByCount)
{
    open("soft");
    EXPECT_EQ(dialog.windowTitle(), "Import From Database");
    EXPECT_EQ(testsupport::child<QLineEdit>(dialog, "txtFilter")->text(), "soft");
    EXPECT_EQ(found(), (QStringList{"software list", "candidate soft", "soft toys", "it's soft"}));
    EXPECT_EQ(testsupport::child<QLabel>(dialog, "lblCacheTotal")->text(), "Found: 4 keywords.");
    EXPECT_EQ(testsupport::child<QLabel>(dialog, "lblSelectedTotal")->text(),
              "Selected: 0 keywords.");
    EXPECT_TRUE(script.shown().isEmpty());
    EXPECT_FALSE(dialog.OKPressed());
    EXPECT_EQ(testsupport::child<QCheckBox>(dialog, "chkIncludeBanned")->text(),
              "Include &Banned Keywords");
    EXPECT_EQ(testsupport::child<QPushButton>(dialog, "cmdSelect")->text(), "&Pick ->");
    EXPECT_EQ(testsupport::child<QPushButton>(dialog, "cmdUndo")->text(), "<- &Undo");
    EXPECT_EQ(testsupport::child<QPushButton>(dialog, "cmdSelectAll")->text(), "S&elect All");
    EXPECT_EQ(testsupport::child<QPushButton>(dialog, "cmdClearAll")->text(), "&Clear All");
    EXPECT_TRUE(testsupport::child<QPushButton>(dialog, "cmdOK")->isDefault());
    EXPECT_EQ(dialog.findChild<QStatusBar*>()->currentMessage(),
              "Pick keywords you want to import then press OK button");
    // Only the first 20 characters of text 133 are compared.
    EXPECT_TRUE(dialog.findChild<QLabel*>()->text().startsWith(StringTable::text(133).left(20)));
    dialog.show();
    // The minimum size is checked after show.
    EXPECT_GE(dialog.minimumWidth(), 600);
    EXPECT_GE(dialog.minimumHeight(), 280);
}

// Extra spaces, word order and a trailing "*" do not change the result. With the banned box,
// "banned soft" (80) takes its place by count. "*" adds "mail talker" (20) between 45 and 3.
TEST_F(FImportFromCacheTest, FiltersAndBannedKeywords)
{
    open("soft");
    const struct {
        const char* filter;
        bool banned;
        QStringList expected;
    } cases[] = {
        {"  soft   toys ", false, {"soft toys"}},
        {"toys soft", false, {"soft toys"}},
        {"it's", false, {"it's soft"}},
        {"soft*", false, {"software list", "candidate soft", "soft toys", "it's soft"}},
        {"soft",
         true,
         {"software list", "banned soft", "candidate soft", "soft toys", "it's soft"}},
        {"s o f t", false, {"software list", "candidate soft", "soft toys", "it's soft"}},
        {"*", false, {"software list", "candidate soft", "soft toys", "mail talker", "it's soft"}},
    };
    for (const auto& c : cases) {
        filter(c.filter, c.banned);
        EXPECT_EQ(found(), c.expected) << c.filter;
        EXPECT_EQ(testsupport::child<QLabel>(dialog, "lblCacheTotal")->text(),
                  QStringLiteral("Found: %1 keywords.").arg(c.expected.size()));
    }
    EXPECT_TRUE(script.shown().isEmpty());
}

// A blank filter, applied or entered with Return, runs no query and shows no box. "kept" and
// "zero" match only keywords that are never offered. Each of these filters shows text 177 with the
// filter, style 64, and leaves the last list and its count as they were.
TEST_F(FImportFromCacheTest, BlankFilterRunsNothingAndNoMatchKeepsTheList)
{
    open("soft toys");
    filter("   ");
    QTest::keyClick(testsupport::child<QLineEdit>(dialog, "txtFilter"), Qt::Key_Return);
    EXPECT_EQ(found(), QStringList{"soft toys"});
    EXPECT_TRUE(script.shown().isEmpty());

    filter("kept");
    filter("zero");
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown().at(0).prompt, StringTable::format(177, {"kept"}));
    EXPECT_EQ(script.shown().at(1).prompt, StringTable::format(177, {"zero"}));
    EXPECT_EQ(script.shown().at(0).style, 64);
    EXPECT_EQ(found(), QStringList{"soft toys"});
    EXPECT_EQ(testsupport::child<QLabel>(dialog, "lblCacheTotal")->text(), "Found: 1 keywords.");
}

// Picking moves rows out of the found list, and the rest keep their count order.
TEST_F(FImportFromCacheTest, PickAndUndoKeepOneRowPerKeyword)
{
    open("soft");
    select(testsupport::child<QTreeView>(dialog, "lvCache"), {"soft toys", "it's soft"});
    testsupport::child<QPushButton>(dialog, "cmdSelect")->click();
    EXPECT_EQ(picked(), (QStringList{"soft toys", "it's soft"}));
    EXPECT_EQ(found(), (QStringList{"software list", "candidate soft"}));
    EXPECT_EQ(testsupport::child<QLabel>(dialog, "lblSelectedTotal")->text(),
              "Selected: 2 keywords.");
    // A picked row keeps its count: 45 becomes 1.5.
    EXPECT_EQ(dialog.pickedModel()->data(dialog.pickedModel()->index(0, 1)).toString(),
              "       1.5");

    // A new filter lists a picked keyword again; picking it twice keeps one row.
    filter("toys");
    // The new query offers "soft toys" again. Picking it again adds no second row but still
    // removes it from the found list.
    testsupport::child<QPushButton>(dialog, "cmdSelectAll")->click();
    testsupport::child<QPushButton>(dialog, "cmdSelect")->click();
    EXPECT_EQ(picked(), (QStringList{"soft toys", "it's soft"}));
    EXPECT_EQ(testsupport::child<QLabel>(dialog, "lblSelectedTotal")->text(),
              "Selected: 2 keywords.");
    EXPECT_TRUE(found().isEmpty());

    filter("soft");
    select(testsupport::child<QTreeView>(dialog, "lvSelected"), {"soft toys"});
    // Undo puts it back with one row, whether or not the "soft" query had listed it.
    testsupport::child<QPushButton>(dialog, "cmdUndo")->click();
    EXPECT_EQ(picked(), QStringList{"it's soft"});
    EXPECT_EQ(found().count("soft toys"), 1);

    testsupport::child<QPushButton>(dialog, "cmdSelectAll")->click();
    EXPECT_EQ(
        testsupport::child<QTreeView>(dialog, "lvCache")->selectionModel()->selectedRows().size(),
        found().size());
    testsupport::child<QPushButton>(dialog, "cmdClearAll")->click();
    EXPECT_TRUE(testsupport::child<QTreeView>(dialog, "lvCache")
                    ->selectionModel()
                    ->selectedRows()
                    .isEmpty());
}

TEST_F(FImportFromCacheTest, EnterActsInListsFilterAndFocusedButtonsNotOnTheCheckBox)
{
    open("soft");
    dialog.show();
    // Waits for activation so that the key clicks reach the focused widgets.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    select(testsupport::child<QTreeView>(dialog, "lvCache"), {"soft toys"});
    // Return in the found list picks and Enter in the picked list undoes, in the same way as the
    // pick and undo buttons.
    QTest::keyClick(testsupport::child<QTreeView>(dialog, "lvCache"), Qt::Key_Return);
    EXPECT_EQ(picked(), QStringList{"soft toys"});
    select(testsupport::child<QTreeView>(dialog, "lvSelected"), {"soft toys"});
    QTest::keyClick(testsupport::child<QTreeView>(dialog, "lvSelected"), Qt::Key_Enter);
    EXPECT_TRUE(picked().isEmpty());

    // Double clicks move too.
    select(testsupport::child<QTreeView>(dialog, "lvCache"), {"software list"});
    emit testsupport::child<QTreeView>(dialog, "lvCache")
        ->doubleClicked(dialog.foundModel()->index(0, 0));
    EXPECT_EQ(picked(), QStringList{"software list"});
    select(testsupport::child<QTreeView>(dialog, "lvSelected"), {"software list"});
    emit testsupport::child<QTreeView>(dialog, "lvSelected")
        ->doubleClicked(dialog.pickedModel()->index(0, 0));
    EXPECT_TRUE(picked().isEmpty());

    testsupport::child<QLineEdit>(dialog, "txtFilter")->setText("toys");
    // Return in the filter box applies the filter and does not fall through to the default OK.
    QTest::keyClick(testsupport::child<QLineEdit>(dialog, "txtFilter"), Qt::Key_Return);
    EXPECT_EQ(found(), QStringList{"soft toys"});
    EXPECT_TRUE(dialog.isVisible());

    // A focused button takes Return for itself.
    testsupport::child<QPushButton>(dialog, "cmdSelectAll")->setFocus();
    // Select All takes Return and selects the one found row; OK does not fire.
    QTest::keyClick(testsupport::child<QPushButton>(dialog, "cmdSelectAll"), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(
        testsupport::child<QTreeView>(dialog, "lvCache")->selectionModel()->selectedRows().size(),
        1);

    // The check box takes Space; Enter on it imports nothing.
    testsupport::child<QCheckBox>(dialog, "chkIncludeBanned")->setFocus();
    // Neither Return nor Enter on the check box presses OK or toggles it; only Space toggles it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(testsupport::child<QCheckBox>(dialog, "chkIncludeBanned"), key);
    EXPECT_FALSE(dialog.OKPressed());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(testsupport::child<QCheckBox>(dialog, "chkIncludeBanned")->isChecked());
    QTest::keyClick(testsupport::child<QCheckBox>(dialog, "chkIncludeBanned"), Qt::Key_Space);
    EXPECT_TRUE(testsupport::child<QCheckBox>(dialog, "chkIncludeBanned")->isChecked());

    testsupport::child<QPushButton>(dialog, "cmdOK")->setFocus();
    QTest::keyClick(testsupport::child<QPushButton>(dialog, "cmdOK"), Qt::Key_Return);
    EXPECT_TRUE(dialog.OKPressed());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FImportFromCacheTest, EscAndTheCloseBoxCancel)
{
    open("soft");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Escape from a list closes the dialog without OK.
    QTest::keyClick(testsupport::child<QTreeView>(dialog, "lvCache"), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.OKPressed());
    dialog.show();
    testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_TRUE(dialog.OKPressed());
    dialog.show();
    // Closing by the close box after an earlier OK clears the flag, so OKPressed tells how the
    // last showing ended.
    dialog.close();
    EXPECT_FALSE(dialog.OKPressed());
}

TEST_F(FImportFromCacheTest, CopyMenuPutsTheItemsTextOnTheClipboard)
{
    open("soft");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::clipboard()->clear();
    select(testsupport::child<QTreeView>(dialog, "lvCache"), {"soft toys"});
    // The context menu runs its own modal loop, so this timer polls every 10 ms for the open
    // popup, triggers "&Copy" and closes the menu. It stops itself once it finds the menu and is
    // owned by the dialog.
    auto* timer = new QTimer(&dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            EXPECT_EQ(menu->actions().first()->text(), "&Copy");
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    timer->start();
    // Returns only after the menu handled by the timer is closed.
    emit testsupport::child<QTreeView>(dialog, "lvCache")->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(dialog.copyText(), "soft toys");
    EXPECT_EQ(QApplication::clipboard()->text(), "soft toys");
}

TEST_F(FImportFromCacheTest, QueryFailureIsLogged)
{
    // Without these tables the dialog's query fails. The list stays empty and an entry at level 4,
    // an error level by the fixture's log reading, is written.
    project.db->ProjectDB()->execute("DROP TABLE KeywordOperation");
    project.db->ProjectDB()->execute("ALTER TABLE Keyword RENAME TO Gone");
    open("soft");
    EXPECT_TRUE(found().isEmpty());
    QFile log(project.home.file("full.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\t4\t0x"));
}

namespace {

class ImportFromCacheCommand : public testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [kw, count] : std::initializer_list<std::pair<const char*, int>>{
                 {"blue widgets", 300}, {"widgets shop", 200}, {"banned widgets", 100}})
            e.db().CacheDB()->execute("INSERT INTO Cache (KW, Count, dte) VALUES (?1, ?2, 0)",
                                      {kw, count});
        // Relevancy 0 is the banned state that the banned-keyword test below picks back.
        e.db().ProjectDB()->execute("INSERT INTO Keyword (KW, Normalized, Relevancy) VALUES "
                                    "('banned widgets', 'banned widgets', 0)");
    }
    collecttest::Engine e;
};

} // namespace

TEST_F(ImportFromCacheCommand, PickedKeywordsBecomeCandidates)
{
    // The scripted input answers the filter prompt. The banned keyword is not offered without the
    // check box.
    e.script.input("widgets");
    collecttest::onActiveModal<FImportFromCache>([](FImportFromCache* dialog) {
        EXPECT_EQ(dialog->foundModel()->keywords(), (QStringList{"blue widgets", "widgets shop"}));
        testsupport::child<QPushButton>(dialog, "cmdSelectAll")->click();
        testsupport::child<QPushButton>(dialog, "cmdSelect")->click();
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    });
    MMisc::ImportFromCache(e.log, e.scripting, e.owner);
    const auto asked = e.script.shown(MsgService::Kind::Input);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().prompt, StringTable::text(134));
    EXPECT_EQ(asked.first().title, StringTable::text(184));
    // Both picks become candidates: relevancyOf gives -1 for a NULL relevancy.
    EXPECT_EQ(e.relevancyOf("blue widgets"), -1);
    EXPECT_EQ(e.relevancyOf("widgets shop"), -1);
    // One operation covers the whole import.
    EXPECT_EQ(e.operations(), QStringList{"Imported from cache"});
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(ImportFromCacheCommand, PickedBannedKeywordIsACandidateAgain)
{
    e.script.input("banned");
    collecttest::onActiveModal<FImportFromCache>([](FImportFromCache* dialog) {
        testsupport::child<QCheckBox>(dialog, "chkIncludeBanned")->setChecked(true);
        testsupport::child<QPushButton>(dialog, "cmdApplyFilter")->click();
        testsupport::child<QPushButton>(dialog, "cmdSelectAll")->click();
        testsupport::child<QPushButton>(dialog, "cmdSelect")->click();
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    });
    MMisc::ImportFromCache(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.relevancyOf("banned widgets"), -1);
    // The Raw page is refreshed first; Banned follows only because a banned keyword changed.
    EXPECT_EQ(e.owner.refreshed, (QList<int>{Tab::Raw, Tab::Banned}));
}

TEST_F(ImportFromCacheCommand, EmptyPickCancelAndEmptyAnswer)
{
    e.script.input("widgets");
    collecttest::onActiveModal<FImportFromCache>([](FImportFromCache* dialog) {
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    });
    // OK with nothing picked stores nothing but still refreshes Raw.
    MMisc::ImportFromCache(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
    EXPECT_EQ(e.keywords(), QStringList{"banned widgets"});

    e.owner.refreshed.clear();
    e.script.input("widgets");
    collecttest::onActiveModal<FImportFromCache>([](FImportFromCache* dialog) {
        testsupport::child<QPushButton>(dialog, "cmdSelectAll")->click();
        testsupport::child<QPushButton>(dialog, "cmdSelect")->click();
        dialog->close();
    });
    MMisc::ImportFromCache(e.log, e.scripting, e.owner);
    MMisc::ImportFromCache(e.log, e.scripting, e.owner); // no answer
    // Neither the closed dialog, whose picks are discarded, nor the unanswered prompt refreshes a
    // page.
    EXPECT_TRUE(e.owner.refreshed.isEmpty());
    EXPECT_EQ(e.keywords(), QStringList{"banned widgets"});
    // Every path, including the early end, restores the cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
