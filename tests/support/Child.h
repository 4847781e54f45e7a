#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace testsupport {

// The one descendant of the parent with that type and object name. Stops the run, saying what
// was looked for, when there is none or more than one.
template <class T> T* child(const QObject* parent, const char* name)
{
    const QList<T*> found = parent->findChildren<T*>(QString::fromLatin1(name));
    if (found.size() != 1)
        qFatal("%s has %d children of type %s named \"%s\", not one",
               parent->metaObject()->className(), static_cast<int>(found.size()),
               T::staticMetaObject.className(), name);
    return found.front();
}

template <class T> T* child(const QObject& parent, const char* name)
{
    return child<T>(&parent, name);
}

template <class T, class P> T* child(const std::unique_ptr<P>& parent, const char* name)
{
    return child<T>(parent.get(), name);
}

} // namespace testsupport
