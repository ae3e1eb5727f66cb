/*
 * Holds a fixed table of country names and hands it out as one text, which GetCountryList joins at
 * its first call and returns again at later ones.
 */
#include "qelCountries.h"

#include <QStringList>

namespace korv {
namespace {

// The table order is the order of the finished list, as nothing sorts it later: a new name has to
// be put at its alphabetical place, and the count in the header comment changes with it. Some
// names contain a comma ("Korea, North"), so a comma could not separate them.
constexpr const char16_t *CountryNames[] = {
    u"Afghanistan", u"Albania", u"Algeria", u"Andorra", u"Angola", u"Antigua and Barbuda", u"Argentina",
    u"Armenia", u"Australia", u"Austria", u"Azerbaijan", u"Bahamas", u"Bahrain", u"Bangladesh", u"Barbados",
    u"Belarus", u"Belgium", u"Belize", u"Benin", u"Bhutan", u"Bolivia", u"Bosnia and Herzegovina",
    u"Botswana", u"Brazil", u"Brunei", u"Bulgaria", u"Burkina Faso", u"Burundi", u"Cambodia", u"Cameroon",
    u"Canada", u"Cape Verde", u"Central African Republic", u"Chad", u"Chile", u"China", u"Colombia",
    u"Comoros", u"Congo", u"Congo, Democratic Republic of the", u"Costa Rica", u"C\u00F4te d'Ivoire",
    u"Croatia", u"Cuba", u"Cyprus", u"Czech Republic", u"Denmark", u"Djibouti", u"Dominica",
    u"Dominican Republic", u"East Timor", u"Ecuador", u"Egypt", u"El Salvador", u"Equatorial Guinea",
    u"Eritrea", u"Estonia", u"Ethiopia", u"Fiji", u"Finland", u"France", u"Gabon", u"Gambia", u"Georgia",
    u"Germany", u"Ghana", u"Greece", u"Grenada", u"Guatemala", u"Guinea", u"Guinea-Bissau", u"Guyana",
    u"Haiti", u"Honduras", u"Hungary", u"Iceland", u"India", u"Indonesia", u"Iran", u"Iraq", u"Ireland",
    u"Israel", u"Italy", u"Jamaica", u"Japan", u"Jordan", u"Kazakhstan", u"Kenya", u"Kiribati",
    u"Korea, North", u"Korea, South", u"Kosovo", u"Kuwait", u"Kyrgyzstan", u"Laos", u"Latvia", u"Lebanon",
    u"Lesotho", u"Liberia", u"Libya", u"Liechtenstein", u"Lithuania", u"Luxembourg", u"Macedonia",
    u"Madagascar", u"Malawi", u"Malaysia", u"Maldives", u"Mali", u"Malta", u"Marshall Islands",
    u"Mauritania", u"Mauritius", u"Mexico", u"Micronesia", u"Moldova", u"Monaco", u"Mongolia", u"Montenegro",
    u"Morocco", u"Mozambique", u"Myanmar", u"Namibia", u"Nauru", u"Nepal", u"Netherlands", u"New Zealand",
    u"Nicaragua", u"Niger", u"Nigeria", u"Norway", u"Oman", u"Pakistan", u"Palau", u"Panama",
    u"Papua New Guinea", u"Paraguay", u"Peru", u"Philippines", u"Poland", u"Portugal", u"Qatar", u"Romania",
    u"Russia", u"Rwanda", u"Saint Kitts and Nevis", u"Saint Lucia", u"Saint Vincent and the Grenadines",
    u"Samoa", u"San Marino", u"Sao Tome and Principe", u"Saudi Arabia", u"Senegal", u"Serbia", u"Seychelles",
    u"Sierra Leone", u"Singapore", u"Slovakia", u"Slovenia", u"Solomon Islands", u"Somalia", u"South Africa",
    u"Spain", u"Sri Lanka", u"Sudan", u"Suriname", u"Swaziland", u"Sweden", u"Switzerland", u"Syria",
    u"Tajikistan", u"Tanzania", u"Thailand", u"Togo", u"Tonga", u"Trinidad and Tobago", u"Tunisia",
    u"Turkey", u"Turkmenistan", u"Tuvalu", u"Uganda", u"Ukraine", u"United Arab Emirates", u"United Kingdom",
    u"United States", u"Uruguay", u"Uzbekistan", u"Vanuatu", u"Vatican City", u"Venezuela", u"Vietnam",
    u"Yemen", u"Zambia", u"Zimbabwe",
};

} // namespace

QString GetCountryList()
{
    // A local static is initialized once, even when several threads make the first call together.
    // QString shares its data until written to, so returning it by value is cheap and a caller may
    // change its copy without touching this one.
    static const QString list = [] {
        QStringList names;
        for (const char16_t *name : CountryNames)
            names << QString::fromUtf16(name);
        // join puts the separator between names only, so the text ends in "Zambia", CR LF,
        // "Zimbabwe" and a split yields no empty last line.
        return names.join(QStringLiteral("\r\n"));
    }();
    return list;
}

} // namespace korv
