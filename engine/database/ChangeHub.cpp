/*
 * Delivers the new-keyword and new-count changes of a database object either straight to its
 * owner's callbacks or through named events. On the master, a signal raises the callback on the
 * context object's thread, queueing it when it comes from another thread. On a worker, a signal
 * only sets the named events that attach opened. The master's timer calls poll every 10 seconds.
 * Each poll skips while the owner is busy, resets each set event and raises the matching change,
 * refreshing counts before new keywords. close releases both events and stops and drops the timer.
 */
#include "engine/database/ChangeHub.h"

#include <QThread>

#include "engine/database/CTimer.h"
#include "engine/platform/CUtilities.h"
#include "engine/platform/LockWait.h"

namespace zentrel {

namespace {

constexpr int kPollIntervalMs = 10000;

} // namespace

ChangeHub::ChangeHub(Owner owner)
    : m_owner(std::move(owner))
{
}

ChangeHub::~ChangeHub() = default;

void ChangeHub::raise(const std::function<void()>& change)
{
    // On the context's own thread the change runs at once; from any other thread it is queued so
    // that it runs on the context's thread.
    if (QThread::currentThread() == m_owner.context->thread())
        change();
    else
        QMetaObject::invokeMethod(m_owner.context, change, Qt::QueuedConnection);
}

void ChangeHub::signalNewKws()
{
    if (m_master)
        raise(m_owner.newKws);
    else
        m_newKWsEvent.set();
}

void ChangeHub::signalNewOvertureCounts()
{
    if (m_master)
        raise(m_owner.newOvertureCounts);
    else
        m_newOvertureCountsEvent.set();
}

void ChangeHub::initMaster()
{
    m_master = true;
    // The master makes fresh event names; newKWsEventName() and newOvertureCountsEventName()
    // expose them for a worker's attach.
    attach(CUtilities::NewName(), CUtilities::NewName());
    moEventTimer = std::make_unique<CTimer>();
    QObject::connect(moEventTimer.get(), &CTimer::Timer, m_owner.context, [this] { poll(); });
    moEventTimer->setInterval(kPollIntervalMs);
    moEventTimer->setEnabled(true);
}

void ChangeHub::poll()
{
    if (m_owner.busy())
        return; // the events stay set for the next poll
    // While another program holds a file the next poll tries again.
    const LockWait wait(LockWait::Never);
    LoggingGuard(m_owner.log, 4, QStringLiteral("DBaser.moEventTimer_Timer"),
                 LoggingGuard::kUnexpected)
        .run([&] {
            if (m_newKWsEvent.isSet()) {
                // Reset first: a set that arrives during the refresh survives for the next poll.
                m_newKWsEvent.reset();
                try {
                    m_owner.refresh();
                } catch (...) {
                    // Set again so that a failed refresh is tried once more on the next poll; the
                    // change is not lost and newKws is not raised for it yet.
                    m_newKWsEvent.set();
                    throw;
                }
                m_owner.newKws();
            }
            if (m_newOvertureCountsEvent.isSet()) {
                m_newOvertureCountsEvent.reset();
                m_owner.newOvertureCounts();
            }
        });
}

void ChangeHub::attach(const QString& newKWsEventName, const QString& newOvertureCountsEventName)
{
    m_newKWsEventName = newKWsEventName;
    m_newOvertureCountsEventName = newOvertureCountsEventName;
    m_newKWsEvent = NamedEvent::create(newKWsEventName);
    m_newOvertureCountsEvent = NamedEvent::create(newOvertureCountsEventName);
}

void ChangeHub::close()
{
    m_newKWsEvent.close();
    m_newOvertureCountsEvent.close();
    if (moEventTimer) {
        try {
            moEventTimer->setEnabled(false);
        } catch (...) {
            // The timer goes with the hub all the same; the files must still close.
        }
        moEventTimer.reset();
    }
}

} // namespace zentrel
