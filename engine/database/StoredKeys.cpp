/*
 * Records re-keying in the file's user_version, read and written for the database's own schema: 1
 * once keys are folded, 2 once the final sigma is back.
 */
#include "engine/database/StoredKeys.h"

#include "engine/database/MParser.h"
#include "engine/platform/SqlDatabase.h"
#include "engine/platform/SqlFunctions.h"

namespace zentrel {

namespace {
constexpr int kKeysFolded = 1;
constexpr int kFinalSigma = 2;

int versionOf(const SqlDatabase& db)
{
    return db
        .scalar(QStringLiteral("PRAGMA %1.user_version").arg(SqlConnection::quoted(db.schema())))
        .toInt();
}

void markVersion(const SqlDatabase& db, int version)
{
    db.execute(QStringLiteral("PRAGMA %1.user_version = %2")
                   .arg(SqlConnection::quoted(db.schema()))
                   .arg(version));
}
} // namespace

QString StoredKeys::identity(const QString& key)
{
    const QString folded = SqlFunctions::keyForm(key);
    // An unchanged fold returns the key as it is; otherwise the folded words are sorted again.
    return folded == key ? key : MParser::NormalizeKW(folded);
}

bool StoredKeys::isReKeyed(const SqlDatabase& db)
{
    return versionOf(db) >= kKeysFolded;
}

void StoredKeys::markReKeyed(const SqlDatabase& db)
{
    // Only raises the version, so a file already at 2 stays at 2.
    if (versionOf(db) < kKeysFolded)
        markVersion(db, kKeysFolded);
}

bool StoredKeys::hasFinalSigma(const SqlDatabase& db)
{
    return versionOf(db) >= kFinalSigma;
}

void StoredKeys::markFinalSigma(const SqlDatabase& db)
{
    markVersion(db, kFinalSigma);
}

QString StoredKeys::beyondAscii(const char* column)
{
    // In a UTF-8 database the blob's byte length exceeds the character length only with non-ASCII
    // text: "café" has 5 bytes and 4 characters.
    return QStringLiteral("length(CAST(%1 AS BLOB)) <> length(%1)").arg(QLatin1String(column));
}

} // namespace zentrel
