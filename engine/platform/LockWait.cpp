/*
 * Keeps a per-thread stack of LockWait objects linked through m_outer. Each constructor pushes
 * itself, and each destructor restores the object it displaced. Objects must therefore end in
 * reverse order of creation, as scoped locals do. current reads the top of the stack, and with
 * none it decides by the calling thread.
 */
#include "engine/platform/LockWait.h"

#include <QCoreApplication>
#include <QThread>

namespace zentrel {

namespace {

// The innermost object of the calling thread.
thread_local const LockWait* t_innermost = nullptr;

} // namespace

LockWait::LockWait(Kind kind)
    : m_outer(t_innermost)
    , m_kind(kind)
{
    t_innermost = this;
}

LockWait::~LockWait()
{
    t_innermost = m_outer;
}

LockWait::Kind LockWait::current()
{
    if (t_innermost)
        return t_innermost->m_kind;
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread() ? ForUser
                                                                                       : Long;
}

} // namespace zentrel
