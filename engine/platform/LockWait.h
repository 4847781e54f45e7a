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
        // Not at all: nobody waits for the work, which is tried again later.
        Never,
        // Up to two minutes; the connection is given up at once to a thread of another kind
        // that waits for it, and the wait ends when the thread is asked to stop.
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
