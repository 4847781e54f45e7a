/*
 * Gathers process-wide helpers for text, naming, network, platform and data-library checks. A
 * per-process temporary folder and a counter of file names in it live in one static state behind a
 * mutex. The folder is created on first use, and again after it vanishes or RemoveTempFolder
 * clears it. TempFileName numbers new names within it.
 */
#include "engine/platform/CUtilities.h"

#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSequentialIterable>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include "engine/platform/ZError.h"

namespace zentrel {

namespace {

// Lowest result of sqlite3_libversion_number that CheckDataComponents accepts.
constexpr int kMinimumSQLite = 3035000;

// The process's temporary folder and the counter of names handed out in it.
struct TempState {
    std::mutex mutex;
    QString folder;
    quint64 counter = 0;
};

TempState& tempState()
{
    // A function-local static is initialised once even when several threads call first.
    static TempState state;
    return state;
}

// Called with the state locked.
const QString& ensureTempFolder(TempState& state)
{
    // The folder is reused while it still exists. If it was deleted from outside, a new one is
    // made and the name counter restarts.
    if (!state.folder.isEmpty() && QFileInfo(state.folder).isDir())
        return state.folder;
    // QTemporaryDir replaces the trailing X's with random characters, and the process id keeps the
    // folders of separate processes apart.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quintara-keywords-") +
                      QString::number(QCoreApplication::applicationPid()) +
                      QStringLiteral("-XXXXXX"));
    if (!dir.isValid())
        throw ZError(kFileAccess,
                     QStringLiteral("Cannot create a temporary folder in '%1': %2")
                         .arg(QDir::tempPath(), dir.errorString()),
                     QStringLiteral("CUtilities"));
    // Keeps the folder after dir goes out of scope. Only RemoveTempFolder deletes it.
    dir.setAutoRemove(false);
    state.folder = dir.path();
    state.counter = 0;
    return state.folder;
}

bool isUnreserved(char c)
{
    // Letters, digits and - _ . ~ pass through URLEncode unencoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

QString CUtilities::EscapeSQL(const QString& text)
{
    QString escaped = text;
    // Doubling each single quote lets the text sit inside a quoted SQL literal: it's becomes
    // it''s.
    return escaped.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString CUtilities::NewName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString CUtilities::Format(const QString& templ, const QStringList& args)
{
    QString result;
    result.reserve(templ.size());
    qsizetype i = 0;
    while (i < templ.size()) {
        const QChar c = templ.at(i);
        qsizetype end = i + 1;
        // Only ASCII digits extend the marker, since isDigit also accepts digits of other scripts.
        while (c == QLatin1Char('%') && end < templ.size() && templ.at(end).isDigit() &&
               templ.at(end).unicode() < 0x80)
            ++end;
        // Digits are taken greedily, so "%12" is the twelfth argument, never the first followed by
        // "2". A number outside 1..args.size() is copied literally: with two args, "%1 of %3"
        // gives the first arg followed by " of %3".
        if (end > i + 1) {
            bool ok = false;
            const qsizetype number = QStringView(templ).mid(i + 1, end - i - 1).toLongLong(&ok);
            if (ok && number >= 1 && number <= args.size())
                result += args.at(number - 1);
            else
                result += QStringView(templ).mid(i, end - i);
        } else {
            // Any other character, including a % with no digit after it, is copied as is.
            result += c;
        }
        i = end;
    }
    return result;
}

QString CUtilities::TempFolder()
{
    TempState& state = tempState();
    const std::lock_guard guard(state.mutex);
    return ensureTempFolder(state);
}

QString CUtilities::TempFileName(const QString& prefix)
{
    TempState& state = tempState();
    const std::lock_guard guard(state.mutex);
    const QDir folder(ensureTempFolder(state));
    for (;;) {
        // A name is the prefix, then the counter in upper-case hex padded to four digits, then
        // ".tmp", so the first name with prefix "kw" is "kw0001.tmp". Numbers already taken by
        // files are skipped. The file itself is not created.
        const QString name =
            prefix +
            QString::number(++state.counter, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
            QStringLiteral(".tmp");
        const QString path = folder.filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void CUtilities::RemoveTempFolder()
{
    TempState& state = tempState();
    const std::lock_guard guard(state.mutex);
    if (!state.folder.isEmpty())
        QDir(state.folder).removeRecursively();
    // Cleared even if removal failed, so the next use creates a fresh folder.
    state.folder.clear();
}

bool CUtilities::IsOnline()
{
    // An environment variable set to 1 or 0 overrides detection. Any other value falls through to
    // the interfaces.
    const QByteArray forced = qgetenv("QUINTARA_ONLINE").trimmed();
    if (forced == "1")
        return true;
    if (forced == "0")
        return false;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        // Online means at least one interface that is up, running and not loopback. No
        // reachability test is made.
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

void CUtilities::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CUtilities::IsArrayEmpty(const QVariant& arr)
{
    // Invalid and null variants count as empty. Strings and byte arrays are also excluded before
    // the sequence test.
    if (!arr.isValid() || arr.isNull())
        return true;
    const int type = arr.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return true;
    // Anything that is not a sequence counts as empty. A sequence is empty when its begin and end
    // meet.
    if (!arr.canConvert<QSequentialIterable>())
        return true;
    const QSequentialIterable items = arr.value<QSequentialIterable>();
    return items.begin() == items.end();
}

QString CUtilities::GetWindowsVersion()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
           QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
}

void CUtilities::GetDataComponentsVersions(QString& mdac, QString& jet)
{
    // mdac receives the Qt version and jet the SQLite version, each prefixed by its library name.
    mdac = QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    jet = QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
}

bool CUtilities::CheckDataComponents()
{
    return sqlite3_libversion_number() >= kMinimumSQLite;
}

QString CUtilities::EncodeBinary(const QByteArray& data)
{
    // Base64 text is pure ASCII, so Latin-1 converts it exactly.
    return QString::fromLatin1(data.toBase64());
}

QString CUtilities::URLEncode(const QString& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes. A space becomes "+", and every other byte outside the unreserved set
    // becomes %XX in upper-case hex, so "é" becomes "%C3%A9".
    const QByteArray bytes = text.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(c)) {
            encoded += QLatin1Char(c);
        } else if (c == ' ') {
            encoded += QLatin1Char('+');
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

} // namespace zentrel
