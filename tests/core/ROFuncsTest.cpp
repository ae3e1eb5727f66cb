/*
 * Checks how a location string selects the remote channel and message, and what survives when the
 * location changes. These objects are shared and kept between calls, so the tests compare
 * addresses or leave marks on an object to see whether a later call returned the same one. Because
 * of that shared state, the fixture frees everything before and after each test.
 */
#include "qelROFuncs.h"

#include "ROAESEnvelope.h"
#include "ROBinMessage.h"
#include "RODLLChannel.h"
#include "ROSOAPMessage.h"
#include "ROWinInetHTTPChannel.h"
#include "RegistryHive.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace korv;

namespace {

class ROFuncsTest : public ::testing::Test {
protected:
    // Freeing beforehand as well means a test that expects no envelope yet does not depend on what
    // ran earlier.
    void SetUp() override { FreeRemoteObjects(); }
    void TearDown() override { FreeRemoteObjects(); }

    // Opening for writing creates an empty file, or empties an existing one, and QFile closes it
    // on return. An empty file is enough because the tests using it do not load the library.
    static QString MakeFile(const QString &name)
    {
        const QString path = QDir(test::Folders().root).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
};

// The pointer casts give null for another kind of object, so these helpers serve both to test the
// kind and to reach its own members.
TROWinInetHTTPChannel *AsHTTP(TROTransportChannel &channel) { return dynamic_cast<TROWinInetHTTPChannel *>(&channel); }
TRODLLChannel *AsDLL(TROTransportChannel &channel) { return dynamic_cast<TRODLLChannel *>(&channel); }
bool IsBinary(TROMessage &message) { return dynamic_cast<TROBinMessage *>(&message) != nullptr; }

} // namespace

TEST_F(ROFuncsTest, ChoosesTheMessageByLocation)
{
    const QString library = MakeFile("Server.DLL");
    // The end of the location decides, whatever the case of its letters. It has to be "/BIN" with
    // the slash: "/bin" alone is binary, while "bin" and "/BIN/" are not. A library path counts as
    // binary only when the file exists.
    const struct {
        QString location;
        bool binary;
    } cases[] = {
        {"http://host/kxt/carguides/KXHarbor25.dll/BIN", true},
        {"http://host/x/bin", true},
        {"/bin", true},
        {"http://host/x/BIN/", false},
        {"http://host/x/BINARY", false},
        {"http://host/x/SOAP", false},
        {"bin", false},
        {"", false},
        {library, true},
        {QDir(test::Folders().root).filePath("Missing.dll"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsBinary(GetRemoteMessage(c.location)), c.binary) << qPrintable(c.location);
}

TEST_F(ROFuncsTest, LibraryChannelOnlyForAnExistingDllFile)
{
    // The odd capitals show that the extension is matched without regard to case.
    const QString library = MakeFile("Server.DlL");
    TROTransportChannel &channel = GetRemoteChannel(library);
    ASSERT_TRUE(AsDLL(channel));
    EXPECT_EQ(AsDLL(channel)->DLLName(), library);
    EXPECT_FALSE(AsDLL(channel)->IsLoaded()) << "loaded only at the first dispatch";

    // A ".dll" that names no file, a folder named so, or a file of another
    // extension: all are URLs to the HTTP channel, the location its target.
    const QString folder = QDir(test::Folders().root).filePath("Folder.dll");
    QDir().mkpath(folder);
    for (const QString &location : {QDir(test::Folders().root).filePath("Missing.dll"), folder,
                                    MakeFile("Server.dll.txt"), MakeFile("dll")}) {
        TROTransportChannel &http = GetRemoteChannel(location);
        ASSERT_TRUE(AsHTTP(http)) << qPrintable(location);
        EXPECT_EQ(AsHTTP(http)->TargetURL(), location);
        EXPECT_FALSE(IsBinary(GetRemoteMessage(location))) << qPrintable(location);
    }
}

TEST_F(ROFuncsTest, SameLocationInOtherCaseKeepsTheChannel)
{
    TROTransportChannel &first = GetRemoteChannel("HTTP://Host/KXT/BIN");
    // The handler is a mark: finding it on the second reference shows that the channel was neither
    // replaced nor set up afresh.
    first.OnFailure = [](TROTransportChannel &, const std::exception &, bool &) {};
    TROTransportChannel &second = GetRemoteChannel("http://host/kxt/bin");
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.OnFailure);
    // The channel is kept, but its target takes the spelling of the latest call.
    EXPECT_EQ(AsHTTP(second)->TargetURL(), "http://host/kxt/bin");
}

TEST_F(ROFuncsTest, NewLocationGivesNewChannelButTheSameMessage)
{
    TROTransportChannel &first = GetRemoteChannel("http://one/BIN");
    // The user agent marks this channel because its address would be no proof: once the first
    // channel is freed, a new one could be placed at the same address. For the same reason the
    // first reference must not be used after the next GetRemoteChannel call.
    AsHTTP(first)->SetUserAgent("marks the first channel");
    TROMessage &message = GetRemoteMessage("http://one/BIN");
    const QUuid session("{2CF7AE06-8F5E-4960-9513-B56D7E835DE0}");
    message.SetClientID(session);

    TROTransportChannel &second = GetRemoteChannel("http://two/BIN");
    EXPECT_EQ(AsHTTP(second)->UserAgent(), "RemObjects SDK") << "a new channel, not the first";
    EXPECT_EQ(AsHTTP(second)->TargetURL(), "http://two/BIN");
    TROMessage &again = GetRemoteMessage("http://two/BIN");
    EXPECT_EQ(&again, &message);
    // The client ID survives the change of location because it is held by the message, which is
    // shared by both addresses.
    EXPECT_EQ(again.ClientID(), session);
}

TEST_F(ROFuncsTest, OtherKindOfChannelStaysUntouched)
{
    const QString library = MakeFile("Server.dll");
    TROTransportChannel &http = GetRemoteChannel("http://host/BIN");
    AsHTTP(http)->SetUserAgent("marked");
    TROTransportChannel &dll = GetRemoteChannel(library);
    EXPECT_TRUE(AsDLL(dll));
    // The HTTP and library channels are kept side by side, so going to the library and back finds
    // the marked HTTP channel, and the library channel is still the same object too.
    TROTransportChannel &back = GetRemoteChannel("http://host/BIN");
    EXPECT_EQ(AsHTTP(back)->UserAgent(), "marked");
    EXPECT_EQ(&GetRemoteChannel(library), &dll);
}

TEST_F(ROFuncsTest, ChannelEncryptionIsSwitchedOffAtEveryCall)
{
    auto &channel = static_cast<TROStreamChannel &>(GetRemoteChannel("http://host/BIN"));
    channel.Encryption() = {tetAES, "send", "receive"};
    // The location is unchanged, so the same channel comes back, but the call still clears the
    // method and both keys set above.
    GetRemoteChannel("http://host/BIN");
    EXPECT_EQ(channel.Encryption().EncryptionMethod, tetNone);
    EXPECT_TRUE(channel.Encryption().EncryptionSendKey.isEmpty());
    EXPECT_TRUE(channel.Encryption().EncryptionRecvKey.isEmpty());
}

TEST_F(ROFuncsTest, MessagesAreConfiguredOnce)
{
    EXPECT_EQ(RemoteEnvelope(), nullptr);
    auto &soap = static_cast<TROSOAPMessage &>(GetRemoteMessage("http://host/soap"));
    TROAESEncryptionEnvelope *envelope = RemoteEnvelope();
    ASSERT_TRUE(envelope) << "the first message of the run creates the envelope";
    EXPECT_EQ(envelope->Password(), QString::fromUtf16(test::TestEnvelopePassword));
    EXPECT_TRUE(soap.SerializationOptions().testFlag(xsoSendUntyped));
    EXPECT_TRUE(soap.SerializationOptions().testFlag(xsoStrictStructureFieldOrder));

    // With the calls before and after this loop, each kind of message is requested four times. If
    // every request configured the message again, the envelopes would pile up; the count of 1
    // below rules that out.
    for (int i = 0; i < 3; ++i) {
        GetRemoteMessage("http://host/soap");
        GetRemoteMessage("http://host/BIN");
    }
    auto &binary = static_cast<TROBinMessage &>(GetRemoteMessage("http://host/bin"));
    EXPECT_TRUE(binary.UseCompression());
    EXPECT_EQ(binary.CompressionBufferSize(), 524288);
    EXPECT_EQ(binary.MinSizeForCompression(), 4096);
    for (TROMessage *message : {static_cast<TROMessage *>(&soap), static_cast<TROMessage *>(&binary)}) {
        ASSERT_EQ(message->Envelopes().Count(), 1);
        // Both messages carry the one shared envelope, not a copy each.
        EXPECT_EQ(message->Envelopes().Items(0).Envelope(), envelope);
    }
    EXPECT_EQ(RemoteEnvelope(), envelope);
}

TEST_F(ROFuncsTest, MissingEnvelopePasswordIsAClearErrorAndLeavesNoEnvelope)
{
    // Without this value no envelope can be built, so the first request for a message has to
    // throw.
    RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)
        ->DeleteValue({"Software", "Quellton, Inc.", "KORV"}, QString::fromUtf16(EnvelopePasswordSetting));
    try {
        GetRemoteMessage("http://host/BIN");
        FAIL() << "no error";
    } catch (const EMachineSettingMissing &e) {
        EXPECT_TRUE(e.Message().contains("EnvelopePassword")) << e.what();
    }
    // A failed attempt must leave nothing half made behind, so that a later call can start over.
    EXPECT_EQ(RemoteEnvelope(), nullptr);

    // Restores the password, after which the same request succeeds without any FreeRemoteObjects
    // in between.
    test::WriteTestMachineSettings();
    TROMessage &message = GetRemoteMessage("http://host/BIN");
    EXPECT_EQ(message.Envelopes().Count(), 1);
}

// A call holds the channel it runs on: a location change meanwhile gives
// others a new channel and frees the held one only when the call lets go.
TEST_F(ROFuncsTest, HeldChannelOutlivesItsReplacement)
{
    // The shared pointer keeps the first channel alive past the change of location, so its address
    // and target can still be checked below. A plain reference from GetRemoteChannel would not
    // hold it.
    std::shared_ptr<TROTransportChannel> held = AcquireRemoteChannel("http://first/BIN");
    TROTransportChannel &next = GetRemoteChannel("http://second/BIN");
    EXPECT_NE(held.get(), &next);
    EXPECT_EQ(AsHTTP(*held)->TargetURL(), "http://first/BIN");
    // Both functions hand out the same current channel; they differ in whether the caller shares
    // ownership.
    EXPECT_EQ(AcquireRemoteChannel("http://second/BIN").get(), &next);
}
