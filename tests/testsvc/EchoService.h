#pragma once

#include "Echo_Intf.h"
#include "Echo_Intf_Invoker.h"
#include "ROServer.h"

namespace korv::test {

// Sends back what it gets; Fail raises the exception class it is named.
class TEchoService : public IEchoService {
public:
    bool EchoStruct(EchoRecord *Value, std::unique_ptr<EchoRecord> &Copy) override;
    std::unique_ptr<EchoRecordArray> EchoStructs(EchoRecordArray *Values) override;
    std::unique_ptr<EchoItemArray> EchoItems(EchoItemArray *Items) override;
    QString EchoText(const QString &Text, qint32 &Counter, QString &Upper) override;
    void Fail(const QString &ClassName_, const QString &Text) override;
    QString LastClientID() override;
};

// Registers the echo types and the service with a server.
void RegisterEchoService(TROServer &server);

} // namespace korv::test
