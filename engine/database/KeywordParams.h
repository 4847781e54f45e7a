#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "engine/database/KeywordOptions.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/CKeyedCollection.h"

namespace zentrel {

// What the database object's callers pass: keywords and ids in collections, options as named
// attributes.
class KeywordParams {
public:
    static QStringList texts(const CKeyedCollection& items);
    static QVariantList ids(const CKeyedCollection& items);
    static QVariant firstValue(const CAttributes& attributes, const QString& name);
    // The options a listing reads; raises when the group's id is missing.
    static KeywordOptions listingOptionsOf(const CAttributes* Params);
    // The options an addition reads; raises when the rank's value is missing.
    static KeywordOptions additionOptionsOf(const CAttributes* Params);
    static CKeyedCollection collectionOf(const QStringList& items);
};

} // namespace zentrel
