#pragma once

// Event sinks. A server sends an event through a generated T<Sink>_Writer:
// it writes an event message (binary type 2: sink name, event name, the
// parameters in order) and hands the finished stream to an event
// repository, which keeps it for the sessions it goes to. A client that has
// polled such a message finds the generated T<Sink>_Invoker by the sink name
// and lets it read the parameters and call the handler, a class that
// implements I<Sink>. Objects read for an event live only for the handler's
// call. Writers are registered by sink id, invokers by sink name (compared
// without regard to case).

#include "ROExceptions.h"
#include "ROMessage.h"
#include "ROProxy.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace korv {

// Keeps event messages for the sessions they go to.
class IROEventRepository {
public:
    virtual ~IROEventRepository();
    // `sessions` is a comma-separated list of client ids: with
    // excludeSessions the event goes to every session but those, without it
    // to those only. excludeSender leaves out the sending session.
    virtual void StoreEventData(const QUuid &sender, const QByteArray &event, bool excludeSender,
                                bool excludeSessions, const QString &sessions) = 0;
};

// Base of every generated sink interface I<Sink>; a handler that implements
// several sinks derives from each, so this base is virtual in them.
class IROEventSink {
public:
    virtual ~IROEventSink();
};

// Base of the generated writers: the message the events are written with
// (not owned), the repository they go to (not owned) and the settings
// handed along with every event.
class TROEventWriter {
public:
    TROEventWriter(TROMessage &message, IROEventRepository &repository);
    TROEventWriter(const TROEventWriter &) = delete;
    TROEventWriter &operator=(const TROEventWriter &) = delete;
    virtual ~TROEventWriter();

    bool ExcludeSender = true;
    bool ExcludeSessionList = false;
    QStringList SessionList;

protected:
    // Writes the event message (arguments as TROOperationInfo says) and hands
    // it to the repository; the message's stream is freed afterwards, also
    // after a failure.
    void WriteEvent(const char *library, const char *sink, const TROOperationInfo &event,
                    const QUuid &sender, void *const *args);

private:
    TROMessage &m_message;
    IROEventRepository &m_repository;
};

// An event read from its message, to be called on a handler later, on any
// thread; what was read for it is freed with it.
class TROReadEvent {
public:
    TROReadEvent(const TROOperationInfo &event, TROCallRoutine call);
    TROReadEvent(const TROReadEvent &) = delete;
    TROReadEvent &operator=(const TROReadEvent &) = delete;
    ~TROReadEvent();
    // Raises EIntfCastError when the handler does not implement the sink,
    // and what the handler raises.
    void Call(IROEventSink &handler);

private:
    friend class TROEventInvoker;
    TROCallRoutine m_call;
    ro_detail::TROArguments m_args;
};

// Base of the generated invokers.
class TROEventInvoker {
public:
    virtual ~TROEventInvoker();
    virtual QString SinkName() const = 0;
    // Calls the event that `message` (an event message already read) holds.
    // Raises EROException for a message of another sink or an unknown event,
    // EIntfCastError when the handler does not implement the sink, and what
    // reading or the handler raises.
    virtual void Invoke(TROMessage &message, IROEventSink &handler) = 0;
    // Reads the event that `message` holds, for a call later; raises as
    // Invoke does before the call.
    virtual std::unique_ptr<TROReadEvent> Read(TROMessage &message) = 0;

protected:
    // The generic part of a generated invoker: checks the sink, finds the
    // event (without regard to case), reads its parameters, calls it on the
    // handler through its routine in `calls` (which gets the IROEventSink)
    // and frees what it read.
    void InvokeEvent(TROMessage &message, IROEventSink &handler, const TROOperationInfo *events,
                     const TROCallRoutine *calls, int count) const;
    // The same up to the call.
    std::unique_ptr<TROReadEvent> ReadEvent(TROMessage &message, const TROOperationInfo *events,
                                            const TROCallRoutine *calls, int count) const;
};

namespace ro_detail {
[[noreturn]] void RaiseNotImplemented(const char *interfaceName);
// The handler an event call receives, as the sink interface I.
template <class I>
I &SinkAs(void *handler, const char *interfaceName)
{
    if (auto *sink = dynamic_cast<I *>(static_cast<IROEventSink *>(handler)))
        return *sink;
    RaiseNotImplemented(interfaceName);
}
} // namespace ro_detail

using TROEventWriterFactory = std::unique_ptr<TROEventWriter> (*)(TROMessage &, IROEventRepository &);
using TROEventInvokerFactory = std::unique_ptr<TROEventInvoker> (*)();

// The first registration under an id or a name wins.
void RegisterEventWriter(const QString &sinkId, TROEventWriterFactory factory);
void UnregisterEventWriter(const QString &sinkId);
TROEventWriterFactory FindEventWriter(const QString &sinkId);
void RegisterEventInvoker(const QString &sinkName, TROEventInvokerFactory factory);
void UnregisterEventInvoker(const QString &sinkName);
TROEventInvokerFactory FindEventInvoker(const QString &sinkName);

} // namespace korv
