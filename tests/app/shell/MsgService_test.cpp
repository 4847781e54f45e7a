/*
 * Tests MsgService, the message, input, file and single-time boxes that MMisc calls. Pure helpers
 * map a style number to its buttons and Escape answer, and convert filter strings. While a
 * MsgScript object lives, it answers calls in place of real dialogs and records them. Other tests
 * drive real Qt dialogs through onModal. onModal must be set up before the blocking call, because
 * it runs its callback on the modal dialog once that dialog appears.
 */
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/shell/FSingleTimeMsg.h"
#include "app/shell/InputBox.h"
#include "app/shell/MMisc.h"
#include "app/shell/MsgScript.h"
#include "app/shell/MsgService.h"
#include "tests/support/Child.h"
#include "tests/support/OnModal.h"
#include "tests/support/TestSupport.h"

using testsupport::onModal;

namespace {

// Chooses path in a QFileDialog drawn by Qt and presses Open. selectFile does not touch the
// file-name box while the box has the keyboard focus (it would overwrite what is being typed),
// and the box takes the focus once the dialog is active; Open with the box empty then only
// enters the folder and the dialog stays up. So the focus leaves the box first.
void chooseFile(QFileDialog* dialog, const QString& path)
{
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(path);
    // QDialog::accept is public and virtual, so calling it through the base class still runs
    // QFileDialog's own accept.
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept is protected
}

} // namespace

TEST(MsgService, EscapeAnswerIsCancelElseNoElseAbortElseOK)
{
    // The expected answers follow the order in the test's name: Cancel when the style offers it,
    // else No, else Abort, else OK.
    EXPECT_EQ(MsgService::escapeButton(16), MsgService::OK);
    EXPECT_EQ(MsgService::escapeButton(48), MsgService::OK);
    EXPECT_EQ(MsgService::escapeButton(49), MsgService::Cancel);
    EXPECT_EQ(MsgService::escapeButton(50), MsgService::Abort);
    EXPECT_EQ(MsgService::escapeButton(52), MsgService::No);
    EXPECT_EQ(MsgService::escapeButton(53), MsgService::Cancel);
    EXPECT_EQ(MsgService::escapeButton(64), MsgService::OK);
    EXPECT_EQ(MsgService::buttonsOf(50),
              (QList<int>{MsgService::Abort, MsgService::Retry, MsgService::Ignore}));
}

TEST(MsgService, ScriptAnswersAndRecords)
{
    MsgScript script;
    script.answer(MsgService::Retry);
    // Only the first call receives the scripted Retry. The second call has no scripted answer and
    // gets style 53's Escape answer, Cancel.
    EXPECT_EQ(MMisc::ShowMsg(QStringLiteral("a"), 50), MsgService::Retry);
    EXPECT_EQ(MMisc::ShowMsg(QStringLiteral("b"), 53, QStringLiteral("T")), MsgService::Cancel);
    script.input(QStringLiteral("typed"));
    EXPECT_EQ(MMisc::AskInput(QStringLiteral("c")), QStringLiteral("typed"));
    // Once the scripted input has been used up, AskInput returns an empty string.
    EXPECT_EQ(MMisc::AskInput(QStringLiteral("d")), QString());
    // Message boxes and input prompts share one record, four entries in all. A call without a
    // title is recorded under the default title.
    ASSERT_EQ(script.shown().size(), 4);
    EXPECT_EQ(script.shown().at(0).title, QStringLiteral("Quintara Keywords"));
    EXPECT_EQ(script.shown().at(0).style, 50);
    EXPECT_EQ(script.shown().at(1).title, QStringLiteral("T"));
    EXPECT_EQ(script.shown().at(2).title, QStringLiteral("Quintara Keywords"));
    EXPECT_EQ(script.prompts(), (QStringList{"a", "b", "c", "d"}));
}

TEST(MsgService, FilterBecomesQtFilter)
{
    // Each "description|pattern" pair becomes "description (pattern)", with pairs joined by ";;".
    // A description that already ends in its pattern in parentheses is kept as is.
    EXPECT_EQ(MsgService::qtFilter(QStringLiteral("Project (*.vxp)|*.vxp")),
              QStringLiteral("Project (*.vxp)"));
    EXPECT_EQ(MsgService::qtFilter(QStringLiteral("Text|*.txt|All (*.*)|*.*")),
              QStringLiteral("Text (*.txt);;All (*.*)"));
}

