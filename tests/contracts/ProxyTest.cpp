// Proxies over an in-memory channel: requests compared with hand-written
// bytes, hand-written replies and faults, and the generated server side
// answering the generated proxy.

#include "WireBytes.h"
#include "tstRemoting_Intf.h"
#include "tstRemoting_Intf_Invoker.h"

#include "ROBinMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::WireBytes;

namespace {

// Hands each request to a scripted reply or to a server function.
class MemoryChannel : public TROTransportChannel {
public:
    // Served while Server is empty. The bytes stay in place after a call, so a second call without
    // a new value reads the same reply again.
    QByteArray Reply;
    // Takes precedence over Reply as soon as it holds a function, because Dispatch tests it and an
    // empty std::function counts as false.
    std::function<QByteArray(const QByteArray &)> Server;
    QByteArray Request;
    // Captured while the call is in progress. ExpectCleanedUp looks at the same attribute
    // afterwards, so the two together show that it is set for the call and gone when the call
    // ends.
    QString AttributeAtDispatch;
    int Dispatches = 0;

    // One message object carries both directions: the request is taken out of it first, then the
    // reply is read into it. An exception from either step is not caught here and reaches the
    // proxy that made the call.
    void Dispatch(TROMessage &message) override
    {
        ++Dispatches;
        // Read before the message is written out and refilled, so that neither step can change
        // what is captured.
        AttributeAtDispatch = message.Attribute(u"SerializeInitializedStructValues"_s);
        Request = message.WriteToStream();
        message.ReadFromStream(Server ? Server(Request) : Reply);
    }
};

const QUuid kClient(u"{A1B2C3D4-1111-2222-3344-556677889900}"_s);
// The wire layout of kClient: the first three groups are little-endian and the last eight bytes
// stand as written. A1B2C3D4 becomes D4 C3 B2 A1, 1111 and 2222 look the same either way, and
// 3344556677889900 is unchanged.
const QByteArray kClientBytes = QByteArray::fromHex("D4C3B2A111112222" "3344556677889900");

// Gives the start of a reply: header type 0, service name, operation name. The caller appends the
// result and the out values in the order the proxy reads them; Ping has neither, so its reply ends
// here.
QByteArray Reply(const char *operation)
{
    return WireBytes().Header(0, kClientBytes).Str("tstServices").Str(operation);
}

// Header type 1 marks a fault, and the class name stands where a reply has its service name. A
// class with fields of its own gets them appended by the caller, after the text.
QByteArray Fault(const QByteArray &className, const QByteArray &text)
{
    return WireBytes().Header(1, kClientBytes).Str(className).Str(text);
}

class ProxyTest : public ::testing::Test {
protected:
    // A fixed client id makes the request header predictable, which the byte comparison with
    // kClientBytes relies on.
    void SetUp() override { message.SetClientID(kClient); }

    // The message is ready for the next call: no attributes, no stream.
    void ExpectCleanedUp()
    {
        // A null QString compares equal to an empty one, so this accepts an attribute that was
        // removed as well as one that was blanked.
        EXPECT_EQ(message.Attribute(u"SerializeInitializedStructValues"_s), QString());
        EXPECT_EQ(message.BodyWriter().WrittenSize(), 0);
        EXPECT_EQ(message.BodyReader().ReadRemaining(), 0);
    }

    TROBinMessage message;
    MemoryChannel channel;
};

} // namespace

