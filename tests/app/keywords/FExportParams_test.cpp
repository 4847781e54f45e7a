/*
 * Tests the export-options dialog, which takes a keyword table and a scripted services double. It
 * checks the design defaults and the preview built from the column, delimiter and qualifier
 * choices, and how a custom delimiter applies. It also checks that settings are saved when the
 * dialog goes away and read back by the next one, and that a report is written as HTML and copied
 * text goes to the clipboard double.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "app/keywords/FExportParams.h"
#include "app/keywords/TextLinesView.h"
#include "tests/app/keywords/KWTestDoubles.h"
#include "tests/support/Child.h"

namespace {

// The cells are keyword, searches, relevancy and score. The scores carry leading blanks that the
// preview trims, while the blank searches cell " " is written as it is.
const KWExportTable kTable{
    {QStringLiteral("it's mine"), QStringLiteral("0.4"), QStringLiteral("It's Mine!"),
     QStringLiteral("  4.1")},
    {QStringLiteral("unknown"), QStringLiteral(" "), QStringLiteral(""), QStringLiteral("     ")},
};

// Builds a settings name under the dialog's key prefix.
QString key(const char* name)
{
    return FExportParams::SettingsKey() + QString::fromLatin1(name);
}

TEST(FExportParams, DesignValuesAndPreview)
{
    kwtest::ScriptedServices services;
    FExportParams dialog(&services);
    dialog.init(kTable, &services, QStringLiteral("p.vxp"));
    // The preview is built only once the dialog is shown.
    EXPECT_TRUE(dialog.PreviewText().isEmpty()); // not built before the dialog shows
    dialog.show();
    EXPECT_TRUE(testsupport::child<QCheckBox>(dialog, "chkKW")->isChecked());
    EXPECT_FALSE(testsupport::child<QCheckBox>(dialog, "chkSearchs")->isChecked());
    // By design optDel(2) is checked, and it gives the comma seen in the previews below.
    EXPECT_TRUE(dialog.optDel(2)->isChecked());
    EXPECT_EQ(testsupport::child<QComboBox>(dialog, "cboTextQualifier")->currentText(),
              QStringLiteral("{none}"));
    EXPECT_EQ(dialog.PreviewText(), QStringLiteral("it's mine\r\nunknown\r\n"));

    testsupport::child<QCheckBox>(dialog, "chkSearchs")->click();
    testsupport::child<QCheckBox>(dialog, "chkScore")->click();
    // Adding searches and score: "  4.1" is trimmed to "4.1" and the all-blank score becomes
    // empty.
    EXPECT_EQ(dialog.PreviewText(), QStringLiteral("it's mine,0.4,4.1\r\nunknown, ,\r\n"));
    testsupport::child<QComboBox>(dialog, "cboTextQualifier")->setCurrentText(QStringLiteral("'"));
    // With ' as qualifier, only the keyword cell is wrapped and its inner quote is doubled.
    EXPECT_EQ(dialog.PreviewText(), QStringLiteral("'it''s mine',0.4,4.1\r\n'unknown', ,\r\n"));
    // the view shows the same lines after each rebuild
    EXPECT_EQ(testsupport::child<TextLinesView>(dialog, "txtPreview")->text(),
              dialog.PreviewText());
    EXPECT_EQ(testsupport::child<TextLinesView>(dialog, "txtPreview")->lineCount(), 2);
    EXPECT_EQ(testsupport::child<TextLinesView>(dialog, "txtPreview")->line(1),
              QStringLiteral("'unknown', ,"));

    // Turning every column off empties the preview and view and disables OK.
    testsupport::child<QCheckBox>(dialog, "chkKW")->click();
    testsupport::child<QCheckBox>(dialog, "chkSearchs")->click();
    testsupport::child<QCheckBox>(dialog, "chkScore")->click();
    EXPECT_TRUE(dialog.PreviewText().isEmpty());
    EXPECT_EQ(testsupport::child<TextLinesView>(dialog, "txtPreview")->lineCount(), 0);
    EXPECT_FALSE(testsupport::child<QPushButton>(dialog, "cmdOK")->isEnabled());
}

TEST(FExportParams, CustomDelimiterTakesEffectOnlyWhenChosen)
{
    kwtest::ScriptedServices services;
    FExportParams dialog(&services);
    dialog.init(kTable, &services, {});
    dialog.show();
    testsupport::child<QCheckBox>(dialog, "chkRelevancy")->click();
    // Custom delimiter text has no effect until optDel(4) is chosen. After that "|" is used, and
    // clearing it joins cells with nothing.
    testsupport::child<QLineEdit>(dialog, "txtCustomDelimiter")->setText(QStringLiteral("|"));
    EXPECT_FALSE(dialog.optDel(4)->isChecked());
    EXPECT_EQ(dialog.PreviewText(), QStringLiteral("it's mine,It's Mine!\r\nunknown,\r\n"));
    dialog.optDel(4)->click();
    EXPECT_EQ(dialog.PreviewText(), QStringLiteral("it's mine|It's Mine!\r\nunknown|\r\n"));
    testsupport::child<QLineEdit>(dialog, "txtCustomDelimiter")->clear();
    EXPECT_EQ(dialog.PreviewText(), QStringLiteral("it's mineIt's Mine!\r\nunknown\r\n"));
}

TEST(FExportParams, SettingsAreStoredAtUnloadAndRestored)
{
    kwtest::ScriptedServices services;
    {
        FExportParams dialog(&services);
        dialog.init(kTable, &services, {});
        dialog.show();
        testsupport::child<QCheckBox>(dialog, "chkScore")->click();
        testsupport::child<QCheckBox>(dialog, "chkFieldNames")->click();
        dialog.optDel(0)->click();
        testsupport::child<QComboBox>(dialog, "cboTextQualifier")
            ->setCurrentText(QStringLiteral("\""));
        // Even after reject the choices are stored once the dialog is destroyed at the end of the
        // block. optDel(0) is stored as a tab.
        dialog.reject();
    }
    EXPECT_EQ(services.settings[key("Export Keyword")], QStringLiteral("True"));
    EXPECT_EQ(services.settings[key("Export Searches")], QStringLiteral("False"));
    EXPECT_EQ(services.settings[key("Export Score")], QStringLiteral("True"));
    EXPECT_EQ(services.settings[key("Delimiter")], QStringLiteral("\t"));
    EXPECT_EQ(services.settings[key("First Row Contains Field Names")], QStringLiteral("True"));
    EXPECT_EQ(services.settings[key("Text Qualifier")], QStringLiteral("\""));
    {
        FExportParams dialog(&services);
        dialog.init(kTable, &services, {});
        dialog.show();
        EXPECT_TRUE(testsupport::child<QCheckBox>(dialog, "chkScore")->isChecked());
        EXPECT_TRUE(dialog.optDel(0)->isChecked());
        // The restored field-names option puts a header row first, and the restored " qualifier
        // wraps the keywords.
        EXPECT_EQ(dialog.PreviewText(),
                  QStringLiteral("Keyword\tScore\r\n\"it's mine\"\t4.1\r\n\"unknown\"\t\r\n"));
        // Choosing Other while its text is empty stores an empty delimiter.
        dialog.optDel(4)->click(); // "Other" with an empty text
    }
    EXPECT_EQ(services.settings[key("Delimiter")], QString());
    // A stored value that is neither True nor False leaves the design value. A delimiter outside
    // the fixed choices selects Other and fills its text.
    services.settings[key("Export Keyword")] = QStringLiteral("maybe"); // neither: design value
    services.settings[key("Delimiter")] = QStringLiteral("~");
    // Settings are read at construction, before init is called.
    FExportParams dialog(&services);
    EXPECT_TRUE(testsupport::child<QCheckBox>(dialog, "chkKW")->isChecked());
    EXPECT_TRUE(dialog.optDel(4)->isChecked());
    EXPECT_EQ(testsupport::child<QLineEdit>(dialog, "txtCustomDelimiter")->text(),
              QStringLiteral("~"));
}

TEST(FExportParams, ReportAndCopy)
{
    QTemporaryDir dir;
    kwtest::ScriptedServices services;
    services.tempFolder = dir.path();
    FExportParams dialog(&services);
    dialog.init({{QStringLiteral("<b>bold</b> кириллица"), QStringLiteral(" "),
                  QStringLiteral("It's Mine!"), QStringLiteral("     ")}},
                &services, QStringLiteral("/p/a&b.vxp"));
    dialog.show();
    // The report still lists keywords with the keyword column turned off.
    testsupport::child<QCheckBox>(dialog, "chkKW")->click(); // the report ignores the column choice
    const QString path = dialog.Report();
    ASSERT_EQ(services.opened, QStringList{path});
    EXPECT_TRUE(path.endsWith(QStringLiteral(".html")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    // The report escapes <, > and & in keyword cells and in the project path, and it states the
    // keyword total.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; кириллица")));
    EXPECT_TRUE(page.contains(QStringLiteral("/p/a&amp;b.vxp")));
    EXPECT_TRUE(page.contains(QStringLiteral("Total: 1 keywords")));
    testsupport::child<QCheckBox>(dialog, "chkKW")->click();
    // Copy puts the plain preview text on the clipboard, without HTML escaping.
    dialog.Copy();
    EXPECT_EQ(services.clipboard, QStringLiteral("<b>bold</b> кириллица\r\n"));
}

} // namespace
