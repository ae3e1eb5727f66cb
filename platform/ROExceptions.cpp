/*
 * Ties the remoting exception classes to static descriptors whose parent pointers form the chain
 * InheritsFrom climbs and whose factories let code that holds just a descriptor create the
 * matching object from a message text.
 */
#include "ROExceptions.h"

namespace korv {

// A class counts as its own descendant, and classes are compared by descriptor address, not by
// name. EROSessionExpired matches EROSessionNotFound on the second step; the reverse climbs to the
// null parent and gives false.
bool TROExceptionClass::InheritsFrom(const TROExceptionClass &other) const
{
    for (const TROExceptionClass *c = this; c; c = c->Parent) {
        if (c == &other)
            return true;
    }
    return false;
}

namespace {
template <class E>
EROException *CreateException(const QString &message)
{
    return new E(message);
}
} // namespace

const TROExceptionClass EROException::ClassInfo{"EROException", nullptr,
                                                &CreateException<EROException>};
const TROExceptionClass EROUnregisteredServerException::ClassInfo{
    "EROUnregisteredServerException", &EROException::ClassInfo,
    &CreateException<EROUnregisteredServerException>};
const TROExceptionClass EROSessionNotFound::ClassInfo{"EROSessionNotFound",
                                                      &EROException::ClassInfo,
                                                      &CreateException<EROSessionNotFound>};
const TROExceptionClass EROSessionExpired::ClassInfo{"EROSessionExpired",
                                                     &EROSessionNotFound::ClassInfo,
                                                     &CreateException<EROSessionExpired>};
const TROExceptionClass EROStreamError::ClassInfo{"EROStreamError", &EROException::ClassInfo,
                                                  &CreateException<EROStreamError>};

void EROException::AssignFrom(const EROException *source)
{
    // A null source leaves the present message as it is.
    if (source)
        SetMessage(source->Message());
}

} // namespace korv
