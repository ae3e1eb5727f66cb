/*
 * Checks a settings object that caches registry values in typed lists, and a few free functions
 * that read, write and empty registry keys. A test usually seeds a key through a TRegistry, works
 * on it through one or two settings objects, saves, then reads the raw key back, so both the
 * cached and the stored side are seen. The settings tests share one key path, and several rely on
 * that key holding nothing when they start. Destroying a settings object saves it as well, so the
 * point where one goes out of scope is part of what is tested.
 */
#include "Registry.h"
#include "TestEnvironment.h"
#include "qelRegFuncs.h"
#include "qelSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace korv;

namespace {

// Relative to whichever root key is in use: the failure test opens the same path under the machine
// root.
const QString kKey = QStringLiteral("Software\\Quellton, Inc.\\KORV\\");

// The caller owns the object. Its destructor saves to the key set here, so resetting the pointer
// or leaving its scope can write to the registry.
std::unique_ptr<TqelSettings> MakeSettings(const QString &keyPath = kKey, HKEY root = HKEY_CURRENT_USER)
{
    auto settings = std::make_unique<TqelSettings>();
    settings->SetRootKey(root);
    settings->SetKeyPath(keyPath);
    return settings;
}

// Opens the key for writing fixtures and checking what was saved.
TRegistry &Key(TRegistry &reg)
{
    // Passing true creates the key when it is missing. The check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(reg.OpenKey(kKey, true));
    // Handing back the caller's own object lets a write be chained to the call, and leaves that
    // object open on the key for later reads.
    return reg;
}

// The file behind the current user's root. Its absence shows that nothing was ever written there.
QString UserHiveFile()
{
    return QDir(test::Folders().registry).filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
}

} // namespace

TEST(TqelSettings, MissingKeyGivesDefaultsAndCachesNothing)
{
    auto settings = MakeSettings();
    EXPECT_FALSE(settings->GetBoolean(QStringLiteral("Metric"), false));
    EXPECT_EQ(settings->GetString(QStringLiteral("ServiceLoc"), QStringLiteral("def")), QStringLiteral("def"));
    // With no key to read from, the defaults are handed out but not remembered, so the save below
    // has no values to write.
    EXPECT_EQ(settings->BooleanSettings().Count(), 0);
    EXPECT_EQ(settings->StringSettings().Count(), 0);

    settings->Save();
    TRegistry reg;
    // Passing false matters: true would create the key here and hide a save that had not done so.
    ASSERT_TRUE(reg.OpenKey(kKey, false));   // the save created the key
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
}

TEST(TqelSettings, ExistingKeyCachesEvenTheDefault)
{
    TRegistry reg;
    // This value only makes the key exist. That alone changes how a missing "Zoom" is treated: its
    // default now enters the cache.
    Key(reg).WriteInteger(QStringLiteral("Other"), 1);

    auto settings = MakeSettings();
    EXPECT_EQ(settings->GetInteger(QStringLiteral("Zoom"), 120), 120);
    EXPECT_EQ(settings->IntegerSettings().Count(), 1);
    // Cached: a later change in the registry is not seen until Clear.
    reg.WriteInteger(QStringLiteral("Zoom"), 80);
    // The different default tells the sources apart: 120 can only come from the cache, 80 only
    // from the key, and 0 would mean neither was used.
    EXPECT_EQ(settings->GetInteger(QStringLiteral("Zoom"), 0), 120);
    // Clear(false) empties the lists without saving, so the next read goes back to the key.
    settings->Clear(false);
    EXPECT_EQ(settings->GetInteger(QStringLiteral("Zoom"), 0), 80);
    settings->SetInteger(QStringLiteral("Zoom"), 120);
    settings->Save();
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Zoom")), 120);

    // A setting read as its default reaches the key at the next save.
    EXPECT_EQ(settings->GetString(QStringLiteral("LastUser"), QStringLiteral("nobody")), QStringLiteral("nobody"));
    settings.reset();   // the destructor saves
    EXPECT_EQ(reg.ReadString(QStringLiteral("LastUser")), QStringLiteral("nobody"));
}

