/*
 * Translates skin names between their internal and their menu form, tests them against the
 * seasonal and hidden lists, and applies the seasonal skin. Both translations try the substitution
 * table first and then adjust blanks by rule, so names without a row in the table still get a
 * usable result. ApplySeasonalSkin takes its date as a parameter; SkinToday supplies one, from the
 * replaceable clock in SkinSeams if that is set.
 */
#include "uSkins.h"

#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uConstants.h"
#include "uSettingKeys.h"

#include <algorithm>

namespace korv {

namespace {

bool Contains(const auto &names, const QString &name)
{
    return std::any_of(names.cbegin(), names.cend(),
                       [&name](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

QString GetSkinDisplayName(const QString &internalName)
{
    QString result = internalName;
    for (const TSkinSubstitution &row : SkinSubstitutions) {
        if (row.InternalName.compare(internalName, Qt::CaseInsensitive) == 0) {
            result = row.DisplayName;
            break;
        }
    }
    // Sets the year off with blanks: "Office2010Blue" becomes "Office 2010 Blue". Text that
    // already has blanks there would get them doubled, and a year at the end would leave one
    // behind, hence the collapse and trim.
    for (const char16_t *digits : {u"2007", u"2008", u"2010"}) {
        const QString year = QString::fromUtf16(digits);
        result.replace(year, u' ' + year + u' ');
        result = CollapseBlanks(result).trimmed();
    }
    return result;
}

QString GetSkinInternalName(const QString &caption)
{
    QString result = caption;
    for (const TSkinSubstitution &row : SkinSubstitutions) {
        if (row.DisplayName.compare(caption, Qt::CaseInsensitive) == 0) {
            result = row.InternalName;
            break;
        }
    }
    // Undoes the blanks added for display, so "Office 2010 Blue" turns back into "Office2010Blue"
    // without a table row.
    result.remove(u' ');
    return result.trimmed();
}

bool IsSeasonalSkin(const QString &name)
{
    return Contains(SeasonalSkins, name);
}

bool IsHiddenSkin(const QString &name)
{
    return Contains(HiddenSkins, name);
}

QString ApplySeasonalSkin(TqelSettings &settings, const QDate &today, const QString &skinName)
{
    const int year = today.year();
    if (year <= 2008)
        return skinName;
    const int month = today.month();
    const int day = today.day();
    // The date ranges do not overlap, so at most one row matches a given day. A new row should
    // keep to that, or the later match would win.
    const struct {
        bool matches;
        const char *word;
        const char16_t *skin;
    } seasons[] = {
        {month == 12, "ChristmasDefaulted", u"Xmas2008Blue"},
        {month == 6 || month == 7, "SummerDefaulted", u"Summer2008"},
        {month == 2 && day == 14, "ValentineDefaulted", u"Valentine"},
        {month == 10 && day == 31, "HalloweenDefaulted", u"Pumpkin"},
        {month == 3 || month == 4, "SpringDefaulted", u"Springtime"},
    };
    QString result = skinName;
    for (const auto &season : seasons) {
        if (!season.matches)
            continue;
        const QString name = QString::fromLatin1(season.word) + QString::number(year);
        // On 14 February 2011 the setting is "ValentineDefaulted2011". The first call finds it
        // false, sets it and returns "Valentine"; a second call that day returns skinName, so a
        // skin the user picks afterwards is kept.
        if (!settings.GetBoolean(name, false)) {
            result = QString::fromUtf16(season.skin);
            settings.SetBoolean(name, true);
            InterfaceSkinSetting.Set(settings, result);
        }
    }
    return result;
}

TSkinSeams &SkinSeams()
{
    // One instance for the whole program, made at the first call; a clock set through the
    // reference stays in force until it is replaced.
    static TSkinSeams seams;
    return seams;
}

QDate SkinToday()
{
    const auto &today = SkinSeams().Today;
    return today ? today() : QDate::currentDate();
}

} // namespace korv
