#pragma once

#include <cstdint>

namespace korv {

// The four version numbers of the running program, as a Windows version
// resource would hold them.
struct ProgramVersionNumbers {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

ProgramVersionNumbers ProgramVersion();

} // namespace korv
