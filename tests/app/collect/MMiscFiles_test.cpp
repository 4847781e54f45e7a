/*
 * Runs the keyword-adding commands of MMisc against a collecttest::Engine and checks what they
 * leave behind: the stored keywords and their ranks, the operations, the messages, the script
 * prompts, the refreshed tabs and the log sources. Each FAddKWs modal is answered by a callback
 * queued with onActiveModal before the command runs. A callback nested inside another answers the
 * correction dialog that the command reopens with the rejected lines, so the depth of nesting
 * matches the number of passes. AddDialogWatch and ProgressWatch only count dialogs, or cancel
 * them, for cases that must show no dialog or that test loading. peakMemory and resetPeakMemory
 * bound memory use while oversized files are refused. KWTextFile::Decode and both normalizers are
 * also called directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/collect/KWTextFile.h"
#include "app/collect/MMisc.h"
#include "app/keywords/FAddKWs.h"
#include "app/shell/MMain.h"
#include "app/shell/MMisc.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "tests/app/collect/CollectFixture.h"
#include "tests/engine/research/QStringPrinter.h"
#include "tests/support/Child.h"
#include "tests/support/OnModal.h"

using collecttest::Engine;

namespace {

// Sets the dialog's text and rank choice (0: no rank), then presses OK.
void answerAdd(FAddKWs* dialog, const QString& text, int rank)
{
    dialog->setText(text);
    // The box is set in both directions, so the result does not depend on how the dialog first set
    // it; optRank is touched only for a positive rank.
    testsupport::child<QCheckBox>(dialog, "chkSetRank")->setChecked(rank > 0);
    if (rank > 0)
        dialog->optRank(rank)->setChecked(true);
    // Accepting ends the dialog's modal loop, and the command then acts on the text and rank set
    // above.
    dialog->accept();
}

// Cancels every add dialog that comes up, counting them.
class AddDialogWatch {
public:
    // Polls every 10 ms instead of answering a single modal, so it catches every FAddKWs that
    // opens while the watch lives, and none is also a valid count. The lambda's context object is
    // m_timer, so the connection ends with the watch.
    AddDialogWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto* dialog = qobject_cast<FAddKWs*>(QApplication::activeModalWidget())) {
                ++m_shown;
                // Rejecting at once keeps a command that opened the dialog from blocking the test.
                dialog->reject();
            }
        });
        m_timer.start();
    }
    int shown() const { return m_shown; }

private:
    QTimer m_timer;
    int m_shown = 0;
};

// Counts the progress dialogs shown; with cancel, presses Cancel on each once it is up.
class ProgressWatch final : public QObject {
public:
    // Filters the events of every object in the application while the watch lives; the destructor
    // removes the filter so that later code is not counted.
    explicit ProgressWatch(bool cancel)
        : m_cancel(cancel)
    {
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* progress = qobject_cast<QProgressDialog*>(watched);
        // Only Show events of QProgressDialog objects count. Every path returns false, so each
        // event still reaches its target.
        if (progress == nullptr || event->type() != QEvent::Show)
            return false;
        ++m_shown;
        if (m_cancel)
            QMetaObject::invokeMethod(progress, &QProgressDialog::cancel, Qt::QueuedConnection);
        return false;
    }

private:
    bool m_cancel;
    int m_shown = 0;
};

// The process's peak resident memory in bytes since resetPeakMemory; -1 when not known.
qint64 peakMemory()
{
    // Linux reports VmHWM in kB. For example, a line "VmHWM:   20480 kB" gives 20480 * 1024 =
    // 20971520 bytes. Where /proc cannot be opened, the result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak resident size to the current one. The reset counts
    // only when exactly one byte is written; on false the caller skips the memory check.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Writes number in base 26 with the digits a to z, most significant first. 0 gives "a", 25 gives
// "z", 26 = 1*26 + 0 gives "ba", and 27 gives "bb". Distinct non-negative numbers give distinct
// words, so keywords built from them never repeat.
QByteArray letters(int number)
{
    QByteArray word;
    // A do-while, so 0 still yields one letter.
    do {
        word.prepend(static_cast<char>('a' + number % 26));
        number /= 26;
    } while (number > 0);
    return word;
}

// Every line a different keyword, in five kinds of line (one of them blank) and with three
// kinds of line break.
QByteArray variedKeywords(int lines)
{
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        const QByteArray kw = "kw" + letters(i);
        switch (i % 5) {
        case 0:
            // Lead, trailing and doubled blanks that must collapse: for i = 0 the line normalizes
            // to "kwa alpha".
            bytes += "  " + kw + " alpha  ";
            break;
        case 1:
            // A leading number that must be dropped: "2005 kwb  beta" becomes "kwb beta".
            bytes += "2005 " + kw + "  beta";
            break;
        case 2:
            // The extra CRLF before the keyword adds a blank line that does not count as one of
            // the lines.
            bytes += "\r\n" + kw;
            break;
        case 3:
            bytes += kw + " caf\xc3\xa9";
            break;
        default:
            // A line of blanks only, which yields no keyword.
            bytes += "   ";
        }
        // The break follows i % 3 while the kind follows i % 5, so over every 15 lines each kind
        // meets each break.
        bytes += breaks[i % 3];
    }
    return bytes;
}

class MMiscFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // MMain's defaults are static and outlive each test, so they are fixed here before every
        // test to give each one the same starting rank choice.
        MMain::DefaultSetRank = false;
        MMain::DefaultRank = 4;
    }
    Engine e;
};

} // namespace

TEST_F(MMiscFiles, AddedKeywordsBecomeCandidatesOfOneManualOperation)
{
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) {
        // A typed add opens with an empty box, while paste fills the box from the clipboard.
        EXPECT_TRUE(dialog->Text().isEmpty());
        answerAdd(dialog, QStringLiteral("Blue Widgets\r\nred gadgets"), 0);
    });
    MMisc::AddKeywords(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.keywords(), (QStringList{"blue widgets", "red gadgets"}));
    // -1 is what relevancyOf gives for a keyword stored without a rank; rank 0 left chkSetRank
    // unchecked.
    EXPECT_EQ(e.relevancyOf("blue widgets"), -1);
    EXPECT_EQ(e.operations(), QStringList{"Manual Addition"});
    // An unranked add refreshes only the raw tab; the later tests show that a ranked pass adds the
    // KWs, Groups and Banned tabs.
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
    EXPECT_TRUE(e.script.shown().isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, TypedKeywordsAreStoredAsAReaderSeesThem)
{
    const struct {
        const char* what;
        QString typed;
        QStringList stored;
    } cases[] = {
        {"right-to-left override", QStringLiteral("invoice \u202Efdp.exe"), {"invoice fdp.exe"}},
        {"invisible twin", QStringLiteral("blue widgets\r\nblue\u200B widgets"), {"blue widgets"}},
        {"tab inside", QStringLiteral("red\tgadgets"), {"red gadgets"}},
        {"isolates, marks and a byte-order mark",
         QStringLiteral("\uFEFF\u2067green\u2069 \u200Etools\u200F"),
         {"green tools"}},
        {"control characters", QStringLiteral("grey\u0007 boxes\u001B"), {"grey boxes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Keyword table is emptied between cases so that each expectation covers only its own
        // case. In the "invisible twin" case both lines become the same after cleaning, and only
        // one is stored.
        e.db().ProjectDB()->execute(QStringLiteral("DELETE FROM Keyword"));
        collecttest::onActiveModal<FAddKWs>(
            [&](FAddKWs* dialog) { answerAdd(dialog, c.typed, 0); });
        MMisc::AddKeywords(e.log, e.scripting, e.owner);
        EXPECT_EQ(e.keywords(), c.stored);
    }
    EXPECT_TRUE(e.script.shown().isEmpty());
}

TEST_F(MMiscFiles, ARejectedKeywordComesBackAsAReaderSeesIt)
{
    QString shownAgain;
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        // Both lines carry invisible or direction characters around text that is rejected; the
        // nested callback catches the dialog that is reopened for them.
        answerAdd(dialog, QStringLiteral("ab\u200B\u200B\r\nwhat\u202E?"), 0);
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
            shownAgain = again->Text();
            again->reject();
        });
    });
    MMisc::AddKeywords(e.log, e.scripting, e.owner);
    // The rejected lines come back with those characters removed and each ended by CRLF, so the
    // correction box shows what a reader sees rather than what was typed.
    EXPECT_EQ(shownAgain, QStringLiteral("ab\r\nwhat?\r\n"));
    // Rejecting the correction stores nothing, because no line passed in the first pass.
    EXPECT_TRUE(e.keywords().isEmpty());
}

TEST_F(MMiscFiles, PastedKeywordsAreShownAsAReaderSeesThem)
{
    QApplication::clipboard()->setText(
        QStringLiteral("blue\u200B widgets\n2005\tred widgets\n\u202Egadgets"));
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) {
        // The box already holds the cleaned clipboard. The zero-width space and the override are
        // gone, the leading "2005" and the tab are dropped, and each LF has become CRLF.
        EXPECT_EQ(dialog->Text(), QStringLiteral("blue widgets\r\nred widgets\r\ngadgets"));
        dialog->accept();
    });
    MMisc::PasteKWs(e.owner, e.log, e.scripting);
    EXPECT_EQ(e.keywords(), (QStringList{"blue widgets", "red widgets", "gadgets"}));
}

TEST_F(MMiscFiles, RejectedKeywordsComeBackUntilNoneIsRejected)
{
    QStringList boxTexts;
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        // Pass 1 is ranked 3. "bad#one" and "what?" are rejected there; "good one" and "fine two"
        // are stored.
        answerAdd(dialog, QStringLiteral("good one\r\nbad#one\r\nwhat?\r\nfine two"), 3);
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
            boxTexts << again->Text();
            // Pass 2 fixes "bad one" but types "what#", which is rejected again, so a third dialog
            // follows.
            answerAdd(again, QStringLiteral("bad one\r\nwhat#"), 0);
            collecttest::onActiveModal<FAddKWs>([&](FAddKWs* third) {
                boxTexts << third->Text();
                answerAdd(third, QStringLiteral("what now"), 0);
            });
        });
    });
    MMisc::AddKeywords(e.log, e.scripting, e.owner);
    EXPECT_EQ(boxTexts, (QStringList{"bad#one\r\nwhat?\r\n", "what#\r\n"}));
    // Before each reopening, a pass that rejected lines shows text 101 with the count of its
    // rejected lines: 2 after the first pass, then 1 after the second.
    EXPECT_EQ(e.messages(),
              (QStringList{StringTable::format(101, {"2"}), StringTable::format(101, {"1"})}));
    ASSERT_EQ(e.script.shown().size(), 2);
    EXPECT_EQ(e.script.shown().first().style, 48);
    // Keywords appear in the order their passes stored them.
    EXPECT_EQ(e.keywords(), (QStringList{"good one", "fine two", "bad one", "what now"}));
    EXPECT_EQ(e.relevancyOf("good one"), 3);
    // The rank applies to each pass on its own: the third pass chose no rank, so "what now" is
    // unranked even though the first pass was ranked.
    EXPECT_EQ(e.relevancyOf("what now"), -1);
    // The first pass ranked, so the kept, groups and banned pages are refreshed too.
    EXPECT_EQ(e.owner.refreshed, (QList<int>{Tab::Raw, Tab::KWs, Tab::Groups, Tab::Banned}));
}

TEST_F(MMiscFiles, RefreshFollowsWhetherAnyPassRanked)
{
    const struct {
        const char* name;
        int firstRank; // -1: the first pass is cancelled
        bool correctionOK;
        QList<int> refreshed;
    } cases[] = {
        {"cancelled at once", -1, false, {Tab::Raw}},
        {"unranked, correction cancelled", 0, false, {Tab::Raw}},
        {"ranked, correction cancelled", 4, false, {Tab::Raw, Tab::KWs, Tab::Groups, Tab::Banned}},
        {"ranked, correction unranked", 4, true, {Tab::Raw, Tab::KWs, Tab::Groups, Tab::Banned}},
    };
    // "x#y" is rejected, so every first pass that is accepted is followed by a correction pass. In
    // every case here the raw tab is refreshed, even after an immediate cancel; the three ranked
    // tabs are added only when a pass stored keywords with a rank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The refreshed list builds up across commands, so it is cleared for each case.
        e.owner.refreshed.clear();
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
            if (c.firstRank < 0) {
                dialog->reject();
                return;
            }
            answerAdd(dialog, QStringLiteral("x#y"), c.firstRank);
            collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
                if (c.correctionOK)
                    answerAdd(again, QStringLiteral("x y"), 0);
                else
                    again->reject();
            });
        });
        MMisc::AddKeywords(e.log, e.scripting, e.owner);
        EXPECT_EQ(e.owner.refreshed, c.refreshed);
    }
}

TEST_F(MMiscFiles, EmptyOkStoresNothingWhenPastingButRefreshesWhenTyping)
{
    QApplication::clipboard()->setText(QStringLiteral("pasted keyword"));
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) {
        EXPECT_EQ(dialog->Text(), QStringLiteral("pasted keyword"));
        // On a paste, OK with an empty box refreshes nothing and records no operation.
        answerAdd(dialog, QString(), 0);
    });
    MMisc::PasteKWs(e.owner, e.log, e.scripting);
    EXPECT_TRUE(e.owner.refreshed.isEmpty());
    EXPECT_TRUE(e.operations().isEmpty());

    // The same empty OK on a typed add still refreshes the raw tab, as a typed add cancelled at
    // once does.
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) { answerAdd(dialog, QString(), 0); });
    MMisc::AddKeywords(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
    EXPECT_TRUE(e.keywords().isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

// Only a first paste pass left empty ends without a refresh: a correction pass left empty follows
// a pass that stored keywords.
TEST_F(MMiscFiles, AnEmptyPasteCorrectionPassStillRefreshes)
{
    QApplication::clipboard()->setText(QStringLiteral("good one\nbad#one"));
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        // The clipboard text is accepted as shown, with rank 4; "bad#one" is rejected and comes
        // back for correction.
        answerAdd(dialog, dialog->Text(), 4);
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
            EXPECT_EQ(again->Text(), QStringLiteral("bad#one\r\n"));
            // Emptying the correction stores nothing more, but the refresh still covers the ranked
            // tabs because the first pass stored "good one" with a rank.
            answerAdd(again, QString(), 0);
        });
    });
    MMisc::PasteKWs(e.owner, e.log, e.scripting);
    EXPECT_EQ(e.keywords(), QStringList{"good one"});
    EXPECT_EQ(e.owner.refreshed, (QList<int>{Tab::Raw, Tab::KWs, Tab::Groups, Tab::Banned}));
}

TEST_F(MMiscFiles, PasteTakesTheClipboardsKeywords)
{
    QApplication::clipboard()->setText(QStringLiteral("blue widgets\n2005 red widgets\n\ngadgets"));
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) {
        // The blank line is dropped, the leading "2005 " is removed, and the LF breaks become
        // CRLF.
        EXPECT_EQ(dialog->Text(), QStringLiteral("blue widgets\r\nred widgets\r\ngadgets"));
        dialog->accept();
    });
    MMisc::PasteKWs(e.owner, e.log, e.scripting);
    EXPECT_EQ(e.keywords(), (QStringList{"blue widgets", "red widgets", "gadgets"}));
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
}

TEST_F(MMiscFiles, PasteWithoutTextOnTheClipboardShowsMessage103)
{
    // The clipboard takes ownership of the QMimeData it is given, so data is not deleted here.
    auto* data = new QMimeData;
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
    MMisc::PasteKWs(e.owner, e.log, e.scripting);
    // With no text on the clipboard, message 103 is shown and no add dialog opens.
    EXPECT_EQ(e.messages(), QStringList{StringTable::text(103)});
    EXPECT_EQ(e.script.shown().first().style, 48);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(e.owner.refreshed.isEmpty());
}

TEST_F(MMiscFiles, TextFilesKeepTheirAccentsInEveryEncoding)
{
    const QString accented = QString::fromUtf8("caf\xc3\xa9 cr\xc3\xa8me");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.txt", accented.toUtf8()},
        {"bom.txt", "\xef\xbb\xbf" + accented.toUtf8()},
        {"cp1252.txt", QByteArray("caf\xe9 cr\xe8me")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // UTF-8 with or without a BOM and the single-byte cp1252 bytes all decode to the same
        // accented text.
        EXPECT_EQ(KWTextFile::Decode(c.bytes), accented);
    }
    // Bytes in the 0x80 to 0x9F range, which are not valid UTF-8 here, must also decode to the
    // expected printable characters.
    EXPECT_EQ(KWTextFile::Decode(QByteArray("\x93quoted\x94 \x80")),
              QString::fromUtf8("\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac"));

    // e.script.file sets the path that the next open-file prompt returns. The BOM is dropped on
    // reading, and "12 xyz" loses its leading number.
    e.script.file(e.writeFile("bom.txt", "\xef\xbb\xbf" + accented.toUtf8() + "\r\n12 xyz"));
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        EXPECT_EQ(dialog->Text(), accented + QStringLiteral("\r\nxyz"));
        dialog->accept();
    });
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.keywords(), (QStringList{accented, "xyz"}));
    const auto files = e.script.shown(MsgService::Kind::OpenFile);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().title, QStringLiteral("Import Keywords"));
    // The filter is a "|"-separated list that alternates descriptions and patterns; "*.htm*"
    // covers both .htm and .html.
    EXPECT_EQ(files.first().filter, QStringLiteral("Text Document (*.txt)|*.txt|Web Page (*.htm, "
                                                   "*.html)|*.htm*|All Files (*.*)|*.*"));
}

TEST_F(MMiscFiles, PageFilesAreReadForTheirMetaKeywords)
{
    QByteArray page =
        "<html><head><meta name=\"keywords\" content=\"page word, other phrase\"></head></html>";
    // ".HTM" in capitals is a page; ".html5" is keyword text.
    e.script.file(e.writeFile("Local.HTM", page));
    // The meta keywords content is split at the commas, and each part is stored with its blanks
    // trimmed.
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.keywords(), (QStringList{"page word", "other phrase"}));
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});

    // ".html5" is taken as keyword text, so its lines go to the add dialog; rejecting that dialog
    // leaves only the two keywords from the page.
    e.script.file(e.writeFile("list.html5", "one keyword\r\nanother keyword"));
    collecttest::onActiveModal<FAddKWs>([](FAddKWs* dialog) {
        EXPECT_EQ(dialog->Text(), QStringLiteral("one keyword\r\nanother keyword"));
        dialog->reject();
    });
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    EXPECT_EQ(e.keywords().size(), 2);

    e.owner.refreshed.clear();
    // QByteArray::replace edits page in place, and the edited copy is written as the page for
    // ImportFromLocalPage.
    e.script.file(e.writeFile("other.html", page.replace("page word", "local word")));
    MMisc::ImportFromLocalPage(e.owner, e.log, e.scripting);
    EXPECT_TRUE(e.keywords().contains("local word"));
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
    const auto files = e.script.shown(MsgService::Kind::OpenFile);
    EXPECT_EQ(files.last().title, QStringLiteral("Import Keywords from Local Page"));
    // The local-page command uses its own prompt title, and its filter offers only web pages.
    EXPECT_EQ(files.last().filter, QStringLiteral("Web Page (*.htm, *.html)|*.htm*"));
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, CancelEndsSilentlyAndAMissingFileShowsMessage102)
{
    // No file is queued on e.script, so each prompt yields nothing. Both commands end there with
    // no message.
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    MMisc::ImportFromLocalPage(e.owner, e.log, e.scripting);
    EXPECT_EQ(e.script.shown(MsgService::Kind::Message).size(), 0);

    // A path in the temporary home that is never written. Each command shows text 102 with the
    // full path filled in.
    const QString missing = e.home.file("missing.txt");
    e.script.file(missing);
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    e.script.file(e.home.file("missing.htm"));
    MMisc::ImportFromLocalPage(e.owner, e.log, e.scripting);
    EXPECT_EQ(e.messages(), (QStringList{StringTable::format(102, {missing}),
                                         StringTable::format(102, {e.home.file("missing.htm")})}));
    EXPECT_TRUE(e.owner.refreshed.isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, StoreFailureIsLoggedOnceUnderTheCommandsNameAndShown)
{
    // Without the KeywordOperation table, storing fails after the dialog has been accepted.
    e.db().ProjectDB()->execute(QStringLiteral("DROP TABLE KeywordOperation"));
    QString textAgain;
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        answerAdd(dialog, QStringLiteral("some keyword"), 0);
        collecttest::onActiveModal<FAddKWs>([&](FAddKWs* again) {
            textAgain = again->Text();
            again->reject();
        });
    });
    MMisc::AddKeywords(e.log, e.scripting, e.owner);
    QStringList sources = e.logSources();
    // Only sources starting with "MMisc." are compared, so entries that other code logs under its
    // own names do not matter.
    sources.removeIf([](const QString& source) { return !source.startsWith("MMisc."); });
    EXPECT_EQ(sources, QStringList{"MMisc.AddKeywords"});
    ASSERT_EQ(e.messages().size(), 1);
    EXPECT_TRUE(e.messages().first().startsWith("Cannot store the keywords. "));
    // After the failure the dialog reopens with the text unchanged, and rejecting it ends the
    // command as a first-pass cancel would.
    EXPECT_EQ(textAgain, QStringLiteral("some keyword"));
    // Cancelled afterwards, as in a first pass.
    EXPECT_EQ(e.owner.refreshed, QList<int>{Tab::Raw});
}

TEST_F(MMiscFiles, FilesOverTheLimitAreRefusedUnread)
{
    const struct {
        const char* name;
        qint64 size;
        QString message; // %1: the path
    } cases[] = {
        {"just over.txt", qint64{64} * 1024 * 1024 + 1,
         "The file '%1' is 64.1 MB; files over 64 MB cannot be imported. "},
        {"reported.txt", 1'290'000'000,
         "The file '%1' is 1.3 GB; files over 64 MB cannot be imported. "},

        // A web page may be as large as a downloaded one.
        {"big page.htm", qint64{16} * 1024 * 1024 + 1,
         "The file '%1' is 16.1 MB; files over 16 MB cannot be imported. "},

        // At the limit the file is taken, and then found not to be text.
        {"at limit.txt", qint64{64} * 1024 * 1024,
         "The file '%1' is not a text file, so it cannot be imported. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = e.home.file(QString::fromUtf8(c.name));
        QFile file(path);
        // Sparse: nothing is written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.size));
        file.close();
        e.script.clear();
        e.script.file(path);
        const AddDialogWatch addDialogs;
        // before stays -1 when the peak cannot be reset or read, and the memory check below is
        // then skipped.
        const qint64 before = resetPeakMemory() ? peakMemory() : -1;
        MMisc::ImportKWs(e.log, e.scripting, e.owner);
        // Reading the file whole would take at least its size.
        if (before > 0) {
            // Growth must stay under 32 MB for every case, including the file at the limit that is
            // taken, so its not-text verdict cannot come from holding all 64 MB at once.
            EXPECT_LT(peakMemory() - before, qint64{32} * 1024 * 1024);
        }
        EXPECT_EQ(e.messages(), QStringList{c.message.arg(path)});
        EXPECT_EQ(e.script.shown(MsgService::Kind::Message).value(0).style, 48);
        // No add dialog opens for any refused file.
        EXPECT_EQ(addDialogs.shown(), 0);
        QFile::remove(path);
    }
    EXPECT_TRUE(e.owner.refreshed.isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, FilesThatAreNotTextAreRefused)
{
    QByteArray controls;
    // 4096 bytes cycling through the values 1 to 31, all of them control characters. Tab, LF and
    // CR are among them, yet the file is still refused.
    for (int i = 0; i < 4096; ++i)
        controls += static_cast<char>(1 + i % 31);
    QByteArray utf16("\xff\xfe");
    for (const char c : QByteArray("blue widgets\r\n"))
        utf16 += QByteArray(1, c) + '\0';
    const struct {
        const char* name;
        QByteArray bytes;
        bool text;
    } cases[] = {
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "more", false},
        {"controls.txt", controls, false},
        {"utf16.txt", utf16, false},
        {"dos.txt", "blue widgets\r\nred gadgets\r\n\x1a", true},
        {"tabs.txt", "blue\twidgets\f\r\nred gadgets\v", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.script.clear();
        const QString path = e.writeFile(QString::fromUtf8(c.name), c.bytes);
        e.script.file(path);
        const AddDialogWatch addDialogs;
        MMisc::ImportKWs(e.log, e.scripting, e.owner);
        if (c.text) {
            EXPECT_TRUE(e.messages().isEmpty());
            // Each text file reaches the add dialog exactly once; the watch rejects it, so nothing
            // is stored in any case.
            EXPECT_EQ(addDialogs.shown(), 1);
        } else {
            EXPECT_EQ(e.messages(), QStringList{QStringLiteral("The file '%1' is not a text file, "
                                                               "so it cannot be imported. ")
                                                    .arg(path)});
            EXPECT_EQ(addDialogs.shown(), 0);
        }
    }
    EXPECT_TRUE(e.keywords().isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, LargeFilesLoadWholeBehindAProgressDialog)
{
    constexpr int kLines = 200000;
    const QByteArray bytes = variedKeywords(kLines);
    // The progress dialog this test expects depends on the file being larger than 2 MB.
    ASSERT_GT(bytes.size(), 2 * 1024 * 1024);
    // The expected box text comes from the one-call normalizer on the same decoded bytes, so the
    // text the dialog loads must match it exactly.
    const QString expected = MMisc::NormalizeKWList(KWTextFile::Decode(bytes));
    e.script.file(e.writeFile(QStringLiteral("large.txt"), bytes));
    const ProgressWatch progress(false);
    QString text;
    zentrel::CKeyedCollection kws;
    collecttest::onActiveModal<FAddKWs>([&](FAddKWs* dialog) {
        // The dialog can appear before it has finished filling in its text. Waiting up to two
        // minutes for isLoading to turn false keeps Text and KWs from being read half-built.
        EXPECT_TRUE(testsupport::waitUntil([dialog] { return !dialog->isLoading(); },
                                           std::chrono::minutes(2)));
        text = dialog->Text();
        kws = dialog->KWs();
        dialog->reject();
    });
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    EXPECT_EQ(progress.shown(), 1);
    EXPECT_EQ(text, expected);
    // The blank lines go; every other line is a keyword of its own.
    EXPECT_EQ(kws.Count(), kLines / 5 * 4);
    EXPECT_EQ(kws.Item(1).toString(), QStringLiteral("kwa alpha"));
    EXPECT_EQ(kws.Item(2).toString(), QStringLiteral("kwb beta"));
    EXPECT_EQ(kws.Item(4).toString(), QString::fromUtf8("kwd caf\xc3\xa9"));
    // KWs is 1-based. The last keyword comes from i = 199998, the last line of kind 3 (199999 % 5
    // is 4, a blank line), hence letters(kLines - 2).
    EXPECT_EQ(kws.Item(kws.Count()).toString(),
              QStringLiteral("kw") + letters(kLines - 2) + " caf\xc3\xa9");
    EXPECT_TRUE(e.messages().isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, CancellingTheProgressEndsTheImport)
{
    // ProgressWatch(true) cancels the progress dialog that this file brings up, as soon as it is
    // shown.
    e.script.file(e.writeFile(QStringLiteral("large.txt"), variedKeywords(150000)));
    const ProgressWatch progress(true);
    const AddDialogWatch addDialogs;
    MMisc::ImportKWs(e.log, e.scripting, e.owner);
    EXPECT_EQ(progress.shown(), 1);
    // The cancel ends the command before any add dialog, message, refresh or log entry.
    EXPECT_EQ(addDialogs.shown(), 0);
    EXPECT_TRUE(e.messages().isEmpty());
    EXPECT_TRUE(e.owner.refreshed.isEmpty());
    EXPECT_TRUE(e.logSources().isEmpty());
}

TEST_F(MMiscFiles, NormalizingAPieceAtATimeGivesWhatOneCallGives)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"blanks", QStringLiteral("   ")},
        {"blank ends", QStringLiteral("  \r\n blue  widgets  \r\n   ")},
        {"nothing kept", QStringLiteral("12 34\r\n56 ")},
        {"every break", QStringLiteral("a\rb\nc\r\n\r\nd")},
        {"blank lines at every cut", QStringLiteral("   \r\n").repeated(200000) + "x y"},
        {"nothing kept, long", QStringLiteral("2005 1999\r\n").repeated(60000)},
        {"one long line", QStringLiteral("word ").repeated(100000)},
        {"varied", KWTextFile::Decode(variedKeywords(40000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The piecewise normalizer takes a callback that is given a double and returns whether to
        // go on. Returning true every time must give exactly the one-call result, including on the
        // long inputs that span many pieces.
        EXPECT_EQ(KWTextFile::NormalizeKWList(c.text, [](double) { return true; }),
                  MMisc::NormalizeKWList(c.text));
    }
    // A callback that returns false stops the work and yields std::nullopt instead of partial
    // text.
    EXPECT_EQ(KWTextFile::NormalizeKWList(cases[5].text, [](double) { return false; }),
              std::nullopt);
}
