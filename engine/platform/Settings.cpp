/*
 * Builds each named setting anew on every call as a Setting value with its root, subkey, name and
 * absent value, so nothing is cached and every read goes through the returned object. The export
 * choices share one subkey. The search engines' hosts come from a fixed table indexed by menu
 * number. hostOf puts an environment variable ahead of the stored value and then the default.
 */
#include "engine/platform/Settings.h"

#include <array>

#include <QtGlobal>

#include "engine/platform/CRegistry.h"
#include "engine/platform/ZError.h"

namespace zentrel {

namespace {

constexpr std::uint32_t kUser = CRegistry::kCurrentUser;
constexpr std::uint32_t kMachine = CRegistry::kLocalMachine;

// Ends in a backslash, as Setting wants of a subkey, so exportKey and each export Setting's key()
// join it to the program key the same way.
const QString kExportKey = QStringLiteral("Export Keywords\\");

// The array's size is kSearchEngines, so listing more hosts than that does not compile; entry n -
// 1 is the default of engine n.
constexpr std::array<const char*, Settings::kSearchEngines> kSearchEngineHosts{
    "www.google.com",   "www.alltheweb.com", "www.altavista.com", "search.yahoo.com",
    "www.overture.com", "www.teoma.com",     "search.msn.com",
};

} // namespace

// Absent: the program opens its default file in the Project folder.
TextSetting Settings::cache()
{
    return {kMachine, {}, QStringLiteral("Cache"), {}};
}

TextSetting Settings::project()
{
    return {kUser, {}, QStringLiteral("Project"), {}};
}

NumberSetting Settings::searchesCountInterval()
{
    return {kUser, {}, QStringLiteral("SearchesCountInterval"), 40};
}

// Absent, like any text but "advanced" in any case: simple mode.
TextSetting Settings::rankMode()
{
    return {kUser, {}, QStringLiteral("Set Rank Mode"), {}};
}

// Written at every start, never read.
TextSetting Settings::firstStart()
{
    return {kUser, {}, QStringLiteral("First Start"), {}};
}

// Absent, or 0 and below: that edge is left as it is.
NumberSetting Settings::window(const QString& edge)
{
    return {kUser, {}, QStringLiteral("Window.") + edge, 0};
}

NumberSetting Settings::noMovedMessage()
{
    return {kUser, {}, QStringLiteral("Do not show Keywords Moved message"), 0};
}

QString Settings::exportKey()
{
    return CRegistry::programKey() + kExportKey;
}

TextSetting Settings::exportKeyword()
{
    return {kUser, kExportKey, QStringLiteral("Export Keyword"), QStringLiteral("True")};
}

TextSetting Settings::exportSearches()
{
    return {kUser, kExportKey, QStringLiteral("Export Searches"), QStringLiteral("False")};
}

TextSetting Settings::exportRelevancy()
{
    return {kUser, kExportKey, QStringLiteral("Export Relevancy"), QStringLiteral("False")};
}

TextSetting Settings::exportScore()
{
    return {kUser, kExportKey, QStringLiteral("Export Score"), QStringLiteral("False")};
}

// A tab, ";", ",", a blank, or any other text.
TextSetting Settings::exportDelimiter()
{
    return {kUser, kExportKey, QStringLiteral("Delimiter"), QStringLiteral(",")};
}

TextSetting Settings::exportFieldNames()
{
    return {kUser, kExportKey, QStringLiteral("First Row Contains Field Names"),
            QStringLiteral("False")};
}

// "{none}" for no qualifier.
TextSetting Settings::exportTextQualifier()
{
    return {kUser, kExportKey, QStringLiteral("Text Qualifier"), QStringLiteral("{none}")};
}

TextSetting Settings::searchHost()
{
    return {kUser, {}, QStringLiteral("SearchHost"), QStringLiteral("www.google.com")};
}

TextSetting Settings::suggestHost()
{
    return {kUser, {}, QStringLiteral("SuggestHost"), QStringLiteral("inventory.overture.com")};
}

// The default is the build's (QUINTARA_FEEDBACK_HOST).
TextSetting Settings::feedbackHost()
{
    return {
        kUser, {}, QStringLiteral("FeedbackHost"), QStringLiteral(QUINTARA_DEFAULT_FEEDBACK_HOST)};
}

TextSetting Settings::searchEngineHost(int n)
{
    // Numbers outside 1 to kSearchEngines raise kInvalidArgument before the table is indexed, e.g.
    // 0 or 8 with the count of 7.
    if (n < 1 || n > kSearchEngines)
        throw ZError(kInvalidArgument, QStringLiteral("Invalid search engine number %1.").arg(n),
                     QStringLiteral("Settings"));
    // n - 1 turns the 1-based menu number into the table index: engine 3 reads entry 2.
    return {kUser,
            {},
            QStringLiteral("SearchEngineHost%1").arg(n),
            QString::fromLatin1(kSearchEngineHosts.at(static_cast<std::size_t>(n - 1)))};
}

QString Settings::hostOf(const TextSetting& setting, const char* variable)
{
    // A null variable skips the environment, and a variable set only to blanks counts as unset
    // after trimming.
    const QString fromEnvironment = variable ? qEnvironmentVariable(variable).trimmed() : QString();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // A stored value of only blanks falls back to the default, as an absent one does.
    const QString fromSettings = setting.stored().value_or(QString()).trimmed();
    return fromSettings.isEmpty() ? setting.absent() : fromSettings;
}

} // namespace zentrel
