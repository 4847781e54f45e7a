/*
 * Holds child nodes as owned pointers in a vector, so growing the vector moves only pointers and
 * each node stays where Add or Item pointed. Copying clones every node. Item turns the 1-based
 * index into a vector slot after a range check.
 */
#include "engine/platform/CDataNodes.h"

#include <algorithm>

#include "engine/platform/CDataNode.h"
#include "engine/platform/ZError.h"

namespace zentrel {

CDataNodes::CDataNodes() = default;
CDataNodes::CDataNodes(CDataNodes&&) noexcept = default;
CDataNodes& CDataNodes::operator=(CDataNodes&&) noexcept = default;
CDataNodes::~CDataNodes() = default;

CDataNodes::CDataNodes(const CDataNodes& other)
{
    m_nodes.reserve(other.m_nodes.size());
    for (const auto& node : other.m_nodes)
        m_nodes.push_back(std::make_unique<CDataNode>(*node));
}

CDataNodes& CDataNodes::operator=(const CDataNodes& other)
{
    if (this != &other) {
        // Cloning into a temporary first leaves this list unchanged if copying a node throws.
        CDataNodes copy(other);
        m_nodes = std::move(copy.m_nodes);
    }
    return *this;
}

CDataNode& CDataNodes::Add()
{
    m_nodes.push_back(std::make_unique<CDataNode>());
    return *m_nodes.back();
}

void CDataNodes::Reserve(int count)
{
    m_nodes.reserve(static_cast<std::size_t>(std::max(count, 0)));
}

CDataNode& CDataNodes::Item(int index)
{
    if (index < 1 || index > Count())
        throw ZError(kOutOfRange, QStringLiteral("Subscript out of range"),
                     QStringLiteral("CDataNodes"));
    return *m_nodes[static_cast<std::size_t>(index - 1)];
}

const CDataNode& CDataNodes::Item(int index) const
{
    // Shares the range check with the non-const overload, and the node is handed back only as
    // const.
    return const_cast<CDataNodes*>(this)->Item(index);
}

void CDataNodes::Clear()
{
    m_nodes.clear();
}

} // namespace zentrel
