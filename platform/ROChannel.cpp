/*
 * Gives the abstract channel's virtual destructor its single out-of-line definition.
 */
#include "ROChannel.h"

namespace korv {

TROTransportChannel::~TROTransportChannel() = default;

} // namespace korv
