/*
 * Drives the four feedback forms against a local FeedbackServer and checks their captions,
 * labelled text boxes, field checks, the record a send carries, the messages shown, the log
 * written on failure, and how sending behaves while an answer is pending. The fixture makes a
 * temporary home, a server whose host goes into QUINTARA_FEEDBACK_HOST, a log in that home opened
 * with a start line, and a MsgScript that records shown messages. Most tests loop over
 * formCases(), a table of each form's expected texts in box order, so one test body covers every
 * form. Sent bodies are read back with decodeBody and recordValues.
 */
#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/ProgramWiring.h"
#include "app/feedback/ContactMenu.h"
#include "app/feedback/FAskQuestion.h"
#include "app/feedback/FMakeSuggestion.h"
#include "app/feedback/FReportBug.h"
#include "app/feedback/FSendTestimonial.h"
#include "app/feedback/FeedbackHelpers.h"
#include "app/shell/FMain.h"
#include "app/shell/MsgScript.h"
#include "engine/platform/CLog.h"
#include "tests/app/feedback/FeedbackRecordXml.h"
#include "tests/app/feedback/FeedbackServer.h"
#include "tests/app/feedback/SentRecord.h"
#include "tests/support/Child.h"
#include "tests/support/OnModal.h"
#include "tests/support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

// One row per form: its factory, expected caption and subject category, then parallel lists where
// index i of boxes, labels, keys and emptyMessages all describe the same text box; success and
// failure are the full prompts expected after a send.
struct FormCase {
    const char* typeName;
    std::function<std::unique_ptr<FeedbackForm>()> create;
    QString caption;
    QString category;
    // Text boxes in order, with their labels, attribute names and empty-field messages.
    std::vector<const char*> boxes;
    std::vector<const char*> labels;
    QStringList keys;
    QStringList emptyMessages;
    QString success;
    QString failure;
};

// Wraps default construction of T as a factory returning the FeedbackForm base, so rows for
// different form types share one std::function type.
template <class T> std::function<std::unique_ptr<FeedbackForm>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

// Name and e-mail come first in every row and share these empty-field messages.
const QString kName = QStringLiteral("Please provide your name. ");
const QString kEmail = QStringLiteral("Please provide your e-mail. ");

// Builds a fresh table on each call; tests rely on front() being FAskQuestion and back() being
// FSendTestimonial, the only row with a fourth box.
std::vector<FormCase> formCases()
{
    return {
        {"FAskQuestion",
         maker<FAskQuestion>(),
         QStringLiteral("Ask a Question"),
         QStringLiteral("VX\\Question"),
         {"txtName", "txtEmail", "txtQuestion"},
         {"Your Name:", "Your E-mail:", "Your Question:"},
         {"name", "email", "question"},
         {kName, kEmail, QStringLiteral("Question cannot be empty. ")},
         QStringLiteral("Your question has been sent successfully. "),
         QStringLiteral("Cannot send question. Ensure you are online now. ")},
        {"FMakeSuggestion",
         maker<FMakeSuggestion>(),
         QStringLiteral("Make a Suggestion"),
         QStringLiteral("VX\\Suggestion"),
         {"txtName", "txtEmail", "txtSuggestion"},
         {"Your Name:", "Your E-mail:", "Your Suggestion:"},
         {"name", "email", "suggestion"},
         {kName, kEmail, QStringLiteral("Suggestion cannot be empty. ")},
         QStringLiteral("Your suggestion has been sent successfully. "),
         QStringLiteral("Cannot send suggestion. Ensure you are online now. ")},
        {"FReportBug",
         maker<FReportBug>(),
         QStringLiteral("Report a Bug"),
         QStringLiteral("VX\\Bug"),
         {"txtName", "txtEmail", "txtBug"},
         {"Your Name:", "Your E-mail:", "Description of Problem:"},
         {"name", "email", "bug"},
         {kName, kEmail, QStringLiteral("Problem description cannot be empty. ")},
         QStringLiteral("Your problem description has been sent successfully. "),
         QStringLiteral("Cannot send problem description. Ensure you are online now. ")},
        {"FSendTestimonial",
         maker<FSendTestimonial>(),
         QStringLiteral("Send Testimonial"),
         QStringLiteral("VX\\Testimonial"),
         {"txtName", "txtEmail", "txtLocation", "txtTestimonial"},
         {"Your Name:", "Your E-mail:", "City, State:", "Testimonial:"},
         {"name", "email", "location", "testimonial"},
         {kName, kEmail, QStringLiteral("Please provide your location. "),
          QStringLiteral("Testimonial cannot be empty. ")},
         QStringLiteral("Your testimonial has been sent successfully. "),
         QStringLiteral("Cannot send testimonial. Ensure you are online now. ")},
    };
}

