#pragma once

#include <QString>

namespace zentrel {

// Whether two paths name one file: the same device and inode, whatever the spelling of the path
// or the link that leads to it. A path that does not exist names no file.
class FileIdentity {
public:
    static bool same(const QString& a, const QString& b);
};

} // namespace zentrel