TEST_F(ProxyTest, LoginWritesTheRequestAndReadsResultFirst)
{
    // The expected request below is written out uncompressed and compared from the first byte to
    // the last.
    message.SetUseCompression(false);
    tstLoginInfo5 info;
    info.ApplicationID = u"{APP}"_s;
    info.Username = u"ann"_s;
    info.Password = u"pw"_s;
    info.ApplicationVersion = u"1.0.0 (Build 0)"_s;

    // Two values stand out among the blank fields: the 1 is read as RightHandDrive, a Boolean that
    // takes four bytes, and the 99 as VehicleID. A field read too short or too long would shift
    // both.
    channel.Reply = WireBytes()
        .Raw(Reply("LoginResponse"))
        .I32(1)                                     // Result
        .Struct("kxVehicle2")                       // LoginResult
        .None().Str("").I32(0).None().None().I32(0).I32(1).Str("").Str("").I32(99).None().I32(0);

    auto proxy = CotstServices::Create(message, channel);
    std::unique_ptr<kxVehicle2> result = std::make_unique<kxVehicle2>();
    EXPECT_TRUE(proxy->Login(&info, result));

    // The fields travel in another order than they are set above: the version follows the
    // application id, and the user name comes last. The three strings never set travel as empty
    // strings, a zero count each, not as none.
    const QByteArray expected = WireBytes()
        .Header(0, kClientBytes)
        .Str("tstServices").Str("Login")
        .Struct("tstLoginInfo5")
        .Str("{APP}").Str("1.0.0 (Build 0)").Str("").Str("").Str("").Str("pw").Str("ann");
    // Compared as spaced hex text, so that a mismatch prints byte pairs that can be read side by
    // side.
    EXPECT_EQ(channel.Request.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(channel.AttributeAtDispatch, u"1"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->VehicleID, 99);
    EXPECT_TRUE(result->RightHandDrive);
    // Reading the reply replaces the operation name the request had put into the same message.
    EXPECT_EQ(message.MessageName(), u"LoginResponse"_s);
    ExpectCleanedUp();
}

TEST_F(ProxyTest, ReplyWithoutStructureLeavesTheOutParameterNone)
{
    channel.Reply = WireBytes().Raw(Reply("LoginResponse")).I32(0).None();
    auto proxy = CotstServices::Create(message, channel);
    // Starts with an object, so that the null check after the call proves the proxy emptied it.
    auto result = std::make_unique<kxVehicle2>();
    EXPECT_FALSE(proxy->Login(nullptr, result));
    EXPECT_EQ(result, nullptr);
    // A none in-parameter travels as none.
    EXPECT_TRUE(channel.Request.endsWith(WireBytes().Str("Login").None().Bytes()));
}

// The registered class is found although the wire name is in capitals, and the exception then
// reports its registered spelling.
TEST_F(ProxyTest, FaultRaisesTheRegisteredClassWhateverTheCase)
{
    channel.Reply = Fault("KXINVALIDSESSION", "Session is invalid");
    auto proxy = CotstServices::Create(message, channel);
    auto result = std::make_unique<kxVehicle2>();
    try {
        proxy->Login(nullptr, result);
        FAIL() << "no fault raised";
    } catch (const kxInvalidSession &e) {
        EXPECT_EQ(e.Message(), u"An exception was raised on the server: Session is invalid"_s);
        EXPECT_EQ(e.ClassName(), QLatin1StringView("kxInvalidSession"));
    }
    EXPECT_EQ(result, nullptr) << "out-parameters start as none";
    ExpectCleanedUp();

    // Without the prefix, the server's text alone; a derived class is raised
    // as itself and caught as its parent.
    message.SetAddServerExceptionPrefix(false);
    // The setting applies to the message, so it holds for this second fault without creating the
    // proxy anew.
    channel.Reply = Fault("tstSubException", "gone");
    // The inner handler catches by the parent class and inspects the text; the outer macro then
    // checks the exact class that was thrown.
    EXPECT_THROW(
        {
            try {
                proxy->Logoff(u"s"_s);
            } catch (const kxInvalidSession &e) {
                EXPECT_EQ(e.Message(), u"gone"_s);
                EXPECT_EQ(e.ClassName(), QLatin1StringView("tstSubException"));
                // A bare throw passes on the original object. Throwing e instead would copy it as
                // a kxInvalidSession, and the outer check would fail.
                throw;
            }
        },
        tstSubException);
}

TEST_F(ProxyTest, PlatformAndUnregisteredFaults)
{
    auto proxy = CotstServices::Create(message, channel);
    // The wire name differs from the class expected here. EXPECT_THROW catches by reference, so it
    // also accepts a class derived from EROSessionNotFound.
    channel.Reply = Fault("EROSessionExpired", "expired");
    EXPECT_THROW(proxy->Logoff(u"s"_s), EROSessionNotFound);

    // No class is registered under this name, so the fault arrives as the general exception, which
    // still carries the server's text.
    channel.Reply = Fault("EDivByZero", "Division by zero");
    try {
        proxy->Logoff(u"s"_s);
        FAIL() << "no fault raised";
    } catch (const EROUnregisteredServerException &e) {
        EXPECT_EQ(e.Message(), u"An exception was raised on the server: Division by zero"_s);
    }

    // Fields of an exception class follow the text: Code, then Errors.
    channel.Reply = WireBytes().Raw(Fault("tstBulkException", "bulk")).I32(7).U8(1).I32(2).Str("a").Str("b");
    try {
        proxy->Logoff(u"s"_s);
        FAIL() << "no fault raised";
    } catch (const tstBulkException &e) {
        // The bytes after the text read as Code 7, flag 1 for a present array, count 2, then the
        // two strings. Strings in an array have no flag or class name of their own.
        EXPECT_EQ(e.Code, 7);
        // The exception is caught by const reference, while GetErrors is called on a non-const
        // object, hence the cast.
        ASSERT_EQ(const_cast<tstBulkException &>(e).GetErrors()->Count(), 2);
        EXPECT_EQ(const_cast<tstBulkException &>(e).GetErrors()->GetItems(1), u"b"_s);
    }
    ExpectCleanedUp();
}

// GetVehicle returns nothing, so its reply has no result value: the structure follows directly
// after the operation name, then 3 for count and the string for note.
TEST_F(ProxyTest, OperationWithoutResultReadsOnlyItsOuts)
{
    channel.Reply = WireBytes()
        .Raw(Reply("GetVehicleResponse"))
        .Struct("kxVehicle").None().Str("").I32(0).None().None().I32(0).Str("").Str("").I32(5).None().I32(0)
        .I32(3)
        .Str("note");
    auto proxy = CotstServices::Create(message, channel);
    std::unique_ptr<kxVehicle> vehicle;
    // The starting values differ from the replied ones, so an out-parameter that was not read
    // would show.
    qint32 count = -1;
    QString note = u"old"_s;
    proxy->GetVehicle(u"sid"_s, 5, vehicle, count, note);
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->VehicleID, 5);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(note, u"note"_s);
    // The request ends with the two in-parameters, which shows that the three outs are not sent.
    EXPECT_TRUE(channel.Request.endsWith(WireBytes().Str("GetVehicle").Str("sid").I32(5).Bytes()));

    // A failing call: the string out is emptied, the integer untouched.
    channel.Reply = QByteArray("garbage");
    // Count and note get fresh values, while vehicle still holds the object from the first call.
    // The null check below therefore shows that a failing call drops the old object.
    count = 9;
    note = u"old"_s;
    EXPECT_THROW(proxy->GetVehicle(u"sid"_s, 5, vehicle, count, note), EROStreamError);
    EXPECT_EQ(note, QString());
    EXPECT_EQ(count, 9);
    EXPECT_EQ(vehicle, nullptr);
    ExpectCleanedUp();
}

