#pragma once

#include <QByteArray>

#include "tests/support/ScopedEnv.h"

namespace testsupport {

// While the object lives the program is online and finds its search engine and suggestion
// service at the host (a loopback server's "127.0.0.1:port").
class ResearchHostsEnv {
public:
    explicit ResearchHostsEnv(const QByteArray& host);

private:
    ScopedEnv m_online;
    ScopedEnv m_search;
    ScopedEnv m_suggest;
};

} // namespace testsupport
