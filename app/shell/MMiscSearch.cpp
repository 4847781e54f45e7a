#include <array>

#include <QUrl>

#include "app/shell/DesktopBrowser.h"
#include "app/shell/MMisc.h"
#include "engine/platform/CLog.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/Settings.h"
#include "engine/platform/ZError.h"

using zentrel::ZError;

namespace {

// The path and query of each search engine's results page, in the order of the search-engine
// menus; the host is a setting.
constexpr std::array<const char*, zentrel::Settings::kSearchEngines> kResultsPaths{
    "/search?hl=en&q=%1",
    "/search?cat=web&q=%1",
    "/web/results?q=%1&kgs=0&kls=0&avkw=aapt",
    "/search?p=%1&fr=fp-top",
    "/d/search/?type=home&mkt=us&Keywords=%1",
    "/search?q=%1",
    "/results.asp?q=%1",
};

const QString kSource = QStringLiteral("MMisc.OpenSERForKW");

QString searchResultsURL(const QString& kw, int se)
{
    if (se < 1 || se > zentrel::Settings::kSearchEngines)
        throw ZError(zentrel::kInvalidArgument,
                     QStringLiteral("Invalid search engine number %1.").arg(se), kSource);
    // Every character with a meaning in a URL is percent-encoded, so that "&", "#", "%" and "?"
    // stay part of the keyword.
    QString escaped =
        QString::fromLatin1(QUrl::toPercentEncoding(kw.trimmed(), QByteArrayLiteral(" ")));
    escaped.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QString path = QString::fromLatin1(kResultsPaths.at(static_cast<std::size_t>(se - 1)));
    // The host is not part of the template, so that nothing in it is taken for a placeholder.
    return QStringLiteral("http://") +
           zentrel::Settings::hostOf(zentrel::Settings::searchEngineHost(se)) +
           zentrel::CUtilities::Format(path, {escaped});
}

} // namespace

QString MMisc::EscapeURLPart(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    result.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
    result.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
    result.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return result;
}

void MMisc::OpenSERForKW(const QString& kw, int se, const std::shared_ptr<zentrel::CLog>& log)
{
    try {
        const QString url = searchResultsURL(kw, se);
        if (!DesktopBrowser::open(url))
            throw ZError(zentrel::kUnexpected,
                         QStringLiteral("Cannot start the browser for '%1'.").arg(url), kSource);
    } catch (const std::exception& error) {
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(log), 4, kSource,
                              zentrel::LoggingGuard::kUnexpected)
            .write(error);
    }
}
