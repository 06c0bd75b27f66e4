// The resident size of this process (Linux: /proc/self/statm), for tests and benchmarks that
// measure what memory is taken on and given back.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace resident {

// In MiB; 0 where it cannot be read.
inline double Mib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

}  // namespace resident
