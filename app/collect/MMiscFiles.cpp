// The collection commands that store keywords before they return: clipboard, typing, text files
// and local pages.
#include "app/collect/AddKWsLoop.h"
#include "app/collect/CollectOwner.h"
#include "app/collect/EngineParts.h"
#include "app/collect/KWFileLoader.h"
#include "app/collect/MMisc.h"
#include "app/shell/MMisc.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "app/shell/Tab.h"
#include "engine/platform/CFileUtilities.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/research/CSEContacter.h"
#include "engine/research/Scripting.h"

using zentrel::CLogPtr;
using zentrel::Scripting;

namespace {

// String table ids; 102 takes the path as its argument.
constexpr int kFileNotFound = 102;
constexpr int kEmptyClipboard = 103;

// Filters are pairs of description and pattern separated by "|". The pattern *.htm* accepts both
// .htm and .html.
const QString kPageFilter = QStringLiteral("Web Page (*.htm, *.html)|*.htm*");
const QString kKeywordFileFilter = QStringLiteral(
    "Text Document (*.txt)|*.txt|Web Page (*.htm, *.html)|*.htm*|All Files (*.*)|*.*");

// The chosen file, or empty after Cancel, when the file does not exist (message 102 shown) or
// when it is one of the open databases, which nothing but their connections may open.
QString chooseExistingFile(CollectOwner& owner, Scripting& scripting, const QString& title,
                           const QString& filter)
{
    // An empty path means the user cancelled the file dialog.
    const QString path = MsgService::openFileName(owner.Window(), title, filter, {});
    if (path.isEmpty())
        return {};
    if (!zentrel::CFileUtilities::FileExists(path)) {
        MsgService::showMsg(owner.Window(), StringTable::format(kFileNotFound, {path}),
                            MsgService::Exclamation);
        return {};
    }
    // Refused so the file is not opened a second time while a database connection holds it.
    if (EngineParts::DBaser(scripting).HoldsFile(path)) {
        MsgService::showMsg(owner.Window(),
                            QStringLiteral("File already open: '") + path + QStringLiteral("'. "),
                            MsgService::Exclamation);
        return {};
    }
    return path;
}

void loadLocalPage(CollectOwner& owner, Scripting& scripting, const QString& path)
{
    // When RefusesPage returns true, nothing is loaded and the tabs are left unchanged.
    if (KWFileLoader(owner.Window()).RefusesPage(path))
        return;
    EngineParts::SEContacter(scripting).LoadFromPage(path, false);
    // The page's keywords are stored by LoadFromPage, so only the Raw tab needs a refresh.
    owner.RefreshTab(Tab::Raw);
}

bool isPageFile(const QString& path)
{
    // The comparison ignores case. A name matched by *.htm* with another ending, such as "a.htmx",
    // is not treated as a page and goes through the text-file path.
    const QString lower = path.toLower();
    return lower.endsWith(QStringLiteral(".htm")) || lower.endsWith(QStringLiteral(".html"));
}

} // namespace

void MMisc::PasteKWs(CollectOwner& OwnerForm, const CLogPtr& Log, Scripting& Scripting) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.PasteKWs"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        // When the clipboard holds no keywords, message 103 is shown and nothing is stored.
        const QString text = GetClipboardKWs();
        if (text.isEmpty()) {
            MsgService::showMsg(OwnerForm.Window(), StringTable::text(kEmptyClipboard),
                                MsgService::Exclamation);
            return;
        }
        AddKWsLoop(OwnerForm, Log, EngineParts::DBaser(Scripting))
            .Run(AddKWsLoop::Source::Paste, text);
    });
}

void MMisc::AddKeywords(const CLogPtr& Log, Scripting& Scripting, CollectOwner& OwnerForm) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.AddKeywords"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        // No starting text is given; the loop collects the keywords from the user.
        AddKWsLoop(OwnerForm, Log, EngineParts::DBaser(Scripting))
            .Run(AddKWsLoop::Source::ByHand, {});
    });
}

void MMisc::ImportKWs(const CLogPtr& Log, Scripting& Scripting, CollectOwner& OwnerForm) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.ImportKWs"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        const QString path = chooseExistingFile(
            OwnerForm, Scripting, QStringLiteral("Import Keywords"), kKeywordFileFilter);
        if (path.isEmpty())
            return;
        // Pages chosen here take the same path as ImportFromLocalPage instead of the text loader.
        if (isPageFile(path)) {
            loadLocalPage(OwnerForm, Scripting, path);
            return;
        }
        const std::optional<QString> text = KWFileLoader(OwnerForm.Window()).Load(path);
        // An empty optional ends the command without storing anything. An empty string still runs
        // the loop.
        if (!text)
            return;
        AddKWsLoop(OwnerForm, Log, EngineParts::DBaser(Scripting))
            .Run(AddKWsLoop::Source::TextFile, *text);
    });
}

void MMisc::ImportFromLocalPage(CollectOwner& OwnerForm, const CLogPtr& Log,
                                Scripting& Scripting) noexcept
{
    const zentrel::LoggingGuard guard(zentrel::LoggingGuard::writerOf(Log), 4,
                                      QStringLiteral("MMisc.ImportFromLocalPage"),
                                      zentrel::LoggingGuard::kUnexpected);
    guard.run([&] {
        const QString path = chooseExistingFile(
            OwnerForm, Scripting, QStringLiteral("Import Keywords from Local Page"), kPageFilter);
        // An empty path means the user cancelled or chooseExistingFile has already shown why the
        // file was refused.
        if (!path.isEmpty())
            loadLocalPage(OwnerForm, Scripting, path);
    });
}
