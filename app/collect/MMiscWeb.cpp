// The collection commands that start engine jobs and return at once: a web page, a web site and
// the pages found by a keyword. Their keywords arrive later as new candidates.
#include <memory>

#include "app/collect/EngineParts.h"
#include "app/collect/MMisc.h"
#include "app/collect/WebAddress.h"
#include "app/shell/MMisc.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "engine/platform/CKeyedCollection.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/Scripting.h"
#include "engine/research/enSE.h"

using zentrel::CLogPtr;
using zentrel::Scripting;

namespace {

// StringTable ids: two messages for an answer that is not an address, then three prompts.
constexpr int kInvalidSite = 106;
constexpr int kInvalidURL = 107;
constexpr int kAskPagesByKeyword = 117;
constexpr int kAskSite = 130;
constexpr int kAskPage = 131;

// Surrounding whitespace is dropped, so an answer of only spaces counts as empty and the caller
// stops silently.
QString askTrimmed(int prompt)
{
    return MMisc::AskInput(StringTable::text(prompt)).trimmed();
}

// False (after the message) when the answer holds no ".".
bool looksLikeAddress(const QString& answer, int message)
{
    // Only a dot is checked: "example" is refused with the message, while "example.com" passes on
    // to the caller's own parsing.
    if (answer.contains(QLatin1Char('.')))
        return true;
    MMisc::ShowMsg(StringTable::format(message, {answer}), MsgService::Exclamation);
    return false;
}

} // namespace

// The guard writes to Log at level 4 under this source name, and the whole command runs inside it.
void MMisc::ImportFromURL(const CLogPtr& Log, Scripting& Scripting) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.ImportFromURL"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        const QString answer = askTrimmed(kAskPage);
        // An empty answer returns with no message; an answer without a dot returns after
        // looksLikeAddress has shown its message.
        if (answer.isEmpty() || !looksLikeAddress(answer, kInvalidURL))
            return;
        // The engine's contacter is handed the answer as turned into a page address by
        // WebAddress::PageURL.
        EngineParts::SEContacter(Scripting).LoadFromPage(WebAddress::PageURL(answer), true);
    });
}

void MMisc::ImportFromSite(const CLogPtr& Log, Scripting& Scripting) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.ImportFromSite"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        const QString answer = askTrimmed(kAskSite);
        if (answer.isEmpty() || !looksLikeAddress(answer, kInvalidSite))
            return;
        const QString site = WebAddress::SiteName(answer);
        // Passing the dot check is not enough: when SiteName finds no site in the answer, the same
        // invalid-site message is shown.
        if (site.isEmpty()) {
            ShowMsg(StringTable::format(kInvalidSite, {answer}), MsgService::Exclamation);
            return;
        }
        // Each crawl gets a new, empty keyed collection of its own and the Google engine id.
        EngineParts::SEContacter(Scripting).CrawlKWFromSite(
            zentrel::seGoogle, site, std::make_shared<zentrel::CKeyedCollection>());
    });
}

void MMisc::ImportFromGoogle(const CLogPtr& Log, Scripting& Scripting) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.ImportFromGoogle"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        const QString answer = askTrimmed(kAskPagesByKeyword);
        // Any non-empty text is taken as the keyword, with no address check.
        if (!answer.isEmpty())
            EngineParts::SEContacter(Scripting).GetSER(
                zentrel::seGoogle, answer, std::make_shared<zentrel::CKeyedCollection>());
    });
}
