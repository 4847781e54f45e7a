/*
 * Tests two word-reordering dialogs. FReorderWords lists every order of a keyword's words for the
 * user to pick one, while FReorderWordsL moves single words up, down, first or last and shows the
 * result line. Both report OKPressed and the chosen order after accept, and a close without OK
 * leaves OKPressed false.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "app/keywords/FReorderWords.h"
#include "app/keywords/FReorderWordsL.h"
#include "app/keywords/KWIcons.h"
#include "engine/platform/ZError.h"
#include "tests/app/keywords/KWTestDoubles.h"
#include "tests/support/Child.h"

namespace {

// Collects the column 0 text of each top-level item.
QStringList lines(const QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

void pick(QTreeWidget* list, int row)
{
    list->setCurrentItem(list->topLevelItem(row));
}

TEST(FReorderWords, ListsEveryOrderAndPicksOne)
{
    KWIcons icons;
    kwtest::ScriptedServices log;
    FReorderWords dialog;
    dialog.init(&log, QStringLiteral("a b c"), &icons, QStringLiteral("B3"));
    // Three words give 3! = 6 orders, listed by word position from "a b c" to "c b a".
    EXPECT_EQ(lines(testsupport::child<QTreeWidget>(dialog, "lv")),
              (QStringList{"a b c", "a c b", "b a c", "b c a", "c a b", "c b a"}));
    EXPECT_FALSE(testsupport::child<QTreeWidget>(dialog, "lv")->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(testsupport::child<QTreeWidget>(dialog, "lv")->headerItem()->text(0),
              QStringLiteral("Keyword Variants"));
    dialog.show();
    EXPECT_TRUE(testsupport::child<QTreeWidget>(dialog, "lv")->header()->isVisible());
    testsupport::child<QPushButton>(dialog, "cmdOK")
        ->click(); // nothing selected: stays open, one log entry
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.OKPressed());
    EXPECT_TRUE(log.logged(QStringLiteral("FReorderWords.cmdOK_Click")));
    // Row 3 in the listed order is "b c a".
    pick(testsupport::child<QTreeWidget>(dialog, "lv"), 3);
    testsupport::child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_TRUE(dialog.OKPressed());
    EXPECT_EQ(dialog.SelectedOrder(), QStringLiteral("b c a"));
    EXPECT_FALSE(dialog.isVisible());

    FReorderWords four;
    four.init(&log, QStringLiteral("a b c d"), &icons, QStringLiteral("A1"));
    // Four words give 24 orders and five give 120. Six words throw ZError and leave the list
    // empty.
    EXPECT_EQ(testsupport::child<QTreeWidget>(four, "lv")->topLevelItemCount(), 24);
    FReorderWords five;
    five.init(&log, QStringLiteral("a b c d e"), &icons, QStringLiteral("A1"));
    EXPECT_EQ(testsupport::child<QTreeWidget>(five, "lv")->topLevelItemCount(), 120);
    FReorderWords six;
    EXPECT_THROW(six.init(&log, QStringLiteral("a b c d e f"), &icons, {}), zentrel::ZError);
    EXPECT_EQ(testsupport::child<QTreeWidget>(six, "lv")->topLevelItemCount(), 0);
}

TEST(FReorderWordsL, MovesWordsByHand)
{
    KWIcons icons;
    FReorderWordsL dialog;
    dialog.init(nullptr, QStringLiteral("a b c d e"), &icons, QStringLiteral("C2"));
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("Result: a b c d e"));
    // A move with nothing selected, up from the first row or down from the last row leaves the
    // order as it was.
    dialog.MoveUp(); // nothing selected
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("Result: a b c d e"));
    testsupport::child<QListWidget>(dialog, "lv")->setCurrentRow(0);
    dialog.MoveUp();
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("Result: a b c d e"));
    testsupport::child<QListWidget>(dialog, "lv")->setCurrentRow(4);
    dialog.MoveDown();
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("Result: a b c d e"));
    testsupport::child<QListWidget>(dialog, "lv")->setCurrentRow(2);
    // MakeFirst on row 2 brings c to the front, and the current row follows the word to 0.
    dialog.MakeFirst();
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("Result: c a b d e"));
    EXPECT_EQ(testsupport::child<QListWidget>(dialog, "lv")->currentRow(), 0);

    FReorderWordsL last;
    last.init(nullptr, QStringLiteral("a b c d e"), &icons, {});
    testsupport::child<QListWidget>(last, "lv")->setCurrentRow(1);
    // MakeLast on row 1 sends b to the end, with the current row at 4.
    last.MakeLast();
    EXPECT_EQ(last.ResultText(), QStringLiteral("Result: a c d e b"));
    EXPECT_EQ(testsupport::child<QListWidget>(last, "lv")->currentRow(), 4);
    testsupport::child<QListWidget>(last, "lv")->setCurrentRow(1);
    // Row 1 holds c, which swaps with d. MoveUp then acts on c again at its new row 2, so the
    // current row follows the moved word.
    last.MoveDown();
    EXPECT_EQ(last.ResultText(), QStringLiteral("Result: a d c e b"));
    last.MoveUp();
    EXPECT_EQ(last.ResultText(), QStringLiteral("Result: a c d e b"));
    last.show();
    last.accept();
    EXPECT_TRUE(last.OKPressed());
    EXPECT_EQ(last.SelectedOrder(), QStringLiteral("a c d e b"));

    // Shown, the list takes the focus and a current line nobody picked: the moves do nothing.
    FReorderWordsL shown;
    shown.show();
    for (const int current : {0, 2, 3}) {
        for (void (FReorderWordsL::*move)() :
             {&FReorderWordsL::MoveDown, &FReorderWordsL::MakeLast, &FReorderWordsL::MoveUp,
              &FReorderWordsL::MakeFirst}) {
            // Each move starts from a fresh init so a previous move cannot change the order.
            shown.init(nullptr, QStringLiteral("a b c d"), &icons, {});
            testsupport::child<QListWidget>(shown, "lv")
                ->setCurrentRow(current, QItemSelectionModel::NoUpdate);
            (shown.*move)();
            EXPECT_EQ(shown.ResultText(), QStringLiteral("Result: a b c d")) << current;
        }
    }

    FReorderWordsL cancelled;
    cancelled.init(nullptr, QStringLiteral("w x y z"), &icons, {});
    testsupport::child<QListWidget>(cancelled, "lv")->setCurrentRow(3);
    // The move is made, but closing without OK leaves OKPressed false.
    cancelled.MakeFirst();
    cancelled.show();
    cancelled.close();
    EXPECT_FALSE(cancelled.OKPressed());
    EXPECT_FALSE(cancelled.isVisible());
}

} // namespace
