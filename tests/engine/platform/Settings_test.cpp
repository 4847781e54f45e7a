/*
 * Checks the Settings catalogue: each TextSetting and NumberSetting names a registry root, key and
 * value name, reads a default while unset, and writes through to what CRegistry reads back. The
 * tables pin each expected location and default, so a renamed value or changed default fails here.
 * Number settings are expected to fall back to their default when the stored value is not a
 * number, and hostOf picks a host from an environment variable, then the trimmed setting, then the
 * default.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include "engine/platform/CRegistry.h"
#include "engine/platform/ZError.h"
#include "tests/support/TestSupport.h"

using zentrel::CRegistry;
using zentrel::NumberSetting;
using zentrel::Settings;
using zentrel::TextSetting;

namespace {

// Where existing users have each value: the lists below pin the stored layout.
const QString kKey =
    QStringLiteral("Software\\Brovant Software\\Quintara Keywords\\Current Version\\");
// Export settings live one key level below the main key.
const QString kExportKey = kKey + QStringLiteral("Export Keywords\\");
constexpr std::uint32_t kUser = CRegistry::kCurrentUser;

struct TextCase {
    TextSetting setting;
    std::uint32_t root;
    QString key;
    QString name;
    QString absent; // null: the build's own, any but empty
};

struct NumberCase {
    NumberSetting setting;
    QString name;
    qint32 absent;
};

std::vector<TextCase> textCases()
{
    std::vector<TextCase> cases{
        {Settings::cache(), CRegistry::kLocalMachine, kKey, "Cache", ""},
        {Settings::project(), kUser, kKey, "Project", ""},
        {Settings::rankMode(), kUser, kKey, "Set Rank Mode", ""},
        {Settings::firstStart(), kUser, kKey, "First Start", ""},
        {Settings::exportKeyword(), kUser, kExportKey, "Export Keyword", "True"},
        {Settings::exportSearches(), kUser, kExportKey, "Export Searches", "False"},
        {Settings::exportRelevancy(), kUser, kExportKey, "Export Relevancy", "False"},
        {Settings::exportScore(), kUser, kExportKey, "Export Score", "False"},
        {Settings::exportDelimiter(), kUser, kExportKey, "Delimiter", ","},
        {Settings::exportFieldNames(), kUser, kExportKey, "First Row Contains Field Names",
         "False"},
        {Settings::exportTextQualifier(), kUser, kExportKey, "Text Qualifier", "{none}"},
        {Settings::searchHost(), kUser, kKey, "SearchHost", "www.google.com"},
        {Settings::suggestHost(), kUser, kKey, "SuggestHost", "inventory.overture.com"},
        {Settings::feedbackHost(), kUser, kKey, "FeedbackHost", QString()},
    };
    // One default per numbered engine, in order; entry n-1 belongs to SearchEngineHost n because
    // numbering starts at 1.
    const char* const engines[] = {"www.google.com",   "www.alltheweb.com", "www.altavista.com",
                                   "search.yahoo.com", "www.overture.com",  "www.teoma.com",
                                   "search.msn.com"};
    // Runs 1 through kSearchEngines, so the array above needs at least that many entries.
    for (int n = 1; n <= Settings::kSearchEngines; ++n)
        cases.push_back({Settings::searchEngineHost(n), kUser, kKey,
                         QStringLiteral("SearchEngineHost%1").arg(n), engines[n - 1]});
    return cases;
}

const NumberCase kNumberCases[] = {
    {Settings::searchesCountInterval(), "SearchesCountInterval", 40},
    {Settings::window(QStringLiteral("Top")), "Window.Top", 0},
    {Settings::window(QStringLiteral("Height")), "Window.Height", 0},
    {Settings::noMovedMessage(), "Do not show Keywords Moved message", 0},
};

} // namespace

TEST(Settings, TextValuesReadTheirDefaultWhenUnsetAndWhatWasWritten)
{
    // Each test opens its own TempHome, and the checks below expect every value in it to start
    // unset.
    testsupport::TempHome home;
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.setting.root(), c.root);
        EXPECT_EQ(c.setting.key(), c.key);
        EXPECT_EQ(c.setting.name(), c.name);
        EXPECT_FALSE(c.setting.stored().has_value());
        // An absent of "" is empty but not null, so rows such as Cache take the exact-equality
        // branch and require an empty default.
        if (c.absent.isNull())
            EXPECT_FALSE(c.setting.value().isEmpty());
        else
            EXPECT_EQ(c.setting.value(), c.absent);

        const QString written = QStringLiteral("value of ") + c.name;
        c.setting.write(written);
        EXPECT_EQ(c.setting.value(), written);
        QString raw;
        // Reading the raw value through CRegistry shows the write landed at the listed root, key
        // and name.
        ASSERT_TRUE(CRegistry().ReadString(c.root, c.key, c.name, raw));
        EXPECT_EQ(raw, written);
    }
}

TEST(Settings, NumberValuesReadTheirDefaultWhenUnsetOrNotANumber)
{
    testsupport::TempHome home;
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.setting.root(), kUser);
        EXPECT_EQ(c.setting.key(), kKey);
        EXPECT_EQ(c.setting.name(), c.name);
        EXPECT_FALSE(c.setting.stored().has_value());
        EXPECT_EQ(c.setting.value(), c.absent);

        // A negative number must survive both the write and the raw read.
        c.setting.write(-7);
        EXPECT_EQ(c.setting.stored(), -7);
        qint32 raw = 0;
        ASSERT_TRUE(CRegistry().ReadLong(kUser, kKey, c.name, raw));
        EXPECT_EQ(raw, -7);

        // Overwriting the same name with text must make stored() empty and value() the default
        // rather than raise an error.
        CRegistry().WriteString(kUser, kKey, c.name, QStringLiteral("seven"));
        EXPECT_FALSE(c.setting.stored().has_value());
        EXPECT_EQ(c.setting.value(), c.absent);
    }
}

TEST(Settings, HostIsTheVariableElseTheTrimmedSettingElseTheDefault)
{
    testsupport::TempHome home;
    const TextSetting host = Settings::suggestHost();
    const char* const variable = "QUINTARA_TEST_SETTINGS_HOST";
    {
        // With the variable unset, hostOf can only use the setting or the default.
        const testsupport::ScopedEnv unset(variable, QByteArray());
        EXPECT_EQ(Settings::hostOf(host, variable), host.absent());
        // A setting of only spaces counts as unset after trimming.
        host.write(QStringLiteral("  "));
        EXPECT_EQ(Settings::hostOf(host, variable), host.absent());
        host.write(QStringLiteral(" 127.0.0.1:81 "));
        EXPECT_EQ(Settings::hostOf(host, variable), QStringLiteral("127.0.0.1:81"));
        EXPECT_EQ(Settings::hostOf(host), QStringLiteral("127.0.0.1:81"));
    }
    // A set variable wins over the stored setting and is trimmed too.
    const testsupport::ScopedEnv set(variable, " 127.0.0.1:82");
    EXPECT_EQ(Settings::hostOf(host, variable), QStringLiteral("127.0.0.1:82"));
}

TEST(Settings, SearchEngineHostsAreNumberedFromOne)
{
    // Both 0 and one past kSearchEngines are out of range.
    EXPECT_THROW(Settings::searchEngineHost(0), zentrel::ZError);
    EXPECT_THROW(Settings::searchEngineHost(Settings::kSearchEngines + 1), zentrel::ZError);
}
