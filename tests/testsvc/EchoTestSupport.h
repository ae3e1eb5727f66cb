#pragma once

// Shared set-up of the channel tests: the echo service behind the HTTP host
// (in this process) and in its server library, and client messages
// configured as korv configures them.

#include "Echo_Intf.h"
#include "EchoService.h"
#include "HTTPServiceHost.h"
#include "ROAESEnvelope.h"
#include "ROBinMessage.h"
#include "RODLLChannel.h"
#include "ROSOAPMessage.h"
#include "ROServer.h"
#include "ROWinInetHTTPChannel.h"
#include "ServerSettings.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {

enum class MessageKind { BinaryPlain, BinaryCompressed, SOAP };
enum class ChannelKind { HTTP, Library };

inline const char *Name(MessageKind kind)
{
    switch (kind) {
    case MessageKind::BinaryPlain: return "BinaryPlain";
    case MessageKind::BinaryCompressed: return "BinaryCompressed";
    case MessageKind::SOAP: return "SOAP";
    }
    return "";
}

inline QString EchoServerLibrary() { return QStringLiteral(ECHO_SERVER_DLL); }

// The client envelope with the machine-wide password the servers use.
inline std::unique_ptr<TROAESEncryptionEnvelope> ClientEnvelope()
{
    auto envelope = std::make_unique<TROAESEncryptionEnvelope>();
    envelope->SetPassword(QString::fromUtf16(TestEnvelopePassword));
    return envelope;
}

inline std::unique_ptr<TROMessage> ClientMessage(MessageKind kind, TROMessageEnvelope *envelope)
{
    std::unique_ptr<TROMessage> message;
    if (kind == MessageKind::SOAP) {
        auto soap = std::make_unique<TROSOAPMessage>();
        soap->SetSerializationOptions(soap->SerializationOptions() | xsoSendUntyped);
        message = std::move(soap);
    } else {
        auto binary = std::make_unique<TROBinMessage>();
        binary->SetUseCompression(kind == MessageKind::BinaryCompressed);
        binary->SetMinSizeForCompression(0);
        message = std::move(binary);
    }
    if (envelope)
        message->Envelopes().Add().SetEnvelope(envelope);
    return message;
}

// The echo service served over HTTP from this process.
class EchoHost {
public:
    EchoHost() : m_host(m_server)
    {
        testsvc::ConfigureServerEnvelope(m_server);
        RegisterEchoService(m_server);
        m_host.ServeMisbehavingPaths();
        m_host.Start();
    }
    QString URL(const QString &path = QStringLiteral("/kxt/carguides/KXHarbor25.dll/BIN")) const
    {
        return m_host.BaseURL() + path;
    }
    TROServer &Server() { return m_server; }

private:
    TROServer m_server;
    testsvc::THTTPServiceHost m_host;
};

} // namespace korv::test