// Member order matters: the home exists before the log opens in it, and the server exists before
// its host is put into the environment, so each form sends to this server.
class FeedbackFormTest : public ::testing::Test {
protected:
    FeedbackFormTest()
    {
        // Writes the start line that the send test later finds inside the record's log value,
        // which shows the record carries this log file.
        log->Write(0, QStringLiteral("*** Start App ***"), 5, QStringLiteral("Main.MMain"));
    }

    // Creates the form, hands it the fixture's log and shows it; the caller owns the result, so
    // each loop pass destroys its form.
    std::unique_ptr<FeedbackForm> open(const FormCase& c)
    {
        auto form = c.create();
        form->init(log);
        form->show();
        return form;
    }

    // Puts "value i & <more>" into box i, so box values differ and each holds characters that must
    // survive the record's XML; e.g. the fourth testimonial box gets "value 3 & <more>".
    static void fill(FeedbackForm& form, const FormCase& c)
    {
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            form.setText(QString::fromLatin1(c.boxes[i]),
                         QStringLiteral("value %1 & <more>").arg(i));
    }

    // Reads the whole log afresh on each call; a file that cannot be opened gives an empty string,
    // so a contains check on it fails.
    QString logText() const
    {
        QFile file(log->LogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    testsupport::TempHome home;
    FeedbackServer server;
    testsupport::ScopedEnv host{"QUINTARA_FEEDBACK_HOST", server.host().toUtf8()};
    std::shared_ptr<zentrel::CLog> log =
        testsupport::openLog(home.path(), QStringLiteral("QuintaraKeywords.log"));
    MsgScript script;
};

} // namespace

// Each expected box must exist and have at least one label whose buddy is that box and whose text
// matches; chkAgree must exist on the testimonial form and on no other. The testimonial's consent
// text and a label holding the support address are then checked on a form of its own.
TEST_F(FeedbackFormTest, EachFormHasItsCaptionBoxesAndLabels)
{
    for (const FormCase& c : formCases()) {
        const auto form = open(c);
        EXPECT_EQ(form->windowTitle(), c.caption) << c.typeName;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            QWidget* box = form->textBox(QString::fromLatin1(c.boxes[i]));
            ASSERT_NE(box, nullptr) << c.boxes[i];
            bool labelled = false;
            for (const QLabel* label : form->findChildren<QLabel*>())
                labelled = labelled || (label->buddy() == box && label->text() == c.labels[i]);
            EXPECT_TRUE(labelled) << c.typeName << " " << c.boxes[i];
        }
        EXPECT_EQ(testsupport::child<QPushButton>(form, "cmdSend")->text(),
                  QStringLiteral("&Send"));
        EXPECT_EQ(testsupport::child<QPushButton>(form, "cmdCancel")->text(),
                  QStringLiteral("Cancel"));
        // Compares whether chkAgree exists with whether this row is the testimonial, so any other
        // form that has it fails as well.
        EXPECT_EQ(form->findChild<QCheckBox*>(QStringLiteral("chkAgree")) != nullptr,
                  c.typeName == std::string("FSendTestimonial"));
    }
    FSendTestimonial testimonial;
    EXPECT_EQ(testsupport::child<QCheckBox>(testimonial, "chkAgree")->text(),
              QStringLiteral("May we use your first name and location ?"));
    bool offersSupport = false;
    for (const QLabel* label : testimonial.findChildren<QLabel*>())
        offersSupport = offersSupport || label->text().contains(FeedbackHelpers::SupportEMail());
    EXPECT_TRUE(offersSupport);
}

