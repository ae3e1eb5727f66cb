#pragma once

// The shared encryption of the service messages: the envelope password (a
// machine-wide setting shared with the servers, read by GetEnvelopePassword
// in MachineSettings.h) and switching a channel's own encryption off, so
// that the envelope alone encrypts.

#include "MachineSettings.h"
#include "ROStreamChannel.h"

namespace korv {

// EncryptionMethod tetNone, empty send and receive keys.
void DisableChannelEncryption(TROEncryption &encryption);

} // namespace korv