TEST(MsgService, RealBoxShowsPlainTextUnderTheDefaultTitle)
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    onModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Retry)->click();
    });
    // The markup is shown literally because the box uses plain text, so the returned text keeps
    // the tags.
    EXPECT_EQ(MsgService::showMsg(nullptr, QStringLiteral("<b>kw</b>"), 50), MsgService::Retry);
    EXPECT_EQ(title, QStringLiteral("Quintara Keywords"));
    EXPECT_EQ(text, QStringLiteral("<b>kw</b>"));
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(MsgService, RealBoxEscapeGivesTheEscapeAnswer)
{
    // For every style, pressing Escape in a real box must give the same answer that escapeButton
    // predicts.
    for (const int style : {49, 50, 52, 53, 16}) {
        onModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(MsgService::showMsg(nullptr, QStringLiteral("x"), style),
                  MsgService::escapeButton(style))
            << style;
    }
}

TEST(MsgService, RealBoxCloseGivesTheEscapeAnswer)
{
    onModal<QMessageBox>([](QMessageBox* box) { box->close(); });
    // Closing the window counts as Escape, so style 52 yields No.
    EXPECT_EQ(MsgService::showMsg(nullptr, QStringLiteral("x"), 52), MsgService::No);
}

TEST(MsgService, RealInputBoxReturnsTextOrEmptyOnCancel)
{
    QString prompt;
    onModal<InputBox>([&](InputBox* box) {
        // The prompt label and the value field are found by their object names.
        prompt = testsupport::child<QLabel>(box, "lblPrompt")->text();
        EXPECT_EQ(testsupport::child<QLabel>(box, "lblPrompt")->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Quintara Keywords"));
        testsupport::child<QLineEdit>(box, "txtValue")->setText(QStringLiteral("red widgets"));
        box->accept();
    });
    EXPECT_EQ(MsgService::askInput(nullptr, QStringLiteral("Type keyword.")),
              QStringLiteral("red widgets"));
    EXPECT_EQ(prompt, QStringLiteral("Type keyword."));

    onModal<InputBox>([](InputBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // Cancelling returns an empty string, not the "def" default that was passed in.
    EXPECT_EQ(MsgService::askInput(nullptr, QStringLiteral("p"), {}, QStringLiteral("def")),
              QString());
}

TEST(MsgService, RealOpenDialogAcceptsANameThatDoesNotExist)
{
    // The file name is chosen so that no such file exists; the dialog must still accept it.
    const QString wanted = QDir::temp().filePath(QStringLiteral("no-such-project-4711.vxp"));
    onModal<QFileDialog>([&](QFileDialog* dialog) {
        // AnyFile and DontConfirmOverwrite are what let a name that does not exist be accepted
        // without a question.
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("File New Project"));
        // Answered as the user meets it: active, with the keyboard in its file-name box.
        testsupport::waitUntil([dialog] { return dialog->isActiveWindow(); });
        chooseFile(dialog, wanted);
    });
    EXPECT_EQ(MsgService::openFileName(nullptr, QStringLiteral("File New Project"),
                                       QStringLiteral("Project (*.vxp)|*.vxp"), QDir::tempPath()),
              wanted);
}

TEST(FSingleTimeMsg, CloseBoxHidesAndKeepsTheCheckBox)
{
    FSingleTimeMsg form;
    EXPECT_EQ(form.chkDontShowAgain()->text(), QStringLiteral("Do not show this message again. "));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quintara Keywords"));
    onModal<FSingleTimeMsg>([](FSingleTimeMsg* shown) {
        shown->chkDontShowAgain()->setChecked(true);
        shown->close();
    });
    // exec blocks until the callback closes the form; the check box's state survives the close so
    // the caller can read it afterwards.
    form.exec();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.chkDontShowAgain()->isChecked());

    onModal<FSingleTimeMsg>(
        [](FSingleTimeMsg* shown) { testsupport::child<QPushButton>(shown, "cmdOK")->click(); });
    form.exec();
    EXPECT_FALSE(form.isVisible());
}

TEST(FSingleTimeMsg, ServiceReturnsTheCheckBox)
{
    onModal<FSingleTimeMsg>([](FSingleTimeMsg* shown) {
        EXPECT_EQ(shown->lblMessage()->text(), QStringLiteral("moved <i>"));
        shown->chkDontShowAgain()->setChecked(true);
        testsupport::child<QPushButton>(shown, "cmdOK")->click();
    });
    // The message label text, including the "<i>", is compared verbatim.
    EXPECT_TRUE(MsgService::showSingleTime(nullptr, QStringLiteral("moved <i>")));

    MsgScript script;
    script.singleTime(true);
    // The scripted true answers a single call; the next call, left unscripted, returns false.
    EXPECT_TRUE(MsgService::showSingleTime(nullptr, QStringLiteral("x")));
    EXPECT_FALSE(MsgService::showSingleTime(nullptr, QStringLiteral("y")));
}
