#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace zentrel {

// One value under the program's registry key: its root (CRegistry::kCurrentUser or
// kLocalMachine), the subkey below the program's key (empty or ending in "\"), its name, and what
// it reads as when absent. T is QString for a string value, qint32 for a number value.
template <typename T> class Setting {
public:
    Setting(std::uint32_t root, QString subkey, QString name, T absent);

    std::uint32_t root() const { return m_root; }
    // The whole key path, ending in "\".
    QString key() const;
    const QString& name() const { return m_name; }
    const T& absent() const { return m_absent; }

    // The stored value; nullopt when none is stored (or, for a number, when it is not one).
    std::optional<T> stored() const;
    // The stored value, else the absent one.
    T value() const;
    // Raises ZError when the settings file cannot be written.
    void write(const T& value) const;

private:
    std::uint32_t m_root;
    QString m_subkey;
    QString m_name;
    T m_absent;
};

extern template class Setting<QString>;
extern template class Setting<qint32>;

using TextSetting = Setting<QString>;
using NumberSetting = Setting<qint32>;

} // namespace zentrel
