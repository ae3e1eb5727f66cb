#pragma once

// The abstract transport channel that proxies dispatch on. A concrete
// channel (HTTP, library, in-memory for tests) implements Dispatch: take
// message.WriteToStream(), deliver it, and read the reply into the same
// message with message.ReadFromStream(reply), which raises a fault as its
// exception. On a failure the channel calls OnFailure (when set) with the
// error; when the handler sets retry, the same request is sent once more.

#include <QString>

#include <exception>
#include <functional>

namespace korv {

class TROMessage;

class TROTransportChannel {
public:
    TROTransportChannel() = default;
    TROTransportChannel(const TROTransportChannel &) = delete;
    TROTransportChannel &operator=(const TROTransportChannel &) = delete;
    virtual ~TROTransportChannel();

    // Sends the finished request and receives the reply into the message.
    // Raises on a transport failure or a fault reply.
    virtual void Dispatch(TROMessage &message) = 0;

    std::function<void(TROTransportChannel &channel, const std::exception &error, bool &retry)>
        OnFailure;
};

} // namespace korv
