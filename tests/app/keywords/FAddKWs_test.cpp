/*
 * Tests the add-keywords dialog end to end. It covers the status line count and OK button state,
 * how keywords are drawn from the lines, how the rank choice is carried into the MMain defaults on
 * OK, and pasting from the clipboard. It also covers long text, which is loaded a piece at a time
 * while the event loop keeps turning. SetUp resets the MMain defaults before each test because an
 * accepted dialog writes them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "app/keywords/FAddKWs.h"
#include "app/shell/MMain.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/Child.h"
#include "tests/support/TestSupport.h"

namespace {

class FAddKWsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One test changes these static defaults on OK, so every test starts from set-rank on with
        // rank 4.
        MMain::DefaultSetRank = true;
        MMain::DefaultRank = 4;
    }
};

// Turns the QVariant items of the collection into strings so a whole list can be compared at once.
QStringList items(const zentrel::CKeyedCollection& kws)
{
    QStringList list;
    for (const QVariant& item : kws)
        list << item.toString();
    return list;
}

// Many times the longest text the box takes in one piece.
QString longText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("keyword number %1\r\n").arg(i);
    // Gives lines plus one lines and no trailing break, so longText(2) is "keyword number
    // 0\r\nkeyword number 1\r\nlast keyword".
    return text + QStringLiteral("last keyword");
}

// Counts the turns of the event loop.
class Heartbeat {
public:
    Heartbeat()
    {
        // With a zero interval the timer fires on every idle turn of the loop. The timer is also
        // the connection's context, so the lambda goes away with it.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ++m_beats; });
        m_timer.start();
    }
    int beats() const { return m_beats; }

private:
    QTimer m_timer;
    int m_beats = 0;
};

// The count is the number of lines splitting the text at its line breaks gives, empty and
// repeated ones included; OK is there only when there is one.
TEST_F(FAddKWsTest, CountsTheLinesOfTheText)
{
    // The count is the number of CR LF or U+2028 breaks plus one, and zero for empty text. So
    // "\r\n\r\n" gives 3, while U+00A0 is no break and repeated keywords still count.
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"a\r\n", 2},
        {"a\r\n\r\nb", 3},
        {"\r\n\r\n", 3},
        {" \r\n", 2},
        {"blue\r\nblue\r\nBLUE", 3},
        {"one\u2028two\u2028\u2028three", 4},
        {"\u2028", 2},
        {"no\u00A0break\r\nno break", 2},
    };
    FAddKWs dialog;
    dialog.init(nullptr, QString());
    dialog.show();
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        dialog.setText(text);
        EXPECT_EQ(dialog.statusText(), QStringLiteral("Total %1 Lines.").arg(c.count));
        // OK is enabled exactly when the count is at least 1.
        EXPECT_EQ(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled(), c.count >= 1);
    }
}

// Shift+Enter puts a line separator inside the block: three lines, one block.
TEST_F(FAddKWsTest, ShiftEnterLinesCountEach)
{
    FAddKWs dialog;
    dialog.init(nullptr, QString());
    dialog.show();
    QPlainTextEdit* text = testsupport::child<QPlainTextEdit>(dialog, "txtKWs");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("blue"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(text, QStringLiteral("red"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(text, QStringLiteral("green"));
    // Shift+Return inserts a line separator inside the block. The document stays one block while
    // the status line and KWs both see three lines.
    ASSERT_EQ(text->blockCount(), 1);
    EXPECT_EQ(dialog.statusText(), QStringLiteral("Total 3 Lines."));
    EXPECT_EQ(dialog.KWs().Count(), 3);
}

// Edits anywhere (new lines, joined lines, a repeated keyword, undo) keep the count equal to the
// lines of the text.
TEST_F(FAddKWsTest, TheCountFollowsEveryEdit)
{
    FAddKWs dialog;
    dialog.init(nullptr, QStringLiteral("alpha\r\nbeta\r\ngamma\r\ndelta"));
    dialog.show();
    QPlainTextEdit* text = testsupport::child<QPlainTextEdit>(dialog, "txtKWs");
    text->setFocus();
    // Reads N back from "Total N Lines." as the second blank-separated word.
    const auto count = [&] { return dialog.statusText().section(u' ', 1, 1).toInt(); };
    const auto expectSplitCount = [&](const char* step) {
        const QString all = dialog.Text();
        // The expected count is the number of CR LF in Text() plus one. This also checks that
        // Text() turns a line separator into CR LF.
        EXPECT_EQ(count(), all.isEmpty() ? 0 : all.count(QStringLiteral("\r\n")) + 1) << step;
    };
    expectSplitCount("start");
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("ALPHA"));
    expectSplitCount("a repeat in other letters");
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(text, QStringLiteral("epsilon"));
    expectSplitCount("a line separator");
    text->moveCursor(QTextCursor::Start);
    text->moveCursor(QTextCursor::EndOfBlock);
    // Delete at the end of the first block joins "alpha" and "beta" into one line.
    QTest::keyClick(text, Qt::Key_Delete);
    expectSplitCount("two lines joined");
    EXPECT_EQ(count(), 5); // alphabeta, gamma, delta, alpha, epsilon
    QTextCursor all = text->textCursor();
    all.movePosition(QTextCursor::Start);
    // The selection runs from the start across two block boundaries to the start of "delta".
    // Removing it leaves delta, ALPHA and epsilon, which is 3 lines.
    all.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
    text->setTextCursor(all);
    QTest::keyClick(text, Qt::Key_Backspace);
    expectSplitCount("lines cut");
    EXPECT_EQ(count(), 3);
    text->undo();
    expectSplitCount("undone");
    EXPECT_EQ(count(), 5);
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
}

TEST_F(FAddKWsTest, KeywordsOncePerLineWithSingleBlanks)
{
    FAddKWs dialog;
    dialog.init(nullptr, QStringLiteral("blue  widgets\r\n\r\n\r\nred   gadgets\r\nblue widgets\r\n"
                                        " spaced \r\nBlue Widgets"));
    // Runs of blanks shrink to one, and empty lines are skipped. A repeat in other letters, such
    // as "Blue Widgets", is dropped, but leading and trailing blanks such as those in " spaced "
    // stay.
    EXPECT_EQ(items(dialog.KWs()), (QStringList{"blue widgets", "red gadgets", " spaced "}));
}

TEST_F(FAddKWsTest, RankChoiceCarriesOverAfterOkOnly)
{
    {
        FAddKWs dialog;
        dialog.init(nullptr, QStringLiteral("kw"));
        dialog.show();
        EXPECT_TRUE(dialog.SetRank());
        EXPECT_EQ(dialog.SelectedRank(), 4);
        // Unchecking disables the rank options, yet SelectedRank still reports the option checked
        // while disabled.
        testsupport::child<QCheckBox>(dialog, "chkSetRank")->click();
        EXPECT_FALSE(dialog.SetRank());
        EXPECT_FALSE(dialog.optRank(2)->isEnabled());
        dialog.optRank(2)->setChecked(true);
        EXPECT_EQ(dialog.SelectedRank(), 2); // still reported while disabled
        // OK writes the set-rank state and the chosen rank into the MMain defaults, as the next
        // checks show.
        testsupport::child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_TRUE(dialog.OKPressed());
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_FALSE(MMain::DefaultSetRank);
    EXPECT_EQ(MMain::DefaultRank, 2);
    {
        FAddKWs dialog;
        dialog.init(nullptr, QStringLiteral("kw"));
        dialog.show();
        EXPECT_FALSE(testsupport::child<QCheckBox>(dialog, "chkSetRank")->isChecked());
        EXPECT_FALSE(dialog.optRank(5)->isEnabled());
        EXPECT_TRUE(dialog.optRank(2)->isChecked());
        testsupport::child<QCheckBox>(dialog, "chkSetRank")->click();
        dialog.optRank(5)->setChecked(true);
        // Rejecting leaves the defaults stored by the first dialog, although the checkbox and rank
        // were changed here.
        dialog.reject();
        EXPECT_FALSE(dialog.OKPressed());
    }
    EXPECT_FALSE(MMain::DefaultSetRank);
    EXPECT_EQ(MMain::DefaultRank, 2);
}

TEST_F(FAddKWsTest, ShownAgainRestoresTheChoiceAndClosingCancels)
{
    FAddKWs dialog;
    dialog.init(nullptr, QStringLiteral("kw"));
    dialog.show();
    dialog.optRank(1)->setChecked(true);
    dialog.accept();
    // After accept, showing the dialog again clears OKPressed and keeps rank 1 checked. Closing it
    // counts as a cancel.
    dialog.setText(QStringLiteral("rejected one"));
    dialog.show();
    EXPECT_FALSE(dialog.OKPressed());
    EXPECT_TRUE(dialog.optRank(1)->isChecked());
    dialog.close();
    EXPECT_FALSE(dialog.OKPressed());
    EXPECT_FALSE(dialog.isVisible());
    // Integer division gives at least 345 by 307 pixels.
    EXPECT_GE(dialog.minimumWidth(), 5175 / 15);
    EXPECT_GE(dialog.minimumHeight(), 4605 / 15);
}

TEST_F(FAddKWsTest, PasteTakesTheClipboardKeywords)
{
    FAddKWs dialog;
    dialog.init(nullptr, QStringLiteral("old"));
    // On paste the leading "2005 " is removed and the empty line is dropped. The lines are then
    // joined with CR LF, replacing "old".
    QApplication::clipboard()->setText(QStringLiteral("blue widgets\n2005 red widgets\n\ngadgets"));
    testsupport::child<QPushButton>(dialog, "cmdPaste")->click();
    EXPECT_EQ(dialog.Text(), QStringLiteral("blue widgets\r\nred widgets\r\ngadgets"));
    QApplication::clipboard()->clear();
    // An empty clipboard leaves the box empty.
    testsupport::child<QPushButton>(dialog, "cmdPaste")->click();
    EXPECT_EQ(dialog.Text(), QString());
}

TEST_F(FAddKWsTest, LongTextGoesInAPieceAtATimeWhileEventsAreHandled)
{
    // A no-break space comes back as a blank and a paragraph separator as a line break, whether
    // the line is in the box yet or not.
    const QString text = longText(100000) + QStringLiteral("\r\nno\u00a0break\u2029end");
    const QString expected = longText(100000) + QStringLiteral("\r\nno break\r\nend");
    FAddKWs dialog;
    const Heartbeat heartbeat;
    QList<int> beatsAtChange;
    QObject::connect(testsupport::child<QPlainTextEdit>(dialog, "txtKWs"),
                     &QPlainTextEdit::textChanged, &dialog,
                     [&] { beatsAtChange << heartbeat.beats(); });
    dialog.init(nullptr, text);
    dialog.show();
    // While loading, Text() already returns the whole converted text, but OK is disabled and the
    // box is read-only.
    EXPECT_TRUE(dialog.isLoading());
    EXPECT_EQ(dialog.Text(), expected);
    EXPECT_FALSE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
    EXPECT_TRUE(testsupport::child<QPlainTextEdit>(dialog, "txtKWs")->isReadOnly());

    // Waits up to two minutes for the last piece to go in.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !dialog.isLoading(); }, std::chrono::minutes(2)));
    EXPECT_EQ(dialog.Text(), expected);
    EXPECT_EQ(dialog.statusText(), QStringLiteral("Total 100003 Lines."));
    EXPECT_TRUE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
    EXPECT_FALSE(testsupport::child<QPlainTextEdit>(dialog, "txtKWs")->isReadOnly());
    EXPECT_EQ(dialog.KWs().Count(), 100003);
    // textChanged fired at least twice and the heartbeat moved between the first and the last
    // firing, so events were handled between pieces.
    ASSERT_GE(beatsAtChange.size(), 2);
    EXPECT_GT(beatsAtChange.last(), beatsAtChange.first());
}

TEST_F(FAddKWsTest, NewTextWhileALongOneGoesInReplacesIt)
{
    FAddKWs dialog;
    dialog.init(nullptr, longText(100000));
    dialog.show();
    // Lets loading begin before the paste interrupts it.
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral("pasted keyword"));
    testsupport::child<QPushButton>(dialog, "cmdPaste")->click();
    // The paste stops loading at once and its text replaces the long one.
    EXPECT_FALSE(dialog.isLoading());
    EXPECT_EQ(dialog.Text(), QStringLiteral("pasted keyword"));
    EXPECT_TRUE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
    const Heartbeat heartbeat;
    // Ten further turns of the loop add no leftover piece of the long text.
    testsupport::waitUntil([&] { return heartbeat.beats() >= 10; });
    EXPECT_EQ(dialog.Text(), QStringLiteral("pasted keyword"));
}

} // namespace