// A parameter passed both ways appears in the request with its value before the call and in the
// reply with its value after it: counter leaves as 42 and returns as 43.
TEST_F(ProxyTest, InOutParametersAreWrittenThenReadBack)
{
    channel.Reply = WireBytes()
        .Raw(Reply("TouchResponse"))
        .I32(1)
        .Struct("kxVehicle2").None().Str("").I32(0).None().None().I32(0).I32(0).Str("").Str("").I32(8).None().I32(0)
        .I32(43);
    auto proxy = CotstServices::Create(message, channel);
    auto vehicle = std::make_unique<kxVehicle>();
    vehicle->VehicleID = 8;
    qint32 counter = 42;
    EXPECT_TRUE(proxy->Touch(vehicle, counter));
    EXPECT_EQ(counter, 43);
    ASSERT_TRUE(vehicle);
    // A kxVehicle was sent, but the reply names kxVehicle2. The object is created from the class
    // on the wire, so the pointer now holds the derived class.
    EXPECT_EQ(vehicle->ClassName(), QLatin1StringView("kxVehicle2"));
    EXPECT_TRUE(channel.Request.contains(WireBytes().Str("Touch").Struct("kxVehicle").Bytes()));
    // The tail of the vehicle, then the counter: VehicleID 8, a kxVehicleBodyType the test never
    // set but which travels as present with blank fields, one more zero, and 42.
    EXPECT_TRUE(channel.Request.endsWith(WireBytes().I32(8).U8(1).Str("kxVehicleBodyType").Str("").I32(0).I32(0).I32(42).Bytes()));
}

