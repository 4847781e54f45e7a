/*
 * Reads the research hosts through Settings. Defaults, key and value names come straight from the
 * two host settings. The current hosts go through Settings::hostOf with their environment
 * variables, so each call rereads the environment and the stored value.
 */
#include "engine/platform/ResearchHosts.h"

#include "engine/platform/Settings.h"

namespace zentrel {

QString ResearchHosts::defaultSearchHost()
{
    return Settings::searchHost().absent();
}

QString ResearchHosts::defaultSuggestHost()
{
    return Settings::suggestHost().absent();
}

QString ResearchHosts::settingsKey()
{
    return Settings::searchHost().key();
}

QString ResearchHosts::searchHostName()
{
    return Settings::searchHost().name();
}

QString ResearchHosts::suggestHostName()
{
    return Settings::suggestHost().name();
}

QString ResearchHosts::suggestPath()
{
    return QStringLiteral("/d/searchinventory/suggestion/");
}

QString ResearchHosts::SearchHost()
{
    return Settings::hostOf(Settings::searchHost(), "QUINTARA_SEARCH_HOST");
}

QString ResearchHosts::SuggestHost()
{
    return Settings::hostOf(Settings::suggestHost(), "QUINTARA_SUGGEST_HOST");
}

bool ResearchHosts::IsSuggestURL(const QString& url)
{
    // Only the http scheme matches, and the comparison ignores case and the URL's surrounding
    // blanks.
    const QString prefix = QStringLiteral("http://") + SuggestHost() + suggestPath();
    return url.trimmed().startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace zentrel
