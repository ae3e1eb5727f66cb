#pragma once

// What a program prints for tools/startup-time.sh when its window is shown:
// the time, its peak memory so far, and what it holds on its heap. Header
// only, so that the timing tool's floor (a bare Qt program) prints the same.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korv {

// The process's peak resident memory in KB (VmHWM), or -1.
inline long long PeakMemoryKB()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::atoll(line + 6);
            break;
        }
    }
    std::fclose(status);
    return peak;
}

inline void PrintStartupFigures()
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "korv: main window shown %lld\n", static_cast<long long>(now.count()));
    std::fprintf(stderr, "korv: memory peak %lld KB, heap %lld KB\n", PeakMemoryKB(),
                 static_cast<long long>((heap.uordblks + heap.hblkhd) / 1024));
    std::fflush(stderr);
}

} // namespace korv
