/*
 * Converts what callers pass, which is keyed collections and named attributes, into plain Qt lists
 * and a KeywordOptions value, and turns string lists back into a collection. Options come from
 * which attribute names are present; only a few of them also supply a value.
 */
#include "engine/database/KeywordParams.h"

namespace zentrel {

QStringList KeywordParams::texts(const CKeyedCollection& items)
{
    QStringList list;
    // Each item is turned into text as it stands, with no cleaning.
    for (const QVariant& item : items)
        list << item.toString();
    return list;
}

QVariantList KeywordParams::ids(const CKeyedCollection& items)
{
    QVariantList list;
    // Each id is converted to a 64-bit integer before it is bound.
    for (const QVariant& item : items)
        list << item.toLongLong();
    return list;
}

QVariant KeywordParams::firstValue(const CAttributes& attributes, const QString& name)
{
    // Reads Item(1) of the named attribute's values, which the option readers take as its first
    // value.
    return attributes.Item(name).Values().Item(1);
}

// The options a listing reads; raises when the group's id is missing.
KeywordOptions KeywordParams::listingOptionsOf(const CAttributes* Params)
{
    KeywordOptions options;
    // A null Params yields the default options.
    if (!Params)
        return options;
    if (Params->Exists(QStringLiteral("CS_MAX_KEYWORDS_COUNT")))
        options.maxCount = firstValue(*Params, QStringLiteral("CS_MAX_KEYWORDS_COUNT")).toInt();
    // Only the presence of these flags counts; any values they carry are ignored.
    options.all = Params->Exists(QStringLiteral("CS_GET_ALL_KEYWORDS"));
    options.excludeGrouped = Params->Exists(QStringLiteral("CS_EXCLUDE_GROUPED_KEYWORDS"));
    // CS_GROUP_ID is read only when CS_GET_KEYWORDS_FOR_GROUP is present; on its own it has no
    // effect.
    if (Params->Exists(QStringLiteral("CS_GET_KEYWORDS_FOR_GROUP")))
        options.groupId = firstValue(*Params, QStringLiteral("CS_GROUP_ID")).toInt();
    return options;
}

// The options an addition reads; raises when the rank's value is missing.
KeywordOptions KeywordParams::additionOptionsOf(const CAttributes* Params)
{
    KeywordOptions options;
    if (Params && Params->Exists(QStringLiteral("CS_SET_RANK")))
        options.rank = firstValue(*Params, QStringLiteral("CS_SET_RANK_TO")).toInt();
    return options;
}

CKeyedCollection KeywordParams::collectionOf(const QStringList& items)
{
    CKeyedCollection collection;
    for (const QString& item : items)
        collection.Add(item);
    return collection;
}

} // namespace zentrel
