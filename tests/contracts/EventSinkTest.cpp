// Event sinks: the generated writer hands event messages to the repository,
// the generated invoker reads them back into a handler and frees what it
// read, also when the handler cannot take the event.

#include "WireBytes.h"
#include "tstRemoting_Intf.h"

#include "ROBinMessage.h"
#include "RORegistry.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace Qt::Literals::StringLiterals;
using korv::test::WireBytes;

namespace {

// Holds copies of what the writer passed, so a test can look at an event after the writer's call
// has ended.
struct StoredEvent {
    QUuid Sender;
    QByteArray Data;
    bool ExcludeSender = false;
    bool ExcludeSessions = false;
    QString Sessions;
};

class FakeRepository : public IROEventRepository {
public:
    std::vector<StoredEvent> Events;
    void StoreEventData(const QUuid &sender, const QByteArray &event, bool excludeSender,
                        bool excludeSessions, const QString &sessions) override
    {
        Events.push_back({sender, event, excludeSender, excludeSessions, sessions});
    }
};

// A login record that counts its living instances: the invoker must free
// the one it reads whatever the handler does.
class CountedLogin : public tstLoginInfo5 {
public:
    static const TROClassInfo ClassInfo;
    // Shared by all tests and not reset, so each test must let its own instances die before the
    // next one counts.
    static inline int Alive = 0;
    CountedLogin() { ++Alive; }
    ~CountedLogin() override { --Alive; }
    // Makes the writer name this class in the stream, so that reading the event creates a
    // CountedLogin and the count covers the invoker's object.
    const TROClassInfo &ClassType() const override { return ClassInfo; }
};
// The link to tstLoginInfo5 lets the reader accept this class where that one is expected, and the
// lambda is how an instance is created when the stream names it.
const TROClassInfo CountedLogin::ClassInfo{"tstCountedLogin", &tstLoginInfo5::ClassInfo,
                                           [] { return static_cast<TROObject *>(new CountedLogin()); },
                                           nullptr, 0, TROFieldKind::Struct, nullptr};

// Copies out what it needs during each call, because the objects passed in are freed once the call
// is over.
class Handler : public ItstEvents {
public:
    QString LoginUser;
    int LoginAlive = 0;
    QStringList Messages;
    QUuid CatalogKey;
    QList<qint32> VehicleIds;
    QByteArray Picture;
    int Shutdowns = 0;
    bool Fail = false;

    void OnLogin(tstLoginInfo5 *Login) override
    {
        LoginUser = Login ? Login->Username : u"(none)"_s;
        // Taken inside the call, while the object read is still alive; counting afterwards would
        // miss it.
        LoginAlive = CountedLogin::Alive;
        // Raised after the fields are recorded, so a test can tell that the handler was reached
        // before it failed.
        if (Fail)
            throw Exception(u"handler failed"_s);
    }
    void OnSendMessage(const QString &Sender, const QString &Text, bool IsPrivate) override
    {
        Messages << Sender + u": "_s + Text + (IsPrivate ? u" (private)"_s : QString());
    }
    void OnCatalog(const QUuid &key, kxVehicle2Array *Catalog, TROBinaryMemoryStream *picture) override
    {
        CatalogKey = key;
        for (int i = 0; Catalog && i < Catalog->Count(); ++i)
            VehicleIds << Catalog->GetItems(i)->VehicleID;
        // Keeps a missing picture apart from one that is present but empty.
        Picture = picture ? picture->Bytes() : QByteArray("(none)");
    }
    void OnShutdown() override { ++Shutdowns; }
};

// Implements some other sink only.
class Stranger : public IROEventSink {};

const QUuid kSender(u"{A1B2C3D4-1111-2222-3344-556677889900}"_s);

class EventSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader refuses a class that is not registered, so this must happen before an event
        // with a CountedLogin is delivered.
        RegisterROClass(CountedLogin::ClassInfo);
        // The first test compares the stored stream with bytes written by hand, which needs an
        // uncompressed body.
        message.SetUseCompression(false);
    }
    void TearDown() override { UnregisterROClass(CountedLogin::ClassInfo); }

    // Gets the writer as a program would, through the registry, then casts it to the generated
    // class so that the tests can call its event methods. The writer works on the fixture's
    // message and repository, which outlive it.
    std::unique_ptr<TtstEvents_Writer> Writer()
    {
        TROEventWriterFactory create = FindEventWriter(u"{5e1f2a3b-4c5d-4e6f-8091-a2b3c4d5e6f7}"_s);
        EXPECT_NE(create, nullptr) << "writers are registered by sink id";
        auto writer = create(message, repository);
        return std::unique_ptr<TtstEvents_Writer>(dynamic_cast<TtstEvents_Writer *>(writer.release()));
    }

    // Reads an event stream as a client does and calls it on the handler.
    void Deliver(const QByteArray &event, IROEventSink &handler)
    {
        // A fresh message for each delivery, so nothing is carried over from the writing side.
        // Reading the stream must come first, as it supplies the sink name used to find the
        // invoker.
        TROBinMessage received;
        received.ReadFromStream(event);
        TROEventInvokerFactory create = FindEventInvoker(received.InterfaceName().toUpper());
        // A failure here leaves just this helper; the calling test runs on.
        ASSERT_NE(create, nullptr) << "invokers are registered by sink name";
        // Errors from the invoker or the handler pass through to the calling test, which the
        // failure tests rely on.
        create()->Invoke(received, handler);
    }

    TROBinMessage message;
    FakeRepository repository;
};

} // namespace

