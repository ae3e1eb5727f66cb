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

// A field of /proc/self/status in KB (e.g. "VmHWM:"), or -1.
inline long long StatusFieldKB(const char *field)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const std::size_t length = std::strlen(field);
    long long value = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            value = std::atoll(line + length);
            break;
        }
    }
    std::fclose(status);
    return value;
}

inline void PrintStartupFigures()
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "korv: main window shown %lld\n", static_cast<long long>(now.count()));
    // Peak resident memory; of what is resident, the program's own (anonymous
    // pages: heap, stacks) apart from the libraries and files it maps; and
    // the heap in use.
    std::fprintf(stderr, "korv: memory peak %lld KB, own %lld KB, heap %lld KB\n", StatusFieldKB("VmHWM:"),
                 StatusFieldKB("RssAnon:"), static_cast<long long>((heap.uordblks + heap.hblkhd) / 1024));
    std::fflush(stderr);
}

} // namespace korv
