#pragma once

#include <cstdlib>
#include <cstring>

namespace benchsupport {

// A size given as "<flag>N" on the command line (taken out of argv before Google Benchmark
// reads it), else in the environment variable, else the default.
inline int sizeArgument(int& argc, char** argv, const char* flag, const char* variable,
                        int fallback)
{
    int size = fallback;
    if (const char* env = std::getenv(variable); env && std::atoi(env) > 0)
        size = std::atoi(env);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            size = std::atoi(argv[i] + std::strlen(flag));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return size > 0 ? size : fallback;
}

// The project size of a run: "--keywords=N", else QUINTARA_BENCH_KEYWORDS, else the default.
inline int projectSize(int& argc, char** argv, int fallback)
{
    return sizeArgument(argc, argv, "--keywords=", "QUINTARA_BENCH_KEYWORDS", fallback);
}

} // namespace benchsupport