TEST_F(EventSinkTest, WriterHandsTheEventMessageToTheRepository)
{
    auto writer = Writer();
    // The opposite of the writer's default, so the stored flag proves that the setting was passed
    // on.
    writer->ExcludeSender = false;
    writer->ExcludeSessionList = true;
    // The list reaches the repository as a single text joined by commas.
    writer->SessionList = {u"{S1}"_s, u"{S2}"_s};
    writer->OnSendMessage(kSender, u"ann"_s, u"hello"_s, true);

    ASSERT_EQ(repository.Events.size(), 1u);
    const StoredEvent &stored = repository.Events[0];
    EXPECT_EQ(stored.Sender, kSender);
    EXPECT_FALSE(stored.ExcludeSender);
    EXPECT_TRUE(stored.ExcludeSessions);
    EXPECT_EQ(stored.Sessions, u"{S1},{S2}"_s);
    // The body holds the parameters in declared order: "ann" as a byte string, "hello" as a count
    // of 5 characters followed by 10 bytes of UTF-16LE, and the Boolean as a 32-bit 1. The sender
    // is absent, as it goes to the repository separately.
    const QByteArray expected = WireBytes()
        .Header(2)
        .Str("tstEvents").Str("OnSendMessage")
        .Str("ann").I32(5).Raw(QByteArray("h\0e\0l\0l\0o\0", 10)).I32(1);
    EXPECT_EQ(stored.Data.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(message.BodyWriter().WrittenSize(), 0) << "the message's stream is freed";

    Handler handler;
    Deliver(stored.Data, handler);
    EXPECT_EQ(handler.Messages, QStringList{u"ann: hello (private)"_s});
}

TEST_F(EventSinkTest, InvokerReadsEveryParameterInOrder)
{
    auto writer = Writer();
    kxVehicle2Array catalog;
    for (qint32 id : {7, 9}) {
        auto vehicle = std::make_unique<kxVehicle2>();
        vehicle->VehicleID = id;
        catalog.Add(std::move(vehicle));
    }
    TROBinaryMemoryStream picture(QByteArray("png"));
    const QUuid key = QUuid::createUuid();
    writer->OnCatalog(kSender, key, &catalog, &picture);
    // None for both objects must survive the trip and reach the handler as null pointers.
    writer->OnCatalog(kSender, key, nullptr, nullptr);
    writer->OnShutdown(kSender);
    // Lives until the end of the test, so the count stands at 1 before the login event is
    // delivered.
    CountedLogin login;
    login.Username = u"zoë"_s;
    writer->OnLogin(kSender, &login);
    ASSERT_EQ(repository.Events.size(), 4u);
    EXPECT_TRUE(repository.Events[0].ExcludeSender) << "the sender is left out by default";

    Handler handler;
    Deliver(repository.Events[0].Data, handler);
    EXPECT_EQ(handler.CatalogKey, key);
    EXPECT_EQ(handler.VehicleIds, (QList<qint32>{7, 9}));
    EXPECT_EQ(handler.Picture, QByteArray("png"));
    Deliver(repository.Events[1].Data, handler);
    // The same handler took the first event, so this text also shows that the earlier picture was
    // replaced.
    EXPECT_EQ(handler.Picture, QByteArray("(none)"));
    Deliver(repository.Events[2].Data, handler);
    EXPECT_EQ(handler.Shutdowns, 1);
    Deliver(repository.Events[3].Data, handler);
    EXPECT_EQ(handler.LoginUser, u"zoë"_s);
    // One is the local login, the other the instance made by the invoker.
    EXPECT_EQ(handler.LoginAlive, 2) << "the handler sees the object read";
    EXPECT_EQ(CountedLogin::Alive, 1) << "and it is freed after the call";
}

TEST_F(EventSinkTest, ObjectsReadAreFreedWhenTheHandlerCannotTakeTheEvent)
{
    auto writer = Writer();
    {
        // The inner scope ends this login's life before delivery, so any instance counted later
        // comes from the invoker.
        CountedLogin login;
        login.Username = u"ann"_s;
        writer->OnLogin(kSender, &login);
    }
    ASSERT_EQ(CountedLogin::Alive, 0);
    const QByteArray event = repository.Events.at(0).Data;

    // The wrong handler type is noticed by the invoker, and whatever it has read by then must be
    // gone when the error arrives.
    Stranger stranger;
    try {
        Deliver(event, stranger);
        FAIL() << "no error raised";
    } catch (const EIntfCastError &e) {
        EXPECT_EQ(e.Message(), u"Interface not supported: the event handler does not implement ItstEvents"_s);
    }
    EXPECT_EQ(CountedLogin::Alive, 0);

    Handler failing;
    failing.Fail = true;
    EXPECT_THROW(Deliver(event, failing), Exception);
    // Shows that the handler did receive the object, so the zero below means it was freed while
    // the exception passed through.
    EXPECT_EQ(failing.LoginUser, u"ann"_s);
    EXPECT_EQ(CountedLogin::Alive, 0);
}

TEST_F(EventSinkTest, MalformedOrForeignEventMessagesAreClearErrors)
{
    Handler handler;
    // The common start of both streams; each case extends its own copy.
    const WireBytes event = WireBytes().Header(2).Str("tstEvents");
    struct Case {
        const char *what;
        QByteArray stream;
        QString message;
    } cases[] = {
        {"truncated parameters", WireBytes(event).Str("OnSendMessage").Str("ann").I32(400),
         u"Stream read error"_s},
        {"unknown event", WireBytes(event).Str("OnLogout"), u"Unknown event \"OnLogout\" of \"tstEvents\""_s},
    };
    // Messages are compared by their beginning, so a read error may carry further detail. The
    // truncated case announces 400 characters and ends there.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Deliver(c.stream, handler);
            ADD_FAILURE() << "no error raised";
        } catch (const EROException &e) {
            EXPECT_TRUE(e.Message().startsWith(c.message)) << e.Message().toStdString();
        }
    }
    // The sender name of the truncated event was readable, yet the handler must not be called with
    // part of the parameters.
    EXPECT_TRUE(handler.Messages.isEmpty());

    // An event of another sink handed to this sink's invoker.
    TROBinMessage foreign;
    // OnShutdown is also an event of tstEvents, so the sink name alone must cause the refusal. The
    // invoker is called directly because Deliver would look one up under the foreign name.
    foreign.ReadFromStream(WireBytes().Header(2).Str("tstOther").Str("OnShutdown"));
    try {
        TtstEvents_Invoker().Invoke(foreign, handler);
        FAIL() << "no error raised";
    } catch (const EROException &e) {
        EXPECT_EQ(e.Message(), u"The event message of \"tstOther\" is not for \"tstEvents\""_s);
    }
    EXPECT_EQ(handler.Shutdowns, 0);
}
