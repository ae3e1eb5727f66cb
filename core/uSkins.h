#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace korv {

class TqelSettings;

// The look-and-feel kinds of the program's controls.
enum class TLookAndFeelKind { lfStandard, lfUltraFlat, lfOffice11 };

// The skin used when none was ever chosen.
inline constexpr char16_t DefaultSkinName[] = u"Office2010Blue";

// The caption menus show for a skin name ("Office2010Blue" is
// "Office 2010 Blue", "Xmas2008Blue" is "Winter Holiday"), and back.
QString GetSkinDisplayName(const QString &internalName);
QString GetSkinInternalName(const QString &caption);

// Membership of SeasonalSkins and HiddenSkins, without regard to case.
bool IsSeasonalSkin(const QString &name);
bool IsHiddenSkin(const QString &name);

// Once per season and year a seasonal skin replaces the stored choice: when
// today falls in a season whose "<Word>Defaulted<year>" setting is still
// false, that setting becomes true, "InterfaceSkin" becomes the seasonal
// skin and its name is returned. Otherwise skinName comes back unchanged.
// Nothing is forced up to 2008.
QString ApplySeasonalSkin(TqelSettings &settings, const QDate &today, const QString &skinName);

// The clock of the seasonal rule, replaceable by tests; empty means today.
struct TSkinSeams {
    std::function<QDate()> Today;
};
TSkinSeams &SkinSeams();
QDate SkinToday();

} // namespace korv
