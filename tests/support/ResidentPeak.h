#pragma once

#include <cstddef>

namespace testsupport {

// How far this process's resident memory rose above its level at the start, from the kernel's
// high-water mark, so no peak between two looks is missed.
class ResidentPeak {
public:
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's redzones and shadow memory add to the resident figures.
    static constexpr std::size_t kSlack = 4;
#else
    static constexpr std::size_t kSlack = 1;
#endif

    // False when the kernel's mark cannot be reset.
    bool start();
    std::size_t growth() const;

private:
    std::size_t m_base = 0;
};

} // namespace testsupport
