#pragma once

// The abstract message: what proxies, channels and the server-side dispatch
// use. A message format (TROBinMessage, the SOAP message) derives from it and
// implements:
//   - Serializer(): the serializer that writes the body being built and reads
//     the body last read;
//   - InitializeRequestMessage / InitializeResponseMessage /
//     InitializeEventMessage: start a new body with the names of its format;
//   - WriteException: turn the body into a fault carrying the exception;
//   - Finalize, FreeStream;
//   - DoWriteToStream / DoReadFromStream: the format's bytes. Reading a fault
//     raises it as the registered exception class (RORegistry.h).
//   - IsMessageStart(): the test that tells an unwrapped stream of the format;
// The public WriteToStream / ReadFromStream wrap these with the message's
// envelopes (ROEnvelope.h) and fire the events.

#include "ROEnvelope.h"
#include "ROSerializer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <exception>

namespace korv {

class TROTransportChannel;

class TROMessage {
public:
    TROMessage();
    TROMessage(const TROMessage &) = delete;
    TROMessage &operator=(const TROMessage &) = delete;
    virtual ~TROMessage();

    // Attributes for a channel. The binary message ignores them; the SOAP
    // message acts on its own ones.
    virtual void SetAttributes(TROTransportChannel *channel, const QStringList &names,
                               const QStringList &values);
    virtual void UnsetAttributes(TROTransportChannel *channel);
    QString Attribute(const QString &name) const { return m_attributes.value(name); }

    // Starts a request; the in-parameters follow through Serializer().
    virtual void InitializeRequestMessage(TROTransportChannel *channel, const QString &libraryName,
                                          const QString &interfaceName,
                                          const QString &messageName) = 0;
    // Starts a reply to the request last read (server side).
    virtual void InitializeResponseMessage(TROTransportChannel *channel,
                                           const QString &libraryName,
                                           const QString &interfaceName,
                                           const QString &messageName) = 0;
    // Starts an event message (server side, for event sinks).
    virtual void InitializeEventMessage(TROTransportChannel *channel, const QString &libraryName,
                                        const QString &interfaceName,
                                        const QString &messageName) = 0;
    // Replaces the body by a fault carrying the exception: its class name
    // (registered exception classes; "Exception" for any other error), its
    // message and, for exceptions with fields, those fields.
    virtual void WriteException(const std::exception &error) = 0;
    virtual void Finalize() {}
    // Drops the bodies written and read; the message is ready for the next call.
    virtual void FreeStream() = 0;

    virtual TROSerializer &Serializer() = 0;

    // The finished stream of the message, wrapped by the enabled envelopes.
    QByteArray WriteToStream();
    // Reads a stream (envelopes taken off first). A fault raises the
    // exception it names; a malformed stream raises EROStreamError.
    void ReadFromStream(const QByteArray &stream);

    // Names of the message last initialised or read.
    const QString &InterfaceName() const { return m_interfaceName; }
    const QString &MessageName() const { return m_messageName; }

    const QUuid &ClientID() const { return m_clientID; }
    void SetClientID(const QUuid &id) { m_clientID = id; }

    // With the prefix (the default), a fault's message is
    // "An exception was raised on the server: " followed by the server's text.
    bool AddServerExceptionPrefix() const { return m_addServerExceptionPrefix; }
    void SetAddServerExceptionPrefix(bool on) { m_addServerExceptionPrefix = on; }

    TROMessageEnvelopes &Envelopes() { return m_envelopes; }
    const TROMessageEnvelopes &Envelopes() const { return m_envelopes; }

    // Events for the remote call log: a message was initialised (interface
    // and message name), a stream was written, a stream is being read.
    std::function<void(const QString &interfaceName, const QString &messageName)> OnInitializeMessage;
    std::function<void(const QByteArray &stream)> OnWriteToStream;
    std::function<void(const QByteArray &stream)> OnReadFromStream;

protected:
    virtual QByteArray DoWriteToStream() = 0;
    virtual void DoReadFromStream(const QByteArray &stream) = 0;
    using MessageStartTest = bool (*)(QByteArrayView stream);
    virtual MessageStartTest IsMessageStart() const = 0;

    // For subclasses: records the names and fires OnInitializeMessage.
    void NotifyInitialized(const QString &interfaceName, const QString &messageName);
    void SetNames(const QString &interfaceName, const QString &messageName)
    {
        m_interfaceName = interfaceName;
        m_messageName = messageName;
    }
    // Creates the exception a fault names (registered class, else
    // EROUnregisteredServerException) with the prefixed message; the caller
    // reads its fields and raises it.
    std::unique_ptr<EROException> CreateFaultException(const QString &className,
                                                       const QString &text) const;

private:
    QHash<QString, QString> m_attributes;
    QString m_interfaceName;
    QString m_messageName;
    QUuid m_clientID;
    bool m_addServerExceptionPrefix = true;
    TROMessageEnvelopes m_envelopes;
};

} // namespace korv
