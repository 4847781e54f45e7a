#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "engine/platform/LoggingGuard.h"
#include "engine/platform/NamedEvent.h"
#include "engine/platform/ZError.h"

class QObject;

namespace zentrel {

class CTimer;

// The change events of a database object: new keywords and new search counts. The master
// (initMaster) owns the events and their 10 s poll and raises the changes on its owner's thread;
// a worker (attach) sets the master's events instead.
class ChangeHub {
public:
    // What the hub takes from the database object that owns it.
    struct Owner {
        // The object on whose thread the changes are raised and the poll runs.
        QObject* context = nullptr;
        // Whether long work holds the databases: the poll leaves the events set meanwhile.
        std::function<bool()> busy;
        // Brings the project's counts up to date before new keywords are raised.
        std::function<void()> refresh;
        std::function<void()> newKws;
        std::function<void()> newOvertureCounts;
        // The log the poll's errors go to.
        LoggingGuard::Writer log;
    };

    explicit ChangeHub(Owner owner);
    ~ChangeHub();
    ChangeHub(const ChangeHub&) = delete;
    ChangeHub& operator=(const ChangeHub&) = delete;

    bool master() const { return m_master; }
    void initMaster();
    void attach(const QString& newKWsEventName, const QString& newOvertureCountsEventName);
    QString newKWsEventName() const { return m_newKWsEventName; }
    QString newOvertureCountsEventName() const { return m_newOvertureCountsEventName; }
    void signalNewKws();
    void signalNewOvertureCounts();
    // The change poll (every 10 s on the master).
    void poll();
    void close();

private:
    void raise(const std::function<void()>& change);

    Owner m_owner;
    bool m_master = false;
    NamedEvent m_newKWsEvent;
    NamedEvent m_newOvertureCountsEvent;
    QString m_newKWsEventName;
    QString m_newOvertureCountsEventName;
    std::unique_ptr<CTimer> moEventTimer;
};

} // namespace zentrel