TEST_F(ProxyTest, InterfaceNameOverrideAndProxyRegistry)
{
    channel.Reply = WireBytes().Raw(Reply("PingResponse"));
    TtstServices_Proxy proxy(message, channel, u"tstOther"_s);
    proxy.Ping();
    // Skips the header of 28 bytes: 5 for the signature, 7 single bytes and 16 for the client id.
    // The service name comes next.
    EXPECT_TRUE(channel.Request.mid(28).startsWith(WireBytes().Str("tstOther").Str("Ping").Bytes()));

    EXPECT_STREQ(IID_ItstServices, "{9D1A7B2C-0E43-4F55-8A66-1B2C3D4E5F60}");
    // Looked up in lower case although the constant has capitals, so the registry must ignore case
    // here.
    const TROProxyFactory factory = FindProxyClass(u"{9d1a7b2c-0e43-4f55-8a66-1b2c3d4e5f60}"_s);
    ASSERT_NE(factory, nullptr);
    // A proxy from the factory uses the contract's own service name, not the override given above.
    EXPECT_EQ(factory(message, channel)->GetInterfaceName(), u"tstServices"_s);
    const TROProxyFactory da = FindProxyClass(u"{0B1C2D3E-4F50-4162-8374-95A6B7C8D9E0}"_s);
    ASSERT_NE(da, nullptr);
    EXPECT_EQ(da(message, channel)->GetInterfaceName(), u"tstDAServices"_s);
}

namespace {

// The server side: a fake implementation behind the generated invoker.
class FakeServices : public ItstServices {
public:
    QString LastUser;
    // The user name picks the outcome: "bad" raises a fault before any result exists, other names
    // come back inside the result, and a missing request is noted as "(none)".
    bool Login(tstLoginInfo5 *request, std::unique_ptr<kxVehicle2> &result) override
    {
        LastUser = request ? request->Username : u"(none)"_s;
        if (LastUser == u"bad")
            throw kxInsufficientPrivileges(u"No right"_s);
        result = std::make_unique<kxVehicle2>();
        result->RightHandDrive = true;
        result->GetMake()->Make = LastUser;
        return true;
    }
    bool Logoff(const QString &) override { return true; }
    bool ReLogin(const QString &, const QString &, const QString &) override { return false; }
    void GetVehicle(const QString &, qint32 id, std::unique_ptr<kxVehicle> &v, qint32 &count,
                    QString &note) override
    {
        v = std::make_unique<kxVehicle>();
        v->VehicleID = id;
        count = 1;
        note = u"ok"_s;
    }
    // The counter goes up even when no vehicle was passed, so a call with none can still be
    // checked.
    bool Touch(std::unique_ptr<kxVehicle> &v, qint32 &counter) override
    {
        ++counter;
        if (v)
            v->Year = 2001;
        return true;
    }
    // Puts the number of the enumerated value into the bytes, which lets the caller see which
    // value arrived: dtVehicleDocument gives "3-bytes".
    bool GetDocument(const QString &, kxDocumentType type, std::unique_ptr<TROBinaryMemoryStream> &doc) override
    {
        doc = std::make_unique<TROBinaryMemoryStream>(QByteArray::number(int(type)) + "-bytes");
        return true;
    }
    void GetVehicles(kxIntegerArray *ids, std::unique_ptr<kxVehicle2Array> &vehicles) override
    {
        vehicles = std::make_unique<kxVehicle2Array>();
        // A null list of ids ends the loop at once and yields an empty array, not null.
        for (int i = 0; ids && i < ids->Count(); ++i) {
            auto vehicle = std::make_unique<kxVehicle2>();
            vehicle->VehicleID = ids->GetItems(i);
            vehicles->Add(std::move(vehicle));
        }
    }
    qint32 CountVehicles(const QString &make) override { return make.size(); }
    std::unique_ptr<kxVehicle> FirstVehicle(const QString &make) override
    {
        if (make.isEmpty())
            return nullptr;
        auto v = std::make_unique<kxVehicle>();
        v->GetMake()->Make = make;
        return v;
    }
    void Ping() override {}
};

// Reads the request into a server-side message, invokes, and answers the
// reply or the fault, as the server dispatcher does.
template <class Invoker = TtstServices_Invoker, class Implementation>
QByteArray Serve(Implementation &implementation, const QByteArray &request)
{
    // The same message reads the request and takes the answer, so it is passed to the invoker
    // twice.
    TROBinMessage server;
    Invoker invoker(implementation);
    try {
        // Inside the try block, so that a request that cannot be read is answered with a fault
        // too.
        server.ReadFromStream(request);
        invoker.Invoke(server, server);
    } catch (const std::exception &e) {
        server.WriteException(e);
    }
    return server.WriteToStream();
}

} // namespace

