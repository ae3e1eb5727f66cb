#pragma once

// Shared pieces of the account contract tests: an in-process channel that
// records what passes, and readers of SOAP bodies.

#include "ROServer.h"
#include "ROStreamChannel.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace korv::test {

// Hands each request to a server in this process, or answers a scripted
// reply when no server is set, and keeps every request and reply stream.
// Being a stream channel, it fails and retries as the HTTP and library
// channels do.
class TRecordingChannel : public TROStreamChannel {
public:
    TROServer *Server = nullptr;
    QByteArray ScriptedReply;
    std::vector<QByteArray> Requests;
    std::vector<QByteArray> Replies;

protected:
    void IntDispatch(const QByteArray &request, TROMessage &message) override;
};

// The operation element of a SOAP request or reply body: its local name and
// the local names of its children in order.
struct SoapCall {
    QString Operation;
    QStringList Values;
};
SoapCall ReadSoapCall(const QByteArray &stream);
// The local names of the children of the first element named `name`
// anywhere in the stream (a structure parameter's fields).
QStringList SoapChildren(const QByteArray &stream, const QString &name);

} // namespace korv::test
