#pragma once

#include <memory>

class KWProgramServices;
class KWStore;

namespace zentrel {
class CLog;
class Scripting;
} // namespace zentrel

// What the main window's init makes for a keyword list: the keyword store over the engine's
// database object (null without one) and the program's services over the log.
struct KWPageServices final {
    static KWPageServices make(const zentrel::Scripting* scripting,
                               std::shared_ptr<zentrel::CLog> log);

    KWPageServices();
    ~KWPageServices();
    KWPageServices(KWPageServices&&) noexcept;
    KWPageServices& operator=(KWPageServices&&) noexcept;

    std::unique_ptr<KWStore> store;
    std::unique_ptr<KWProgramServices> services;
};