TEST_F(ProxyTest, GeneratedServerAnswersTheGeneratedProxy)
{
    FakeServices implementation;
    // Captures the implementation by reference, and the channel belongs to the fixture and
    // outlives it. Calls must therefore stay within this test body.
    channel.Server = [&](const QByteArray &request) { return Serve(implementation, request); };
    auto proxy = CotstServices::Create(message, channel);

    tstLoginInfo5 info;
    // The letter outside ASCII checks the text conversion in both directions: LastUser shows what
    // arrived, Make what came back.
    info.Username = u"zoë"_s;
    std::unique_ptr<kxVehicle2> result;
    EXPECT_TRUE(proxy->Login(&info, result));
    EXPECT_EQ(implementation.LastUser, u"zoë"_s);
    EXPECT_EQ(result->GetMake()->Make, u"zoë"_s);
    EXPECT_TRUE(result->RightHandDrive);
    EXPECT_EQ(message.ClientID(), kClient);

    info.Username = u"bad"_s;
    EXPECT_THROW(proxy->Login(&info, result), kxInsufficientPrivileges);

    std::unique_ptr<TROBinaryMemoryStream> document;
    EXPECT_TRUE(proxy->GetDocument(u"s"_s, dtVehicleDocument, document));
    EXPECT_EQ(document->Bytes(), QByteArray("3-bytes"));

    kxIntegerArray ids;
    ids.Add(4);
    ids.Add(6);
    std::unique_ptr<kxVehicle2Array> vehicles;
    proxy->GetVehicles(&ids, vehicles);
    ASSERT_EQ(vehicles->Count(), 2);
    EXPECT_EQ(vehicles->GetItems(1)->VehicleID, 6);

    EXPECT_EQ(proxy->CountVehicles(u"Volvo"_s), 5);
    EXPECT_EQ(proxy->FirstVehicle(QString()), nullptr);
    EXPECT_EQ(proxy->FirstVehicle(u"Saab"_s)->GetMake()->Make, u"Saab"_s);

    // A null in-out structure travels as none both ways, while the counter beside it is still read
    // back as 2.
    std::unique_ptr<kxVehicle> vehicle;
    qint32 counter = 1;
    EXPECT_TRUE(proxy->Touch(vehicle, counter));
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(vehicle, nullptr);
    proxy->Ping();

    // An operation the service lacks is a fault, not a crash.
    TtstServices_Proxy other(message, channel);
    channel.Server = [&](const QByteArray &request) {
        QByteArray renamed = request;
        // Length and name are replaced as one piece of eight bytes. The explicit size is needed
        // because the literal contains zero bytes, and equal lengths leave the rest of the request
        // in place.
        renamed.replace(QByteArray("\x04\0\0\0Ping", 8), QByteArray("\x04\0\0\0Pong", 8));
        return Serve(implementation, renamed);
    };
    try {
        other.Ping();
        FAIL() << "no fault raised";
    } catch (const EROException &e) {
        EXPECT_EQ(e.Message(),
                  u"An exception was raised on the server: Unknown operation \"Pong\" of \"tstServices\""_s);
    }
}

TEST_F(ProxyTest, RefusingBaseRefusesWhatItsServerDoesNotServe)
{
    // Serves Ping and CountVehicles only.
    class PartialServices : public TtstServices_Refusing {
    public:
        void Ping() override {}
        qint32 CountVehicles(const QString &make) override { return make.size(); }
    } implementation;
    // The invoker knows each operation of the contract, so the refusal comes from the base class.
    // Its text differs from the "Unknown operation" fault of a name the contract lacks.
    channel.Server = [&](const QByteArray &request) { return Serve(implementation, request); };
    auto proxy = CotstServices::Create(message, channel);
    proxy->Ping();
    EXPECT_EQ(proxy->CountVehicles(u"Volvo"_s), 5);

    std::unique_ptr<kxVehicle> vehicle;
    qint32 count = 0;
    QString note;
    try {
        proxy->GetVehicle(u"sid"_s, 5, vehicle, count, note);
        FAIL() << "no fault raised";
    } catch (const EROException &e) {
        EXPECT_EQ(e.Message(),
                  u"An exception was raised on the server: Operation \"GetVehicle\" of \"tstServices\" is not served"_s);
    }
    EXPECT_EQ(vehicle, nullptr);
    ExpectCleanedUp();
}

