/*
 * Hands out four version constants; brace initialisation refuses any beyond 16 bits.
 */
#include "ProgramVersion.h"

namespace korv {

ProgramVersionNumbers ProgramVersion()
{
    return {KORV_VERSION_MAJOR, KORV_VERSION_MINOR, KORV_VERSION_PATCH, KORV_VERSION_BUILD};
}

} // namespace korv
