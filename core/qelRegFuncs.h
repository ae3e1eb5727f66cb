#pragma once

#include "Registry.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace korv {

// Helpers on an open key of a TRegistry.

// Typed reads that never fail: a missing value or one that cannot be read as
// that kind (wrong type or size) gives the default.
QString ReadRegStringDef(TRegistry &reg, const QString &name, const QString &def);
int ReadRegIntegerDef(TRegistry &reg, const QString &name, int def);
double ReadRegFloatDef(TRegistry &reg, const QString &name, double def);
bool ReadRegBoolDef(TRegistry &reg, const QString &name, bool def);

// Deletes every value of the open key.
void DeleteRegValues(TRegistry &reg);
// Deletes every subkey of the open key with everything below it.
void DeleteRegSubKeys(TRegistry &reg);

// A font as the program stores it: the face, size and style of a QFont and
// the colour and character set that the original font carried besides.
struct TRegFont {
    QFont Font;
    QColor Color = QColor(Qt::black);
    int CharSet = 1;   // DEFAULT_CHARSET
};

// The Windows colour number of a colour (0x00BBGGRR).
int ColorToRegColor(const QColor &color);

// Writes eight values named prefix + ".Font.CharSet", ".Font.Color",
// ".Font.Name", ".Font.Size", ".Font.Bold", ".Font.Italic",
// ".Font.Underline" and ".Font.StrikeOut", in that order.
void WriteRegFont(TRegistry &reg, const QString &prefix, const TRegFont &font);

} // namespace korv
