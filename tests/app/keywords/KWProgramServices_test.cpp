/*
 * Exercises the program's own keyword services against the shell's real pieces. Message, input,
 * save and single-time boxes are answered by a MsgScript. Other checks cover temporary names,
 * UTF-8 file writes, the registry-backed settings of the export dialog, numeric settings, and
 * opening a report through the configured browser command. Each test builds its own temporary home
 * and its own services object, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QUrl>

#include "app/keywords/FExportParams.h"
#include "app/keywords/KWProgramServices.h"
#include "app/keywords/KWReport.h"
#include "app/shell/FAbout.h"
#include "app/shell/MsgScript.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CRegistry.h"
#include "engine/platform/ZError.h"
#include "tests/support/BrowserRecorder.h"
#include "tests/support/Child.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(KWProgramServices, BoxesGoThroughTheShellsScript)
{
    const testsupport::TempHome home;
    MsgScript script;
    // The script's answers are set before any call, one for each kind of box the services will
    // show.
    script.answer(MsgService::Retry);
    script.input(QStringLiteral("typed"));
    script.file(home.file(QStringLiteral("out.txt")));
    script.singleTime(true);
    KWProgramServices services(std::make_shared<zentrel::CLog>());
    // The style value 53 is passed through unchanged, and the scripted Retry comes back as the
    // services' own Retry constant.
    EXPECT_EQ(services.ShowMsg(QStringLiteral("Disk full"), 53), KWServices::Retry);
    EXPECT_EQ(services.AskInput(QStringLiteral("Used words: "), {}, QStringLiteral("a, b")),
              QStringLiteral("typed"));
    EXPECT_EQ(services.SaveFileName(nullptr, QStringLiteral("Text Document (*.txt)|*.txt")),
              home.file(QStringLiteral("out.txt")));
    EXPECT_TRUE(services.ShowSingleTimeMsg(nullptr, QStringLiteral("moved")));
    // Each of the four calls above leaves one record in the script, in call order, so index 0 is
    // the message box and index 1 the input prompt with its default text.
    ASSERT_EQ(script.shown().size(), 4);
    EXPECT_EQ(script.shown()[0].style, 53);
    EXPECT_EQ(script.shown()[1].defaultText, QStringLiteral("a, b"));
}

TEST(KWProgramServices, FilesNamesAndSettings)
{
    const testsupport::TempHome home;
    KWProgramServices services(nullptr);
    const QString report = services.TempFileName(QStringLiteral("vx"), QStringLiteral("html"));
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("vx")));
    EXPECT_TRUE(report.endsWith(QStringLiteral(".html")));
    // Two calls with the same prefix and extension must still give different names.
    EXPECT_NE(report, services.TempFileName(QStringLiteral("vx"), QStringLiteral("html")));

    const QString path = home.file(QStringLiteral("kws.txt"));
    // Text with non-ASCII letters and CRLF line ends. The raw bytes read back must equal its UTF-8
    // encoding, so WriteFile neither changes line ends nor uses another encoding.
    services.WriteFile(path, QStringLiteral("ünï\r\nкириллица\r\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("ünï\r\nкириллица\r\n").toUtf8());
    // The parent folders do not exist. WriteFile reports this by throwing ZError instead of
    // creating them.
    EXPECT_THROW(services.WriteFile(home.file(QStringLiteral("missing/folder/x.txt")), "x"),
                 zentrel::ZError);

    // The export dialog's settings land under "Export Keywords\" of the current user.
    {
        // The dialog is destroyed at the end of this scope, before the registry is read, so
        // whatever it stored by then is what the checks below see.
        FExportParams dialog(&services);
        testsupport::child<QCheckBox>(dialog, "chkScore")->setChecked(true);
        // The second delimiter option is expected to be stored as ";" under the Delimiter value.
        dialog.optDel(1)->setChecked(true);
    }
    QString value;
    const zentrel::CRegistry registry;
    ASSERT_TRUE(registry.ReadString(zentrel::CRegistry::kCurrentUser,
                                    QStringLiteral("Software\\Brovant Software\\Quintara "
                                                   "Keywords\\Current Version\\Export Keywords\\"),
                                    QStringLiteral("Delimiter"), value));
    EXPECT_EQ(value, QStringLiteral(";"));
    // A new dialog on the same services shows the stored checkbox and delimiter choices again.
    FExportParams again(&services);
    EXPECT_TRUE(testsupport::child<QCheckBox>(again, "chkScore")->isChecked());
    EXPECT_TRUE(again.optDel(1)->isChecked());

    std::int32_t number = 0;
    // A name that was never written reads back as false, and the output value is not relied on.
    EXPECT_FALSE(services.ReadLong(KWServices::ProgramKey(), QStringLiteral("Nothing"), number));
    // A negative value round-trips: -1 is written and read back as -1.
    services.WriteLong(KWServices::ProgramKey(),
                       QStringLiteral("Do not show Keywords Moved message"), -1);
    EXPECT_TRUE(services.ReadLong(KWServices::ProgramKey(),
                                  QStringLiteral("Do not show Keywords Moved message"), number));
    EXPECT_EQ(number, -1);
}

} // namespace

namespace {

// Returns an empty string while the file cannot be opened, so a polling check simply keeps
// waiting.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(KWProgramServices, TheReportOpensThroughTheProgramsBrowserCommand)
{
    const testsupport::TempHome home;
    KWProgramServices services(testsupport::openLog(home.path()));
    const QString report = home.file(QStringLiteral("vx1.html"));

    // A browser command with arguments of its own.
    {
        // The recorder stands in for the browser and is given one argument of its own. It writes
        // each argument it receives to its output file, one per line.
        const testsupport::BrowserRecorder browser("--new-window");
        ASSERT_TRUE(browser.ready());
        const QString opened = browser.output();
        services.OpenInBrowser(report, QStringLiteral("FExportParams.cmdReport_Click"));
        // The browser runs as a separate process, so the test polls until both lines have arrived.
        // Two line ends means the command's own argument plus the report's file URL.
        ASSERT_TRUE(testsupport::waitUntil([&] { return readAll(opened).count(u'\n') == 2; }));
        EXPECT_EQ(readAll(opened), QStringLiteral("--new-window\n") +
                                       QUrl::fromLocalFile(report).toString() +
                                       QStringLiteral("\n"));
    }
    // A browser that does not start is logged with the caller's source.
    {
        // The browser variable points at a program that does not exist, so starting it fails and
        // the failure must go to the log.
        const testsupport::ScopedEnv browser("QUINTARA_BROWSER",
                                             home.file(QStringLiteral("no-browser")).toUtf8());
        services.OpenInBrowser(report, QStringLiteral("FExportParams.cmdReport_Click"));
    }
    // The log entries are tab-separated. The checks look for a numeric field, the caller's source
    // passed to OpenInBrowser, and the report path.
    const QString errors = readAll(home.file(QStringLiteral("short.log")));
    EXPECT_TRUE(errors.contains(QStringLiteral("\t4\t")));
    EXPECT_TRUE(errors.contains(QStringLiteral("\tFExportParams.cmdReport_Click\t")));
    EXPECT_TRUE(errors.contains(report));
}

TEST(KWProgramServices, TheReportLinksTheMakersOneAddress)
{
    // The built-in report template's head must contain an href that is exactly the About box's
    // home page.
    EXPECT_TRUE(KWReport::builtInTemplates().head.contains(QStringLiteral("href=\"") +
                                                           FAbout::homePage() + u'"'));
}

} // namespace
