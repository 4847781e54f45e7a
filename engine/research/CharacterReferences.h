#pragma once

#include <QString>

namespace zentrel {

// Character references in HTML text: "&#34;", "&#x22;" and the named ones of HTML 4 with
// "&apos;" ("&quot;"), each ended by ";"; a numeric one may lack it. What is no reference stays.
class CharacterReferences {
public:
    static QString Decode(const QString& text);
};

} // namespace zentrel
