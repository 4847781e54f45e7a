/*
 * Reads and writes string settings under backslash-separated keys, in one INI file per root,
 * opening a fresh QSettings for each call. resolvedPath walks the key one group at a time and
 * reuses whatever spelling is already stored for each group and for the value name. Names that
 * differ only in case therefore reach the same entry. Numbers are stored as text and parsed back
 * on reading. Each write is synced at once and checked for failure.
 */
#include "engine/platform/CRegistry.h"

#include <QSettings>
#include <QStringList>

#include "engine/platform/Folders.h"
#include "engine/platform/ZError.h"

namespace zentrel {

namespace {

const QString kSource = QStringLiteral("CRegistry");
const QString kDefaultValueName = QStringLiteral("(Default)");

QStringList keyParts(const QString& key)
{
    QString path = key;
    // Both slash kinds separate keys. Empty parts from doubled or trailing separators are dropped,
    // so the trailing backslash of programKey adds no group.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The spelling already stored for a name that matches without regard to case, else the name.
QString storedSpelling(const QStringList& existing, const QString& name)
{
    for (const QString& candidate : existing) {
        // The first stored name that matches without case wins. With none, the caller's spelling
        // is used and is written that way.
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return name;
}

} // namespace

QString CRegistry::fileOf(std::uint32_t root)
{
    switch (root) {
    case kCurrentUser:
        return Folders::dataPath(QStringLiteral("user.ini"));
    case kLocalMachine:
        return Folders::dataPath(QStringLiteral("machine.ini"));
    default:
        // Any root other than the two constants raises, showing the root as eight hexadecimal
        // digits.
        throw ZError(
            kInvalidArgument,
            QStringLiteral("Unknown registry root 0x%1").arg(root, 8, 16, QLatin1Char('0')),
            kSource);
    }
}

QString CRegistry::programKey()
{
    return QStringLiteral("Software\\Brovant Software\\Quintara Keywords\\Current Version\\");
}

std::unique_ptr<QSettings> CRegistry::open(std::uint32_t root)
{
    return std::make_unique<QSettings>(fileOf(root), QSettings::IniFormat);
}

// The settings path of the value, following the stored spelling of every key and of the name.
QString CRegistry::resolvedPath(QSettings& settings, const QString& key, const QString& name)
{
    QStringList groups;
    for (const QString& part : keyParts(key)) {
        // childGroups is read inside the groups already entered, so each part is matched only
        // among the children of the previous one.
        const QString spelled = storedSpelling(settings.childGroups(), part);
        settings.beginGroup(spelled);
        groups << spelled;
    }
    // An empty value name stands for the key's default value, stored under kDefaultValueName.
    const QString valueName = name.isEmpty() ? kDefaultValueName : name;
    const QString spelled = storedSpelling(settings.childKeys(), valueName);
    // Every group entered is left again, so the settings object is back at its root and the
    // returned path is absolute.
    for (qsizetype i = 0; i < groups.size(); ++i)
        settings.endGroup();
    groups << spelled;
    return groups.join(QLatin1Char('/'));
}

bool CRegistry::ReadString(std::uint32_t root, const QString& key, const QString& name,
                           QString& value) const
{
    const auto settings = open(root);
    const QString path = resolvedPath(*settings, key, name);
    // A missing value leaves the caller's value unchanged.
    if (!settings->contains(path))
        return false;
    value = settings->value(path).toString();
    return true;
}

bool CRegistry::ReadLong(std::uint32_t root, const QString& key, const QString& name,
                         qint32& value) const
{
    QString text;
    if (!ReadString(root, key, name, text))
        return false;
    bool ok = false;
    // Surrounding blanks are ignored. Text that is not a 32-bit integer, such as "12x" or an
    // overflowing number, returns false and leaves value alone.
    const qint32 number = text.trimmed().toInt(&ok);
    if (ok)
        value = number;
    return ok;
}

void CRegistry::write(std::uint32_t root, const QString& key, const QString& name,
                      const QVariant& value) const
{
    const auto settings = open(root);
    settings->setValue(resolvedPath(*settings, key, name), value);
    // sync writes the file now and sets the status checked next, so settings objects opened later
    // see the change.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw ZError(
            kFileAccess,
            QStringLiteral("Cannot write the settings file '%1'").arg(settings->fileName()),
            kSource);
}

void CRegistry::WriteString(std::uint32_t root, const QString& key, const QString& name,
                            const QString& value) const
{
    write(root, key, name, value);
}

void CRegistry::WriteLong(std::uint32_t root, const QString& key, const QString& name,
                          qint32 value) const
{
    // Numbers are stored as decimal text, which ReadLong parses back.
    write(root, key, name, QString::number(value));
}

} // namespace zentrel
