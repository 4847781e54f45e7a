/*
 * Forwards each ComponentRegistration's ProgID, meta-object and factory to
 * ComponentRegistry::instance() for lookup by ProgID.
 */
#include "engine/ComponentRegistration.h"

namespace zentrel {

void ComponentRegistration::add(const QString& progId, const QMetaObject& metaObject,
                                ComponentFactory factory)
{
    ComponentRegistry::instance().add(progId, metaObject, std::move(factory));
}

} // namespace zentrel
