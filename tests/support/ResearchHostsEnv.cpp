/*
 * While the object lives, the program is online and both research hosts are the given host.
 */
#include "tests/support/ResearchHostsEnv.h"

namespace testsupport {

ResearchHostsEnv::ResearchHostsEnv(const QByteArray& host)
    : m_online("QUINTARA_ONLINE", "1")
    , m_search("QUINTARA_SEARCH_HOST", host)
    , m_suggest("QUINTARA_SUGGEST_HOST", host)
{
}

} // namespace testsupport
