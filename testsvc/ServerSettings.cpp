/*
 * Adds a password-protected envelope to a server, or leaves the server unchanged with a note on
 * stderr when the password setting is missing; other errors pass to the caller.
 */
#include "ServerSettings.h"

#include "MachineSettings.h"
#include "ROAESEnvelope.h"
#include "ROServer.h"

#include <cstdio>

namespace korv::testsvc {

void ConfigureServerEnvelope(TROServer &server)
{
    QString password;
    try {
        password = GetEnvelopePassword();
    } catch (const EMachineSettingMissing &error) {
        std::fprintf(stderr, "test services: no envelope: %s\n", error.what());
        return;
    }
    auto envelope = std::make_unique<TROAESEncryptionEnvelope>();
    envelope->SetPassword(password);
    server.AddEnvelope(std::move(envelope));
}

} // namespace korv::testsvc
