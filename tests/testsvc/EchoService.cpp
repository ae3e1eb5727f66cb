/*
 * Answers each call with copies of its arguments, values worked out from them, or a chosen
 * exception. The methods keep no state between calls, so one service instance can stand behind
 * every server that RegisterEchoService is given.
 */
#include "EchoService.h"

#include "ROServer.h"

#include <stdexcept>

namespace korv::test {

bool TEchoService::EchoStruct(EchoRecord *Value, std::unique_ptr<EchoRecord> &Copy)
{
    // A null record gives false and leaves Copy untouched.
    if (!Value)
        return false;
    // Created from the runtime class, so a descendant of EchoRecord comes back as its own class.
    Copy.reset(static_cast<EchoRecord *>(Value->ClassType().Create()));
    Copy->Assign(Value);
    return true;
}

std::unique_ptr<EchoRecordArray> TEchoService::EchoStructs(EchoRecordArray *Values)
{
    if (!Values)
        return nullptr;
    auto copy = std::make_unique<EchoRecordArray>();
    copy->Assign(Values);
    return copy;
}

std::unique_ptr<EchoItemArray> TEchoService::EchoItems(EchoItemArray *Items)
{
    if (!Items)
        return nullptr;
    auto copy = std::make_unique<EchoItemArray>();
    copy->Assign(Items);
    return copy;
}

QString TEchoService::EchoText(const QString &Text, qint32 &Counter, QString &Upper)
{
    // In and out: a Counter of 4 returns as 5.
    ++Counter;
    Upper = Text.toUpper();
    return Text;
}

void TEchoService::Fail(const QString &ClassName_, const QString &Text)
{
    if (ClassName_ == QLatin1StringView("EchoFailure"))
        throw EchoFailure(Text);
    if (ClassName_ == QLatin1StringView("EchoDetailedFailure")) {
        EchoDetailedFailure failure(Text);
        failure.Code = 42;
        failure.Reason = QStringLiteral("the reason <why>");
        throw failure;
    }
    if (ClassName_ == QLatin1StringView("EROSessionNotFound"))
        throw EROSessionNotFound(Text);
    // Any other name ends here, so Fail never returns normally.
    throw std::runtime_error(Text.toStdString());
}

QString TEchoService::LastClientID()
{
    return TROServer::CurrentClientID().toString(QUuid::WithBraces).toUpper();
}

void RegisterEchoService(TROServer &server)
{
    // Static, to outlive the invokers built on it.
    static TEchoService service;
    Echo_Intf_Initialize();
    server.RegisterService(std::make_unique<TEchoService_Invoker>(service));
}

} // namespace korv::test