// Presses Send with boxes filled one at a time in order: on pass n only the first n boxes hold
// text, so exactly one message must appear and it must name box n; e.g. the testimonial's third
// pass must report the missing location. No request may reach the server.
TEST_F(FeedbackFormTest, FieldsAreCheckedInOrderAndOnlyTheFirstEmptyOneIsNamed)
{
    for (const FormCase& c : formCases()) {
        const auto form = open(c);
        for (std::size_t filled = 0; filled < c.boxes.size(); ++filled) {
            script.clear();
            form->cmdSend_Click();
            const auto shown = script.shown(MsgService::Kind::Message);
            ASSERT_EQ(shown.size(), 1) << c.typeName << " " << filled;
            EXPECT_EQ(shown[0].prompt, c.emptyMessages[static_cast<qsizetype>(filled)]);
            EXPECT_EQ(shown[0].style, MsgService::Exclamation);
            EXPECT_EQ(shown[0].title, QStringLiteral("Quintara Keywords"));
            // A single blank counts as filled, so the next press moves on to the following box.
            form->setText(QString::fromLatin1(c.boxes[filled]), QStringLiteral(" "));
        }
        EXPECT_TRUE(server.requests().empty()) << c.typeName;
    }
}

TEST_F(FeedbackFormTest, ASentFormCarriesItsValuesAndTheLogThenSaysSoAndHides)
{
    // The server keeps every request for the fixture's life, so the expected count grows across
    // forms rather than restarting.
    std::size_t sent = 0;
    for (const FormCase& c : formCases()) {
        const auto form = open(c);
        fill(*form, c);
        // Blanks are text: a name of blanks is sent as it stands.
        form->setText(QStringLiteral("txtName"), QStringLiteral("   "));
        script.clear();
        form->cmdSend_Click();
        ASSERT_EQ(server.requests().size(), ++sent) << c.typeName;
        const SentRecord record = decodeBody(server.requests().back().body);
        ASSERT_TRUE(record.decoded);
        EXPECT_TRUE(record.subject.startsWith(c.category + QLatin1Char('\\'))) << c.typeName;
        const auto values = recordValues(record.xml);
        // Expected names are the form's keys in box order, then agreed only where a consent box
        // exists, then log last.
        QStringList expectedNames = c.keys;
        if (form->findChild<QCheckBox*>(QStringLiteral("chkAgree")))
            expectedNames << QStringLiteral("agreed");
        expectedNames << QStringLiteral("log");
        EXPECT_EQ(namesOf(values), expectedNames) << c.typeName;
        EXPECT_EQ(valueOf(values, QStringLiteral("name")), QStringLiteral("   "));
        // The last box's value must come back whole, ampersand and brackets included; for the
        // testimonial that is "value 3 & <more>".
        EXPECT_EQ(valueOf(values, QString::fromLatin1(c.keys.last().toLatin1())),
                  QStringLiteral("value %1 & <more>").arg(c.boxes.size() - 1));
        EXPECT_TRUE(valueOf(values, QStringLiteral("log")).contains(u"*** Start App ***"));

        const auto shown = script.shown(MsgService::Kind::Message);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].prompt, c.success);
        EXPECT_EQ(shown[0].style, MsgService::Information);
        // A successful send hides the form.
        EXPECT_FALSE(form->isVisible()) << c.typeName;
    }
}

// Enter in a text box never sends; Enter on a focused button presses it.
TEST_F(FeedbackFormTest, EnterPressesTheFocusedButtonAndNothingElse)
{
    // Counts only Send presses, since Enter in a box and the Cancel button must send nothing.
    std::size_t sent = 0;
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.typeName);
        for (const char* button : {"cmdSend", "cmdCancel"}) {
            const auto form = open(c);
            fill(*form, c);
            // The form must be the active window so that key clicks reach the focused widget.
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            for (const char* box : c.boxes) {
                QWidget* text = form->textBox(QString::fromLatin1(box));
                text->setFocus();
                // Both Return and keypad Enter are tried in every box.
                QTest::keyClick(text, Qt::Key_Return);
                QTest::keyClick(text, Qt::Key_Enter);
            }
            EXPECT_EQ(server.requests().size(), sent);
            EXPECT_TRUE(form->isVisible());
            script.clear();
            testsupport::child<QPushButton>(form, button)->setFocus();
            QTest::keyClick(testsupport::child<QPushButton>(form, button), Qt::Key_Return);
            if (qstrcmp(button, "cmdSend") == 0)
                ++sent;
            EXPECT_EQ(server.requests().size(), sent);
            // Either button hides the form: Send after sending, Cancel without.
            EXPECT_FALSE(form->isVisible());
        }
    }
}

