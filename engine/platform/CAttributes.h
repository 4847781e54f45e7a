#pragma once

#include <deque>
#include <memory>
#include <optional>

#include <QHash>
#include <QString>
#include <QVariant>

#include "engine/platform/CAttribute.h"

namespace zentrel {

// A set of named, multi-valued attributes in the order they were first added. Names are
// compared without regard to case. References returned stay valid while the set lives.
class CAttributes {
    using List = std::deque<CAttribute>;

public:
    int Count() const { return m_attributes ? static_cast<int>(m_attributes->size()) : 0; }

    // Adds the value to the attribute of that name, creating the attribute when it is new.
    CAttribute& Add(const QString& name, const QVariant& value);

    // Raises when no attribute has that name.
    CAttribute& Item(const QString& name);
    const CAttribute& Item(const QString& name) const;
    bool Exists(const QString& name) const;

    // Enumeration in order.
    List::const_iterator begin() const
    {
        return m_attributes ? m_attributes->cbegin() : List::const_iterator();
    }
    List::const_iterator end() const
    {
        return m_attributes ? m_attributes->cend() : List::const_iterator();
    }

private:
    static QString foldName(const QString& name) { return name.toCaseFolded(); }
    int positionOf(const QString& name) const;

    // Made at the first attribute: an empty list costs no allocation (a data node has one).
    std::optional<List> m_attributes;
    QHash<QString, int> m_positions; // folded name -> 0-based position
};

using CAttributesPtr = std::shared_ptr<CAttributes>;

} // namespace zentrel

Q_DECLARE_METATYPE(zentrel::CAttributesPtr)
