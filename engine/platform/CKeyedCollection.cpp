/*
 * Keeps items and their case-folded keys in two parallel vectors indexed by 0-based position. A
 * hash maps each non-empty folded key to its position. Public indexes are 1-based, and
 * checkedPosition converts them. Any insert or removal that shifts later entries calls reindexFrom
 * so the hash keeps pointing at the right slots.
 */
#include "engine/platform/CKeyedCollection.h"

#include "engine/platform/ZError.h"

namespace zentrel {

namespace {
const QString kSource = QStringLiteral("CKeyedCollection");
} // namespace

int CKeyedCollection::checkedPosition(int index) const
{
    // Valid indexes are 1..Count(), so an empty collection rejects every index.
    if (index < 1 || index > Count())
        throw ZError(kOutOfRange, QStringLiteral("Subscript out of range"), kSource);
    return index - 1;
}

void CKeyedCollection::reindexFrom(int position)
{
    // Only keyed positions from the given one onward are rewritten, since earlier ones did not
    // move.
    for (int i = position; i < Count(); ++i) {
        if (!m_entries[i].isEmpty())
            m_positions[m_entries[i]] = i;
    }
}

void CKeyedCollection::Add(const QVariant& item, const QString& key, std::optional<int> before,
                           std::optional<int> after)
{
    const QString folded = foldKey(key);
    // Empty keys are not tracked, so any number of items may have none. A duplicate key raises
    // before anything changes.
    if (!folded.isEmpty() && m_positions.contains(folded))
        throw ZError(
            kKeyInUse,
            QStringLiteral("This key is already associated with an element of this collection"),
            kSource);
    if (before && after)
        throw ZError(kInvalidCall, QStringLiteral("Invalid procedure call or argument"), kSource);

    // With no position given the item is appended. "after" the last item gives Count() and is also
    // an append: with 3 items, after=3 gives position 3.
    int position = Count();
    if (before)
        position = checkedPosition(*before);
    else if (after)
        position = checkedPosition(*after) + 1;

    m_entries.insert(m_entries.begin() + position, folded);
    m_items.insert(m_items.begin() + position, item);
    // An append moves nothing, so only the new key is added. An insert shifts later items, and
    // reindexing from the new slot also records the new key.
    if (position == Count() - 1) {
        if (!folded.isEmpty())
            m_positions.insert(folded, position);
    } else {
        reindexFrom(position);
    }
}

void CKeyedCollection::Remove(int index)
{
    const int position = checkedPosition(index);
    // The key leaves the hash before the vectors shift. reindexFrom then moves every later key
    // down by one.
    if (!m_entries[position].isEmpty())
        m_positions.remove(m_entries[position]);
    m_entries.erase(m_entries.begin() + position);
    m_items.erase(m_items.begin() + position);
    reindexFrom(position);
}

void CKeyedCollection::Remove(const QString& key)
{
    const auto it = m_positions.constFind(foldKey(key));
    if (it == m_positions.cend())
        throw ZError(kInvalidCall, QStringLiteral("Invalid procedure call or argument"), kSource);
    // The stored position is 0-based, so it is made 1-based for Remove(int).
    Remove(it.value() + 1);
}

const QVariant& CKeyedCollection::Item(int index) const
{
    return m_items[checkedPosition(index)];
}

const QVariant& CKeyedCollection::Item(const QString& key) const
{
    const auto it = m_positions.constFind(foldKey(key));
    if (it == m_positions.cend())
        throw ZError(kInvalidCall, QStringLiteral("Invalid procedure call or argument"), kSource);
    return m_items[it.value()];
}

bool CKeyedCollection::Exists(const QString& key) const
{
    return m_positions.contains(foldKey(key));
}

void CKeyedCollection::Clear()
{
    m_entries.clear();
    m_items.clear();
    m_positions.clear();
}

} // namespace zentrel