// Sends the testimonial unchecked and then checked, expecting agreed as 0 then 1; both sends reach
// the server, so consent does not decide whether a record is sent.
TEST_F(FeedbackFormTest, TheTestimonialIsSentWithOrWithoutConsent)
{
    const FormCase c = formCases().back();
    for (const bool agreed : {false, true}) {
        const auto form = open(c);
        fill(*form, c);
        testsupport::child<QCheckBox>(form, "chkAgree")->setChecked(agreed);
        form->cmdSend_Click();
        const auto values = recordValues(decodeBody(server.requests().back().body).xml);
        EXPECT_EQ(valueOf(values, QStringLiteral("agreed")), agreed ? u"1" : u"0");
    }
}

// With every request answered 404, each form must show its failure prompt, stay visible with Send
// enabled and its texts kept, and log a tab-separated line naming the form's cmdSend_Click and the
// server's reason text.
TEST_F(FeedbackFormTest, AFailedSendIsLoggedAndTheFormKeepsItsTexts)
{
    server.answer(404, "Not Found");
    for (const FormCase& c : formCases()) {
        const auto form = open(c);
        fill(*form, c);
        script.clear();
        form->cmdSend_Click();
        const auto shown = script.shown(MsgService::Kind::Message);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].prompt, c.failure);
        EXPECT_EQ(shown[0].style, MsgService::Exclamation);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(testsupport::child<QPushButton>(form, "cmdSend")->isEnabled());
        EXPECT_EQ(form->text(QString::fromLatin1(c.boxes[0])), QStringLiteral("value 0 & <more>"));
        const QString line = QStringLiteral("0x80040401\t") + QString::fromLatin1(c.typeName) +
                             QStringLiteral(".cmdSend_Click\tCannot contact. Not Found");
        EXPECT_TRUE(logText().contains(line)) << line.toStdString();
        // A further tab-separated field pattern with 4 and the same code must also appear
        // somewhere in the log.
        EXPECT_TRUE(logText().contains(QStringLiteral("\t4\t0x80040401")));
    }
}

// The answer is held for 400 ms and the timer fires at 100 ms; it can only run while the first
// cmdSend_Click is still waiting, so that wait must keep the event loop going. Both the button
// click and the direct call made then must do nothing: one request and one message in all.
TEST_F(FeedbackFormTest, SendIsDisabledWhileARecordIsOnItsWaySoASecondClickSendsNothing)
{
    server.answer(200, "OK", 400ms);
    const FormCase c = formCases().front();
    const auto form = open(c);
    fill(*form, c);
    bool disabledMeanwhile = false;
    QTimer::singleShot(100ms, form.get(), [&] {
        disabledMeanwhile = !testsupport::child<QPushButton>(form, "cmdSend")->isEnabled();
        testsupport::child<QPushButton>(form, "cmdSend")->click();
        form->cmdSend_Click();
    });
    form->cmdSend_Click();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(script.shown(MsgService::Kind::Message).size(), 1);
}

