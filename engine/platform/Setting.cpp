/*
 * Reads and writes one registry value through a new CRegistry on each call, picking the string or
 * number calls by T at compile time. value falls back to the absent value, and only the QString
 * and qint32 instantiations are built here.
 */
#include "engine/platform/Setting.h"

#include <type_traits>
#include <utility>

#include "engine/platform/CRegistry.h"

namespace zentrel {

template <typename T>
Setting<T>::Setting(std::uint32_t root, QString subkey, QString name, T absent)
    : m_root(root)
    , m_subkey(std::move(subkey))
    , m_name(std::move(name))
    , m_absent(std::move(absent))
{
}

template <typename T> QString Setting<T>::key() const
{
    return CRegistry::programKey() + m_subkey;
}

template <typename T> std::optional<T> Setting<T>::stored() const
{
    T value{};
    // found is what the registry read reports; when it is false, whatever the read left in value
    // is thrown away.
    bool found = false;
    if constexpr (std::is_same_v<T, QString>)
        found = CRegistry().ReadString(m_root, key(), m_name, value);
    else
        found = CRegistry().ReadLong(m_root, key(), m_name, value);
    if (!found)
        return std::nullopt;
    return value;
}

template <typename T> T Setting<T>::value() const
{
    return stored().value_or(m_absent);
}

template <typename T> void Setting<T>::write(const T& value) const
{
    if constexpr (std::is_same_v<T, QString>)
        CRegistry().WriteString(m_root, key(), m_name, value);
    else
        CRegistry().WriteLong(m_root, key(), m_name, value);
}

template class Setting<QString>;
template class Setting<qint32>;

} // namespace zentrel
