#pragma once

#include <QString>

#include <array>

namespace korv {

// Program constants shared by the main window and the back office.

// Item rows on one printed page of a work order.
inline constexpr int LineItemsPerPage = 10;

// Captions of the scheduler's appointment colour labels 0 to 6.
inline const std::array<QString, 7> SchedulerLabelCaptions = {
    QStringLiteral("Unknown"),    QStringLiteral("Audio"),           QStringLiteral("Security"),
    QStringLiteral("Remote Start"), QStringLiteral("Navigation"),    QStringLiteral("Satellite Radio"),
    QStringLiteral("Mobile Video"),
};

inline const std::array<QString, 5> SeasonalSkins = {
    QStringLiteral("Xmas2008Blue"), QStringLiteral("Summer2008"), QStringLiteral("Valentine"),
    QStringLiteral("Pumpkin"),      QStringLiteral("Springtime"),
};

inline const std::array<QString, 1> HiddenSkins = {QStringLiteral("UserSkin")};

// A skin's name and the caption menus show for it.
struct TSkinSubstitution {
    QString InternalName;
    QString DisplayName;
};

inline const std::array<TSkinSubstitution, 8> SkinSubstitutions = {{
    {QStringLiteral("Xmas2008Blue"), QStringLiteral("Winter Holiday")},
    {QStringLiteral("GlassOceans"), QStringLiteral("Glass Oceans")},
    {QStringLiteral("LiquidSky"), QStringLiteral("Liquid Sky")},
    {QStringLiteral("LondonLiquidSky"), QStringLiteral("London Liquid Sky")},
    {QStringLiteral("McSkin"), QStringLiteral("McSkin")},
    {QStringLiteral("MoneyTwins"), QStringLiteral("Money Twins")},
    {QStringLiteral("Summer2008"), QStringLiteral("Summer")},
    {QStringLiteral("DarkSide"), QStringLiteral("Dark Side")},
}};

} // namespace korv
