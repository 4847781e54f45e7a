#pragma once

#include <atomic>

namespace zentrel {

// Marks this thread's hold of the connection around a nested addition.
class ConnectionHold {
public:
    explicit ConnectionHold(std::atomic<bool>& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~ConnectionHold() { m_flag = false; }
    ConnectionHold(const ConnectionHold&) = delete;
    ConnectionHold& operator=(const ConnectionHold&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace zentrel
