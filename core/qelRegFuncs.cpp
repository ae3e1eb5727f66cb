/*
 * Reads registry values with a fallback, empties keys and stores colours and fonts through a
 * TRegistry whose key the caller has opened. The four readers share one pattern: a missing value
 * gives the default at once, and a standard exception from the typed read gives it too. Functions
 * that change several values wrap them in a RegistryBatch and commit last, so an exception midway
 * skips the commit.
 */
#include "qelRegFuncs.h"

#include <exception>

namespace korv {

QString ReadRegStringDef(TRegistry &reg, const QString &name, const QString &def)
{
    if (!reg.ValueExists(name))
        return def;
    try {
        return reg.ReadString(name);
    } catch (const std::exception &) {
        return def;
    }
}

int ReadRegIntegerDef(TRegistry &reg, const QString &name, int def)
{
    if (!reg.ValueExists(name))
        return def;
    try {
        return reg.ReadInteger(name);
    } catch (const std::exception &) {
        return def;
    }
}

double ReadRegFloatDef(TRegistry &reg, const QString &name, double def)
{
    if (!reg.ValueExists(name))
        return def;
    try {
        return reg.ReadFloat(name);
    } catch (const std::exception &) {
        return def;
    }
}

bool ReadRegBoolDef(TRegistry &reg, const QString &name, bool def)
{
    if (!reg.ValueExists(name))
        return def;
    try {
        return reg.ReadBool(name);
    } catch (const std::exception &) {
        return def;
    }
}

void DeleteRegValues(TRegistry &reg)
{
    RegistryBatch batch(reg.RootKey());
    // The names are collected before the first deletion, so the loop does not enumerate a key that
    // is shrinking.
    const QStringList names = reg.GetValueNames();
    for (const QString &name : names)
        reg.DeleteValue(name);
    batch.Commit();
}

void DeleteRegSubKeys(TRegistry &reg)
{
    RegistryBatch batch(reg.RootKey());
    const QStringList names = reg.GetKeyNames();
    for (const QString &name : names)
        reg.DeleteKey(name);
    batch.Commit();
}

// Red takes the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or
// 0x0080FF. Alpha is dropped.
int ColorToRegColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

void WriteRegFont(TRegistry &reg, const QString &prefix, const TRegFont &font)
{
    // A QFont sized in pixels reports -1 points, so its size is converted at 96 dpi: 16 pixels
    // give 12 points, 15 give 11.25, rounded to 11.
    int size = font.Font.pointSize();
    if (size <= 0 && font.Font.pixelSize() > 0)
        size = qRound(font.Font.pixelSize() * 72.0 / 96.0);
    RegistryBatch batch(reg.RootKey());
    reg.WriteInteger(prefix + QStringLiteral(".Font.CharSet"), font.CharSet & 0xFF);
    reg.WriteInteger(prefix + QStringLiteral(".Font.Color"), ColorToRegColor(font.Color));
    reg.WriteString(prefix + QStringLiteral(".Font.Name"), font.Font.family());
    reg.WriteInteger(prefix + QStringLiteral(".Font.Size"), size);
    reg.WriteBool(prefix + QStringLiteral(".Font.Bold"), font.Font.bold());
    reg.WriteBool(prefix + QStringLiteral(".Font.Italic"), font.Font.italic());
    reg.WriteBool(prefix + QStringLiteral(".Font.Underline"), font.Font.underline());
    reg.WriteBool(prefix + QStringLiteral(".Font.StrikeOut"), font.Font.strikeOut());
    batch.Commit();
}

} // namespace korv
