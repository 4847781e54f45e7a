/*
 * Builds the keyword pages' store and program services together as one movable bundle; the special
 * members are defaulted here, where the pointed-to types are complete, so the unique_ptrs can
 * destroy them.
 */
#include "app/keywords/KWPageServices.h"

#include "app/keywords/DBaserKWStore.h"
#include "app/keywords/KWProgramServices.h"

KWPageServices KWPageServices::make(const zentrel::Scripting* scripting,
                                    std::shared_ptr<zentrel::CLog> log)
{
    KWPageServices made;
    made.store = DBaserKWStore::over(scripting);
    made.services = std::make_unique<KWProgramServices>(std::move(log));
    return made;
}

KWPageServices::KWPageServices() = default;
KWPageServices::~KWPageServices() = default;
KWPageServices::KWPageServices(KWPageServices&&) noexcept = default;
KWPageServices& KWPageServices::operator=(KWPageServices&&) noexcept = default;