// A derived service serves the operations of its base and its own, under
// its own name, on both sides.
TEST_F(ProxyTest, DerivedServiceInheritsTheOperationsOfItsBase)
{
    class MoreServices : public TtstMoreServices_Refusing {
    public:
        qint32 CountVehicles(const QString &make) override { return make.size(); }
        QString Echo(const QString &text, qint32 &times) override
        {
            times = 2;
            return text + text;
        }
    } implementation;
    channel.Server = [&](const QByteArray &request) {
        // Invoker is the first template parameter, so it can be named here while the
        // implementation type is deduced.
        return Serve<TtstMoreServices_Invoker>(implementation, request);
    };
    std::unique_ptr<ItstMoreServices> proxy = CotstMoreServices::Create(message, channel);
    EXPECT_EQ(proxy->CountVehicles(u"Volvo"_s), 5);
    EXPECT_TRUE(channel.Request.contains("tstMoreServices"));
    qint32 times = 0;
    EXPECT_EQ(proxy->Echo(u"ab"_s, times), u"abab"_s);
    EXPECT_EQ(times, 2);

    // The interface is usable as its base's.
    ItstServices &base = *proxy;
    try {
        // The call goes through the base type, yet the fault names tstMoreServices, since the
        // object behind the reference is still the derived proxy.
        base.Ping();
        FAIL() << "no fault raised";
    } catch (const EROException &e) {
        EXPECT_EQ(e.Message(),
                  u"An exception was raised on the server: Operation \"Ping\" of \"tstMoreServices\" is not served"_s);
    }
    ExpectCleanedUp();
    EXPECT_NE(FindProxyClass(QString::fromLatin1(IID_ItstMoreServices)), nullptr);
}

TEST(Registration, RunsOnceAndUndoesWhenBalanced)
{
    // The test environment has initialised the unit once.
    ASSERT_EQ(FindROClass(u"KXVEHICLE2"), &kxVehicle2::ClassInfo);
    EXPECT_EQ(FindROClass(u"kxvehicle2array"), &kxVehicle2Array::ClassInfo);
    EXPECT_EQ(FindExceptionClass(u"kxinvalidsession"), &kxInvalidSession::ClassInfo);
    EXPECT_EQ(FindEnumType(u"kxDocumentType"), &kxDocumentType_EnumInfo);
    EXPECT_NE(FindEventWriter(u"{5E1F2A3B-4C5D-4E6F-8091-A2B3C4D5E6F7}"_s), nullptr);
    EXPECT_NE(FindEventInvoker(u"TSTEVENTS"_s), nullptr);

    // A second start must not register anything twice: the enumeration still has 4 mappings, not
    // 8. The end that follows only takes back this start, so the classes stay known.
    tstRemoting_Intf_Initialize();
    EXPECT_EQ(EnumMappingCount(u"kxDocumentType"), 4);
    EXPECT_EQ(EnumWireName(u"kxDocumentType", u"dtVehicleImage"), u"dtVehicleImage"_s);
    tstRemoting_Intf_Finalize();
    EXPECT_EQ(FindROClass(u"tstNode"), &tstNode::ClassInfo);

    // Balances the start made by the test environment, so the registrations really go now.
    tstRemoting_Intf_Finalize();
    EXPECT_EQ(FindROClass(u"tstNode"), nullptr);
    EXPECT_EQ(FindROClass(u"kxVehicle"), nullptr) << "the imported unit is finalised with it";
    EXPECT_EQ(FindExceptionClass(u"kxInvalidSession"), nullptr);
    EXPECT_EQ(FindEnumType(u"kxDocumentType"), nullptr);
    EXPECT_EQ(EnumMappingCount(u"kxDocumentType"), 0);
    EXPECT_EQ(FindProxyClass(u"{9D1A7B2C-0E43-4F55-8A66-1B2C3D4E5F60}"_s), nullptr);
    EXPECT_EQ(FindEventWriter(u"{5E1F2A3B-4C5D-4E6F-8091-A2B3C4D5E6F7}"_s), nullptr);
    EXPECT_EQ(FindEventInvoker(u"tstEvents"_s), nullptr);
    EXPECT_NE(FindExceptionClass(u"EROSessionNotFound"), nullptr) << "platform classes stay";
    // Puts back the start of the environment for the tests that follow. The checks above it are
    // EXPECTs, which do not leave the test on failure, so this line is still reached.
    tstRemoting_Intf_Initialize();
    EXPECT_EQ(FindROClass(u"kxVehicle"), &kxVehicle::ClassInfo);
}
