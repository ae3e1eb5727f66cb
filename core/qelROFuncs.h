#pragma once

// The process-wide channel and message of every service call, kept by
// server location. A location is either the path of a server library file
// (extension ".dll", served in-process) or an HTTP URL.
//
// One channel of each kind and one message of each kind exist at most; a
// channel is replaced only when a different location of its kind is asked
// for (compared without regard to case), the messages and their shared AES
// envelope live for the whole run. Only the user-interface thread uses them.
//
// The slots share their objects with whoever holds them: a channel replaced
// while a call still runs on it (a login inside that call switched servers)
// is freed when the call lets go of it. Service calls hold them through
// TkxServiceCall (kxServiceCall.h).

#include "ROChannel.h"
#include "ROMessage.h"
#include "uServerWideEncryption.h"

#include <QString>

#include <memory>

namespace korv {

class TROAESEncryptionEnvelope;

// True when a file of that path exists and its extension is ".dll" in any case.
bool IsLibraryLocation(const QString &location);

// The library channel (DLLName = location) for a library location, else the
// HTTP channel (TargetURL = location); its own encryption switched off.
TROTransportChannel &GetRemoteChannel(const QString &location);

// The binary message for a library location or a location ending in "/BIN"
// (any case), else the SOAP message. The first call creates the envelope
// (password: GetEnvelopePassword), which every message carries once.
TROMessage &GetRemoteMessage(const QString &location);

// The same objects, shared with the caller for as long as it holds them.
std::shared_ptr<TROTransportChannel> AcquireRemoteChannel(const QString &location);
std::shared_ptr<TROMessage> AcquireRemoteMessage(const QString &location);

// The shared envelope, or null before the first GetRemoteMessage.
TROAESEncryptionEnvelope *RemoteEnvelope();

// Frees the five objects in the order of the program's end: HTTP channel,
// library channel, SOAP message, binary message, envelope. Runs at exit;
// tests call it to start again from empty slots.
void FreeRemoteObjects();

} // namespace korv
