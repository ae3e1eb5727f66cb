#pragma once

// Failures of the transport below the message contents. All are remoting
// exceptions, so handlers that look for the layer's errors see them.

#include "ROExceptions.h"

namespace korv {

// A compressed body that is damaged or inflates past the reader's limit.
class EROCompressionError : public EROStreamError {
public:
    using EROStreamError::EROStreamError;
};

// A stream whose envelope cannot be taken off: damaged framing, a marker no
// envelope of the message knows, or a wrong password.
class EROEnvelopeError : public EROException {
public:
    using EROException::EROException;
};

// The exchange itself failed: no connection, a dropped connection, a refused
// certificate, a time-out, a server library that cannot be loaded, a reply
// that is no message.
class EROTransportError : public EROException {
public:
    using EROException::EROException;
};

// A download whose body is larger than the limit it was given.
class ERODownloadTooLarge : public EROTransportError {
public:
    using EROTransportError::EROTransportError;
};

} // namespace korv
