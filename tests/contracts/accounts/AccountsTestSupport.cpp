/*
 * Passes requests to an in-process server or answers them with a canned reply, keeping both
 * streams, and reads SOAP streams back as local names so that tests can compare operations and
 * parameter order without values. Both readers end in ChildNames, which lists the direct children
 * of the element the reader stands on. A static registration also initializes the account contract
 * before the first test and finalizes it after the last.
 */
#include "AccountsTestSupport.h"

#include "kxUsers_Intf.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace korv::test {

void TRecordingChannel::IntDispatch(const QByteArray &request, TROMessage &message)
{
    // Stored before processing, so a request whose processing throws is still on record.
    Requests.push_back(request);
    const QByteArray reply = Server ? Server->ProcessRequest(request).Stream : ScriptedReply;
    Replies.push_back(reply);
    message.ReadFromStream(reply);
}

namespace {

// Positions the reader on the start of the first child of SOAP Body.
bool EnterBody(QXmlStreamReader &xml)
{
    bool inBody = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (inBody)
            return true;
        if (xml.name() == u"Body")
            inBody = true;
    }
    return false;
}

// Skipping each child whole keeps grandchildren out of the list.
QStringList ChildNames(QXmlStreamReader &xml)
{
    QStringList names;
    while (xml.readNextStartElement()) {
        names << xml.name().toString();
        xml.skipCurrentElement();
    }
    return names;
}

} // namespace

SoapCall ReadSoapCall(const QByteArray &stream)
{
    QXmlStreamReader xml(stream);
    SoapCall call;
    if (!EnterBody(xml))
        return call;
    call.Operation = xml.name().toString();
    call.Values = ChildNames(xml);
    return call;
}

QStringList SoapChildren(const QByteArray &stream, const QString &name)
{
    QXmlStreamReader xml(stream);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            return ChildNames(xml);
    }
    return {};
}

namespace {

// Every test runs with the account contract registered, as korv has it from
// its start.
class AccountsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { kxUsers_Intf_Initialize(); }
    void TearDown() override { kxUsers_Intf_Finalize(); }
};

// GoogleTest owns the environment from here on, so nothing deletes it.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new AccountsEnvironment);

} // namespace

} // namespace korv::test
