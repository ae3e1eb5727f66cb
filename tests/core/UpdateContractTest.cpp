// The update contract's structures: field orders of the binary message
// (names without regard to case) and of the SOAP message (as declared),
// written out here from the contract's tables, and the registration.

#include "QStringPrinter.h"
#include "RecordingSerializer.h"
#include "kxUpdates_Intf.h"

#include "RORegistry.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korv;
using korv::test::RecordingSerializer;

namespace {

QStringList Names(const char *spaced)
{
    return QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Names of the fields in the order WriteTo passes them on. Markers are dropped, and only the top
// level counts: a nested version gives its own name, not its fields.
QStringList Written(TROComplexType &object, bool strict)
{
    RecordingSerializer serializer(strict);
    object.WriteTo(serializer);
    QStringList names;
    for (const QString &entry : serializer.TopLevel())
        if (!entry.startsWith(QLatin1String("marker ")))
            names << entry;
    return names;
}

// The factory returns the base type, so one table can hold different structures.
struct OrderCase {
    const char *name;
    std::function<std::unique_ptr<TROComplexType>()> create;
    const char *binary;
    const char *strict;
};

TEST(UpdateContract, FieldOrders)
{
    // The binary order goes by name, so Build comes before Major, while the strict order follows
    // the declaration. For kxUpdatesRequest both happen to be the same.
    const OrderCase cases[] = {
        {"kxVersion", [] { return std::make_unique<kxVersion>(); }, "Build Major Minor Release",
         "Major Minor Release Build"},
        {"kxUpdatesRequest", [] { return std::make_unique<kxUpdatesRequest>(); }, "ApplicationId Version",
         "ApplicationId Version"},
        {"kxUpdatesResponse", [] { return std::make_unique<kxUpdatesResponse>(); },
         "DownloadUrl Version WhatsNew", "Version WhatsNew DownloadUrl"},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One object is written in both modes, so the first writing must not affect the second.
        auto object = c.create();
        EXPECT_EQ(Written(*object, false), Names(c.binary));
        EXPECT_EQ(Written(*object, true), Names(c.strict));
    }
}

TEST(UpdateContract, Registration)
{
    // Called here so that the lookups do not depend on another test having run first. Structures
    // are found by name, the proxy by its interface id.
    kxUpdates_Intf_Initialize();
    for (const char *name : {"kxUpdatesRequest", "kxUpdatesResponse", "kxVersion"})
        EXPECT_NE(FindROClass(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_STREQ(IID_IkxUpdateServices, "{C7A80866-A02D-4F8E-B406-1A085EC38C99}");
    EXPECT_NE(FindProxyClass(QStringLiteral("{C7A80866-A02D-4F8E-B406-1A085EC38C99}")), nullptr);
}

TEST(UpdateContract, AssignIsDeep)
{
    kxUpdatesResponse response;
    response.GetVersion()->Major = 5;
    response.WhatsNew = QStringLiteral("<p>new</p>");
    response.DownloadUrl = QStringLiteral("https://example.test/Setup.exe");
    kxUpdatesResponse copy;
    copy.Assign(&response);
    // Changes the source after the copy was made. If both shared one version object, the copy
    // would now show 6 instead of 5.
    response.GetVersion()->Major = 6;
    EXPECT_EQ(copy.GetVersion()->Major, 5);
    EXPECT_EQ(copy.WhatsNew, QStringLiteral("<p>new</p>"));
    EXPECT_EQ(copy.DownloadUrl, QStringLiteral("https://example.test/Setup.exe"));
}

} // namespace