// Two running copies: what one saves is not undone by the other's save of a
// value it only read; what it changed itself wins.
TEST(TqelSettings, ASaveKeepsWhatAnotherCopySavedOfValuesItOnlyRead)
{
    TRegistry reg;
    Key(reg).WriteInteger(QStringLiteral("Zoom"), 100);
    auto first = MakeSettings();
    auto second = MakeSettings();
    EXPECT_EQ(first->GetInteger(QStringLiteral("Zoom"), 0), 100);
    // "Skin" is not in the key yet, so first now holds a default that it would normally add at its
    // save.
    EXPECT_EQ(first->GetString(QStringLiteral("Skin"), QStringLiteral("Blue")), QStringLiteral("Blue"));
    first->SetBoolean(QStringLiteral("Metric"), true);

    second->SetInteger(QStringLiteral("Zoom"), 150);
    second->SetString(QStringLiteral("Skin"), QStringLiteral("Dark Side"));
    second->SetBoolean(QStringLiteral("Metric"), false);
    second->Save();
    // The order is the point: first saves last, holding 100 and "Blue" from its reads. Both give
    // way to what second stored, while "Metric", which first set itself, goes from 0 to 1.
    first->Save();
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Zoom")), 150);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Skin")), QStringLiteral("Dark Side"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Metric")), 1);

    // Saved once, a change is not written again over a later one.
    second->SetInteger(QStringLiteral("Zoom"), 175);
    second->Save();
    // The destructor saves once more. This copy has only ever read "Zoom", so the 175 stays.
    first.reset();
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Zoom")), 175);
}

