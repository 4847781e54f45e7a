#pragma once

namespace zentrel {

// How long the calling thread's statements wait for a database file that another connection
// holds, while the object lives; the innermost object counts. Without one, the application's
// thread waits as for the user and every other thread long.
class LockWait {
public:
    enum Kind {
        // About two seconds: someone waits for the work and is told which file is held.
        ForUser,
        // Not at all, nor for the connection while a worker holds it waiting for a file: nobody
        // waits for the work, which is tried again later.
        Never,
        // Up to two minutes; after two seconds the connection is given up to a thread waiting
        // for it for the user, and the wait ends when the thread is asked to stop.
        Long,
    };

    explicit LockWait(Kind kind);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    static Kind current();

private:
    const LockWait* m_outer;
    const Kind m_kind;
};

} // namespace zentrel
