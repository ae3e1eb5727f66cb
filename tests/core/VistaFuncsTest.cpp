/*
 * Checks the version, composition and UAC queries and the switching of a form's font, under facts
 * about Windows that a test can swap. A ScopedWindowsFacts object holds its facts in force until
 * its block ends, so the same query can be asked inside and outside it. The UAC policy is written
 * through the registry hive, and the font test registers a font built in memory.
 */
#include "RegistryHive.h"
#include "WindowsFacts.h"
#include "qelVistaFuncs.h"

#include <QFile>
#include <QFontDatabase>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace korv;

namespace {

// Claims composition on version 5.1, so that a false answer can come from the version alone.
struct XPFacts : TWindowsFacts {
    int MajorVersion() const override { return 5; }
    int MinorVersion() const override { return 1; }
    bool CompositionEnabled() const override { return true; }
};

struct ComposingFacts : TWindowsFacts {
    bool CompositionEnabled() const override { return true; }
};

const QStringList PolicyKey = {QStringLiteral("SOFTWARE"), QStringLiteral("Microsoft"), QStringLiteral("Windows"),
                               QStringLiteral("CurrentVersion"), QStringLiteral("Policies"), QStringLiteral("System")};

void SetPolicy(const RegValue &value)
{
    RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)->SetValue(PolicyKey, value);
}

void AppendBigEndian16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value & 0xff));
}

// DejaVu Sans under the family name "Segoe UI": its name table is replaced
// by one that names only that family.
QByteArray FontNamedSegoeUi()
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();

    const std::pair<quint16, QString> names[] = {
        {1, QStringLiteral("Segoe UI")}, {2, QStringLiteral("Regular")}, {3, QStringLiteral("Segoe UI Test")},
        {4, QStringLiteral("Segoe UI")}, {6, QStringLiteral("SegoeUI-Regular")},
    };
    QByteArray records, strings;
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text)
            AppendBigEndian16(utf16, c.unicode());
        // Each 12-byte record holds platform, encoding, language, name id, byte length and string
        // offset. The offset must be taken before the text is appended: 0 for the first name, 16
        // for the second, as "Segoe UI" is 8 UTF-16 units.
        for (const quint16 field : {quint16(3), quint16(1), quint16(0x409), id, quint16(utf16.size()),
                                    quint16(strings.size())})
            AppendBigEndian16(records, field);
        strings += utf16;
    }
    QByteArray table;
    // Header: format, record count and start of the strings, here 6 + 5 * 12 = 66.
    AppendBigEndian16(table, 0);
    AppendBigEndian16(table, quint16(std::size(names)));
    AppendBigEndian16(table, quint16(6 + records.size()));
    table += records + strings;

    // Tables start on four-byte boundaries, so padding comes before the offset is noted.
    while (font.size() % 4)
        font.append('\0');
    const quint32 offset = quint32(font.size());
    font += table;
    const quint16 tables = qFromBigEndian<quint16>(font.constData() + 4);
    // Directory entries of 16 bytes follow the 12-byte header; offset and length sit at bytes 8
    // and 12 of an entry. Redirecting them leaves the old table's bytes in place but unused, so no
    // other offset moves.
    for (quint16 i = 0; i < tables; ++i) {
        char *record = font.data() + 12 + 16 * i;
        if (QByteArray(record, 4) == "name") {
            qToBigEndian<quint32>(offset, record + 8);
            qToBigEndian<quint32>(quint32(table.size()), record + 12);
            return font;
        }
    }
    return {};
}

} // namespace

TEST(VistaFuncs, VersionAndCompositionFollowTheFacts)
{
    EXPECT_TRUE(IsWindowsVista());
    EXPECT_FALSE(IsCompositionEnabled());
    {
        ScopedWindowsFacts scoped(std::make_unique<ComposingFacts>());
        EXPECT_TRUE(IsCompositionEnabled());
    }
    ScopedWindowsFacts scoped(std::make_unique<XPFacts>());
    EXPECT_FALSE(IsWindowsVista());
    EXPECT_FALSE(IsCompositionEnabled());
}

TEST(VistaFuncs, UacReadsTheMachinePolicy)
{
    EXPECT_FALSE(IsUACEnabled());   // no key
    SetPolicy(RegValue::FromInteger(QStringLiteral("EnableLUA"), 1));
    EXPECT_TRUE(IsUACEnabled());
    {
        // The policy still reads 1 here, so only the version can make this false.
        ScopedWindowsFacts scoped(std::make_unique<XPFacts>());
        EXPECT_FALSE(IsUACEnabled());
    }
    SetPolicy(RegValue::FromInteger(QStringLiteral("EnableLUA"), 0));
    EXPECT_FALSE(IsUACEnabled());
    SetPolicy(RegValue::FromString(QStringLiteral("EnableLUA"), QStringLiteral("1")));
    EXPECT_FALSE(IsUACEnabled());   // a value of the wrong type reads as false
}

TEST(VistaFuncs, SetVistaFontsSwitchesToAnInstalledSegoeUi)
{
    QWidget form;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    form.setFont(font);

    SetVistaFonts(&form);   // not installed
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));

    const QByteArray segoe = FontNamedSegoeUi();
    ASSERT_FALSE(segoe.isEmpty());
    const int id = QFontDatabase::addApplicationFontFromData(segoe);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Segoe UI")));
    {
        // The font is installed by now, so an unchanged family shows the version check.
        ScopedWindowsFacts scoped(std::make_unique<XPFacts>());
        SetVistaFonts(&form);
        EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));
    }
    SetVistaFonts(&form);
    EXPECT_EQ(form.font().family(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(form.font().pointSizeF(), 9);
    SetVistaFonts(&form);   // already Segoe UI: unchanged
    EXPECT_EQ(form.font().pointSizeF(), 9);

    QWidget other;
    // Family names compare without case: this form counts as switched already, so its 10 points
    // are not set to 9.
    QFont lower(QStringLiteral("segoe ui"));
    lower.setPointSizeF(10);
    other.setFont(lower);
    SetVistaFonts(&other);
    EXPECT_EQ(other.font().pointSizeF(), 10);
    // Application fonts are registered for the whole process, so leaving it would let later tests
    // find Segoe UI.
    QFontDatabase::removeApplicationFont(id);
}