TEST(TqelSettings, ValueOfTheWrongTypeReadsAsDefaultAndIsOverwritten)
{
    TRegistry reg;
    Key(reg);
    reg.WriteString(QStringLiteral("Count"), QStringLiteral("12"));
    // The explicit length is needed because the literal starts with zero bytes, which would
    // otherwise end it at once. Four bytes are not the eight a float is stored in, so the read
    // below gives 0.5.
    reg.WriteBinaryData(QStringLiteral("Ratio"), QByteArray("\0\0\x80\x3f", 4));   // a 4-byte float
    reg.WriteString(QStringLiteral("Flag"), QStringLiteral("1"));
    reg.WriteInteger(QStringLiteral("Name"), 7);
    reg.WriteBinaryData(QStringLiteral("Empty"), QByteArray());

    auto settings = MakeSettings();
    // The text "12" is not converted to a number; a value of another type counts as unreadable.
    EXPECT_EQ(settings->GetInteger(QStringLiteral("Count"), -1), -1);
    EXPECT_EQ(settings->GetFloat(QStringLiteral("Ratio"), 0.5), 0.5);
    EXPECT_TRUE(settings->GetBoolean(QStringLiteral("Flag"), true));
    EXPECT_EQ(settings->GetString(QStringLiteral("Name"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(settings->GetString(QStringLiteral("Empty"), QStringLiteral("def")), QString());   // empty of any type
    // Nothing was set, yet the defaults replace the mistyped values. A value of the right type
    // stored by another copy is kept instead, as the test of two copies shows.
    settings->Save();

    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), -1);
    EXPECT_EQ(reg.ReadFloat(QStringLiteral("Ratio")), 0.5);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Flag")), 1);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("def"));
}

TEST(TqelSettings, FloatTravelsAsEightByteBinary)
{
    auto settings = MakeSettings();
    settings->SetFloat(QStringLiteral("Width"), -1234.5678);
    settings->Save();

    TRegistry reg;
    Key(reg);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Width")), rdBinary);
    const QByteArray data = reg.ReadBinaryData(QStringLiteral("Width"));
    // Fatal on purpose, since the loop below indexes all eight bytes.
    ASSERT_EQ(data.size(), 8);
    const double expected = -1234.5678;
    quint64 bits;
    // Copying the bits into an integer and shifting them makes the check independent of the host's
    // byte order: stored byte 0 must be the lowest eight bits, byte 7 the highest.
    std::memcpy(&bits, &expected, 8);
    for (int i = 0; i < 8; ++i)   // IEEE double, little-endian
        EXPECT_EQ(quint8(data[i]), quint8(bits >> (8 * i)));

    // A second object has an empty cache, so this value must come from the key.
    auto fresh = MakeSettings();
    EXPECT_EQ(fresh->GetFloat(QStringLiteral("Width"), 0), -1234.5678);
}

TEST(TqelSettings, BooleanStoredAsFiveReadsTrueAndIsSavedAsOne)
{
    TRegistry reg;
    Key(reg).WriteInteger(QStringLiteral("Metric"), 5);
    auto settings = MakeSettings();
    EXPECT_TRUE(settings->GetBoolean(QStringLiteral("Metric"), false));
    // A value that was only read is still rewritten here, because the stored 5 is not the form in
    // which a true Boolean is saved.
    settings->Save();
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Metric")), 1);
}

TEST(TqelSettings, BlankNamesAreRefused)
{
    auto settings = MakeSettings();
    // The texts are compared exactly, and they differ between reading and writing a float. The
    // lambdas hold settings by reference, so it must outlive the table.
    const struct {
        const char *operation;
        std::function<void(const QString &)> call;
        const char *message;
    } cases[] = {
        {"GetBoolean", [&](const QString &n) { settings->GetBoolean(n, false); }, "No BooleanSetting name specified."},
        {"SetBoolean", [&](const QString &n) { settings->SetBoolean(n, true); }, "No BooleanSetting name specified."},
        {"GetInteger", [&](const QString &n) { settings->GetInteger(n, 0); }, "No IntegerSetting name specified."},
        {"SetInteger", [&](const QString &n) { settings->SetInteger(n, 1); }, "No IntegerSetting name specified."},
        {"GetString", [&](const QString &n) { settings->GetString(n, QString()); }, "No StringSetting name specified."},
        {"SetString", [&](const QString &n) { settings->SetString(n, QStringLiteral("x")); }, "No StringSetting name specified."},
        {"GetFloat", [&](const QString &n) { settings->GetFloat(n, 0); }, "No DoubleSetting name specified."},
        {"SetFloat", [&](const QString &n) { settings->SetFloat(n, 1); }, "No FloatSetting name specified."},
        {"SetCardinal", [&](const QString &n) { settings->SetCardinal(n, 1); }, "No CardinalSetting name specified."},
    };
    for (const auto &c : cases) {
        // Covers a null string and one made only of spaces and a tab.
        for (const QString &name : {QString(), QStringLiteral("  \t ")}) {
            try {
                c.call(name);
                ADD_FAILURE() << c.operation << " accepted a blank name";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message().toStdString(), c.message) << c.operation;
            }
        }
    }
    // A refused call must not leave an entry under the blank name in any list.
    EXPECT_EQ(settings->BooleanSettings().Count() + settings->IntegerSettings().Count()
                  + settings->StringSettings().Count() + settings->FloatSettings().Count(),
              0);
}

TEST(TqelSettings, NamesIgnoreCaseButNotBlanks)
{
    auto settings = MakeSettings();
    settings->SetString(QStringLiteral("ServiceLoc"), QStringLiteral("a"));
    settings->SetString(QStringLiteral("SERVICELOC"), QStringLiteral("b"));
    settings->SetString(QStringLiteral(" ServiceLoc"), QStringLiteral("c"));
    // The second call overwrote the first entry despite the different case, while the leading
    // space makes the third name an entry of its own.
    EXPECT_EQ(settings->StringSettings().Count(), 2);
    EXPECT_EQ(settings->GetString(QStringLiteral("serviceloc"), QString()), QStringLiteral("b"));
    EXPECT_EQ(settings->GetString(QStringLiteral(" ServiceLoc"), QString()), QStringLiteral("c"));
}

