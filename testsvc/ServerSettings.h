#pragma once

namespace korv {
class TROServer;
}

namespace korv::testsvc {

// Gives the server the AES envelope with the machine-wide envelope password,
// the one korv's messages carry. Without that setting the server takes only
// requests without an envelope (as parlochat sends them).
void ConfigureServerEnvelope(TROServer &server);

} // namespace korv::testsvc