TEST_F(FeedbackFormTest, ClosingTheFormDuringTheWaitCancelsTheSendAndClosesIt)
{
    // The 30 s hold is far beyond the 5 s bound below, so returning in time can only come from the
    // close cancelling the wait.
    server.answer(200, "OK", 30s);
    // Closes once through the window's close and once through the Cancel button; either must end
    // the send at once, hide the form, show no message and leave Send enabled.
    for (const bool byCancelButton : {false, true}) {
        const FormCase c = formCases().front();
        const auto form = open(c);
        fill(*form, c);
        script.clear();
        QTimer::singleShot(100ms, form.get(), [&] {
            if (byCancelButton)
                testsupport::child<QPushButton>(form, "cmdCancel")->click();
            else
                form->close();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        form->cmdSend_Click();
        EXPECT_LT(elapsed.elapsed(), 5000);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(script.shown().isEmpty());
        EXPECT_TRUE(testsupport::child<QPushButton>(form, "cmdSend")->isEnabled());
    }
}

TEST_F(FeedbackFormTest, ARecordCarriesAtMostTheLogsLastFourMebibytesFromALineStart)
{
    {
        QFile file(log->LogFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        const QByteArray line = QByteArray(99, 'x') + '\n';
        // Appends 51,200 lines of 100 bytes, 5,120,000 bytes in all, then a last line, so the file
        // is larger than the limit checked below.
        for (int i = 0; i < 50 * 1024; ++i) // 5 MiB
            file.write(line);
        file.write("last line\n");
    }
    const FormCase c = formCases().front();
    const auto form = open(c);
    fill(*form, c);
    form->cmdSend_Click();
    ASSERT_EQ(server.requests().size(), 1u);
    const QString sentLog =
        valueOf(recordValues(decodeBody(server.requests().back().body).xml), QStringLiteral("log"));
    // The sent log must fit the limit yet lose less than one 100-byte line to the cut and start
    // with a whole line of x's, so the cut falls right after a line break and the newest line is
    // kept.
    EXPECT_LE(sentLog.toUtf8().size(), FeedbackHelpers::kMaxLogBytes);
    EXPECT_GT(sentLog.toUtf8().size(), FeedbackHelpers::kMaxLogBytes - 100);
    EXPECT_TRUE(sentLog.startsWith(QString(99, u'x') + u'\n'));
    EXPECT_TRUE(sentLog.endsWith(u"last line\n"));
}

// Each case writes a file and expects LogText to keep the tail that fits the byte limit, starting
// only at a line start. With "one\ntwo\nthree\n", 14 bytes: limit 10 takes "two\nthree\n" exactly;
// limit 9 takes "wo\nthree\n", starts mid-line and so drops to "three\n"; limit 5 takes "hree\n",
// which has no line start after its break, so nothing is kept.
TEST(FeedbackHelpers, LogTextCutsTheTailAtALineStart)
{
    const testsupport::TempHome home;
    struct Case {
        QByteArray content;
        qint64 limit;
        QString text;
    };
    const Case cases[] = {
        {"one\ntwo\n", 100, QStringLiteral("one\ntwo\n")},
        {"one\ntwo\n", 8, QStringLiteral("one\ntwo\n")},
        {"one\ntwo\nthree\n", 10, QStringLiteral("two\nthree\n")},
        {"one\ntwo\nthree\n", 9, QStringLiteral("three\n")},
        {"one\ntwo\nthree\n", 6, QStringLiteral("three\n")},
        {"one\ntwo\nthree\n", 5, QString()},
        {"no line break at all", 5, QString()},
        {"", 5, QString()},
    };
    const QString path = home.file(QStringLiteral("test.log"));
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(FeedbackHelpers::LogText(path, c.limit), c.text)
            << c.content.constData() << c.limit;
    }
    // A missing file gives an empty string, here with the default limit.
    EXPECT_EQ(FeedbackHelpers::LogText(home.file(QStringLiteral("missing.log"))), QString());
}

// Wires a main window and triggers each contact menu item; onModal catches the modal form as it
// opens, records its class and parent, then cancels it so that trigger returns. ContactMenu::Run
// must return false for an item it does not handle.
TEST_F(FeedbackFormTest, TheContactItemsOpenTheirFormsModalOverTheOwner)
{
    struct Case {
        const char* menu;
        const char* form;
    };
    const Case cases[] = {{"mnuAskQuestion", "FAskQuestion"},
                          {"mnuMakeSuggestion", "FMakeSuggestion"},
                          {"mnuReportBug", "FReportBug"},
                          {"mnuSendTestimonial", "FSendTestimonial"}};
    ProgramWiring wiring;
    FMain window;
    wiring.wire(window);
    window.setLog(log);
    for (const Case& c : cases) {
        QString opened;
        QWidget* owner = nullptr;
        testsupport::onModal<FeedbackForm>([&](FeedbackForm* form) {
            opened = QString::fromLatin1(form->metaObject()->className());
            owner = form->parentWidget();
            testsupport::child<QPushButton>(form, "cmdCancel")->click();
        });
        window.menuItem(QString::fromLatin1(c.menu))->trigger();
        EXPECT_EQ(opened, QString::fromLatin1(c.form));
        EXPECT_EQ(owner, &window);
    }
    EXPECT_FALSE(ContactMenu::Run(QStringLiteral("mnuPaste"), &window, log));
}