TEST(TqelSettings, CardinalReadsBackThroughGetInteger)
{
    auto settings = MakeSettings();
    settings->SetCardinal(QStringLiteral("PrimaryTimeOut"), 30000);
    // Above 2147483647, the largest signed 32-bit value. The same bits read as -294967296 when
    // signed, and the cast to quint32 below gives 4000000000 again.
    settings->SetCardinal(QStringLiteral("ScheduleTimeOut"), 4000000000u);
    EXPECT_EQ(settings->GetInteger(QStringLiteral("PrimaryTimeOut"), 0), 30000);
    EXPECT_EQ(quint32(settings->GetInteger(QStringLiteral("ScheduleTimeOut"), 0)), 4000000000u);
    settings->Save();

    TRegistry reg;
    Key(reg);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("ScheduleTimeOut")), rdInteger);
    auto fresh = MakeSettings();
    EXPECT_EQ(fresh->GetInteger(QStringLiteral("PrimaryTimeOut"), 0), 30000);
    EXPECT_EQ(quint32(fresh->GetInteger(QStringLiteral("ScheduleTimeOut"), 0)), 4000000000u);
}

TEST(TqelSettings, SaveWritesListByList)
{
    auto settings = MakeSettings();
    // The setters are called in another order than the lists are saved, so the names read back
    // show the order of the lists and not of the calls.
    settings->SetBoolean(QStringLiteral("Shared"), true);
    settings->SetInteger(QStringLiteral("Number"), 3);
    settings->SetString(QStringLiteral("Shared"), QStringLiteral("text"));
    settings->SetFloat(QStringLiteral("Real"), 1.5);
    settings->SetString(QStringLiteral("Text"), QStringLiteral("t"));
    settings->Save();

    TRegistry reg;
    Key(reg);
    // Strings, integers, floats, Booleans: a name in two lists keeps the later one.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Shared", "Text", "Number", "Real"}));
    // The string was written first and gave "Shared" its place at the front; the Boolean then
    // replaced the text but not the position.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Shared")), 1);
}

TEST(TqelSettings, BlankKeyPathOrClearWithoutSaveWritesNothing)
{
    {
        // The inner scope makes the destructor's save run before the file is looked for. With a
        // blank path that save writes nothing.
        auto settings = MakeSettings(QStringLiteral("  "));
        settings->SetInteger(QStringLiteral("Lost"), 1);
    }
    // Has to come before the second half of the test, which does write to this hive.
    EXPECT_FALSE(QFile::exists(UserHiveFile()));

    auto settings = MakeSettings();
    settings->SetInteger(QStringLiteral("Lost"), 1);
    settings->Clear(false);
    settings->SetInteger(QStringLiteral("Kept"), 2);
    // Clear(true) saves before it empties the lists, so "Kept" arrives, while "Lost" was already
    // dropped unsaved.
    settings->Clear(true);
    EXPECT_EQ(settings->IntegerSettings().Count(), 0);
    TRegistry reg;
    Key(reg);
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Kept"}));
}

