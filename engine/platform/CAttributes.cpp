/*
 * Keeps named multi-valued attributes in a deque, with a hash from each case-folded name to its
 * 0-based position. Add creates an attribute on the first use of a name and appends values to it.
 * Item and Exists look names up through the same fold. The list is created only by the first Add,
 * so Item on an empty set throws in positionOf before the list is touched.
 */
#include "engine/platform/CAttributes.h"

#include "engine/platform/ZError.h"

namespace zentrel {

int CAttributes::positionOf(const QString& name) const
{
    const auto it = m_positions.constFind(foldName(name));
    if (it == m_positions.cend())
        throw ZError(kInvalidCall, QStringLiteral("No attribute named '%1'").arg(name),
                     QStringLiteral("CAttributes"));
    return it.value();
}

CAttribute& CAttributes::Add(const QString& name, const QVariant& value)
{
    const QString folded = foldName(name);
    auto it = m_positions.constFind(folded);
    if (it == m_positions.cend()) {
        if (!m_attributes)
            m_attributes.emplace();
        // The attribute keeps the spelling of its first Add. The deque leaves earlier references
        // valid as it grows, and the new attribute is last, so its position is Count() - 1.
        m_attributes->emplace_back(name);
        it = m_positions.insert(folded, Count() - 1);
    }
    CAttribute& attribute = (*m_attributes)[it.value()];
    attribute.Values().Add(value);
    return attribute;
}

CAttribute& CAttributes::Item(const QString& name)
{
    return (*m_attributes)[positionOf(name)];
}

const CAttribute& CAttributes::Item(const QString& name) const
{
    return (*m_attributes)[positionOf(name)];
}

bool CAttributes::Exists(const QString& name) const
{
    return m_positions.contains(foldName(name));
}

} // namespace zentrel