TEST(TqelSettings, FailedSaveIsReportedAndWritesNothing)
{
    // The machine hive cannot be written by the program: neither a new key
    // nor the values of an existing one.
    auto missingKey = MakeSettings(QStringLiteral("Software\\Other\\"), HKEY_LOCAL_MACHINE);
    missingKey->SetString(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_THROW(missingKey->Save(), ERegistryException);

    auto existing = MakeSettings(kKey, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(existing->GetString(QStringLiteral("ContentHost"), QString()), QString::fromUtf16(test::TestContentHost));
    existing->SetString(QStringLiteral("ContentHost"), QStringLiteral("changed"));
    EXPECT_THROW(existing->Save(), ERegistryException);
    // The save inside Clear throws before anything is dropped, so the unsaved change is still
    // there to try again.
    EXPECT_THROW(existing->Clear(true), ERegistryException);
    EXPECT_EQ(existing->StringSettings().Count(), 1);   // nothing dropped by the failed save
    EXPECT_NO_THROW(existing.reset());   // the destructor only logs

    // A store that cannot be written at all: nothing of the save arrives.
    TRegistry reg;
    Key(reg).WriteString(QStringLiteral("Before"), QStringLiteral("x"));
    auto settings = MakeSettings();
    settings->SetString(QStringLiteral("New"), QStringLiteral("y"));
    // Kept so that the real folder can be put back. The check in between must not be fatal, or an
    // early return would leave the variable changed for later tests.
    const QByteArray folder = qgetenv("KORV_REGISTRY_DIR");
    qputenv("KORV_REGISTRY_DIR", "/proc/korv-no-such-folder");
    // Follows each change of the variable, so that the registry works from the folder it now
    // names.
    RegistryHive::ResetAll();
    EXPECT_THROW(settings->Save(), ERegistryException);
    qputenv("KORV_REGISTRY_DIR", folder);
    RegistryHive::ResetAll();
    // Checked while settings is still alive: its destructor saves at the end of the test, when the
    // store can be written again.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("New")));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Before")));
}

TEST(qelRegFuncs, DeletesValuesAndSubKeys)
{
    TRegistry reg;
    Key(reg);
    reg.WriteInteger(QStringLiteral("a"), 1);
    reg.WriteString(QStringLiteral("b"), QStringLiteral("2"));
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("Sub\\Deeper")));
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("Other")));

    DeleteRegValues(reg);
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    // Deleting the values leaves the subkeys alone; deleting the subkeys then takes "Sub" together
    // with the key nested in it.
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Sub", "Other"}));
    DeleteRegSubKeys(reg);
    EXPECT_TRUE(reg.GetKeyNames().isEmpty());
    // The leading backslash makes the path start at the root instead of the key now open. The
    // emptied key itself must remain.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + kKey));
}

TEST(qelRegFuncs, TypedReadsFallBackToTheDefault)
{
    TRegistry reg;
    Key(reg);
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("abc"));
    reg.WriteInteger(QStringLiteral("Number"), 0);
    EXPECT_EQ(ReadRegStringDef(reg, QStringLiteral("Text"), QStringLiteral("d")), QStringLiteral("abc"));
    EXPECT_EQ(ReadRegStringDef(reg, QStringLiteral("Number"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadRegStringDef(reg, QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ReadRegIntegerDef(reg, QStringLiteral("Text"), 9), 9);
    // The default is true, so false proves that the stored 0 was used and not mistaken for a
    // missing value.
    EXPECT_FALSE(ReadRegBoolDef(reg, QStringLiteral("Number"), true));
    // An integer is not widened to a float; the type has to match here too.
    EXPECT_EQ(ReadRegFloatDef(reg, QStringLiteral("Number"), 2.5), 2.5);

    TRegistry closed;   // no key open: every read gives its default
    EXPECT_EQ(ReadRegIntegerDef(closed, QStringLiteral("Number"), 4), 4);
}

TEST(qelRegFuncs, WritesAFontAsEightValues)
{
    TRegistry reg;
    Key(reg);
    TRegFont font;
    font.Font = QFont(QStringLiteral("DejaVu Sans"), 11);
    font.Font.setBold(true);
    font.Font.setStrikeOut(true);
    font.Color = QColor(0x12, 0x34, 0x56);
    font.CharSet = 0;
    WriteRegFont(reg, QStringLiteral("Grid"), font);

    EXPECT_EQ(reg.GetValueNames(),
              QStringList({"Grid.Font.CharSet", "Grid.Font.Color", "Grid.Font.Name", "Grid.Font.Size", "Grid.Font.Bold",
                           "Grid.Font.Italic", "Grid.Font.Underline", "Grid.Font.StrikeOut"}));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid.Font.CharSet")), 0);
    // Red sits in the lowest byte and blue in the highest, so red 0x12, green 0x34 and blue 0x56
    // become 0x563412.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid.Font.Color")), 0x563412);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Grid.Font.Name")), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid.Font.Size")), 11);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid.Font.Bold")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid.Font.Italic")), 0);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid.Font.StrikeOut")), 1);
}
