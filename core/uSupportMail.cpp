/*
 * Builds the plain text of a support message as a list of lines, taken from the shop's settings or
 * from placeholder words, and returns it as one percent-encoded string.
 */
#include "uSupportMail.h"

#include "qelMiscFuncs.h"
#include "qelSettings.h"
#include "uProgramTitle.h"

#include <QStringList>
#include <QUrl>

namespace korv {

QString SupportMailBody(TqelSettings &settings)
{
    const auto setting = [&settings](const char *name, const char *def) {
        return settings.GetString(QString::fromLatin1(name), QString::fromLatin1(def));
    };
    // The two empty lines at the top leave space above the closing for the user's own words.
    QStringList lines = {QString(), QString(), QStringLiteral("Sincerely,"), QString()};
    lines << setting("Contact", "Your Name") << setting("RegCompany", "Your Company Name")
          << setting("RegAddress1", "Your Address");
    // The second address line and the fax default to empty and are then left out, whereas the
    // other settings show a placeholder to fill in.
    const QString address2 = setting("RegAddress2", "");
    if (!address2.isEmpty())
        lines << address2;
    lines << setting("RegCity", "Your City") + QStringLiteral(", ") + setting("RegRegion", "State") + u' '
                 + setting("RegPostalCode", "Postal Code");
    lines << setting("RegCountry", "Your Country") << QString();
    lines << QStringLiteral("Phone: ") + setting("RegPhone", "Your Phone Number");
    const QString fax = setting("RegFax", "");
    if (!fax.isEmpty())
        lines << QStringLiteral("Fax: ") + fax;
    lines << QString();
    lines << QStringLiteral("Application: ") + ProgramTitle();
    lines << QStringLiteral("Application Version: ") + GetFileVersionText(GetAppFileName());
    // The last line gets its line break too.
    QString body;
    for (const QString &line : lines)
        body += line + QStringLiteral("\r\n");
    // Percent-encoded as a whole, so that "&", "?" and "#" in the settings
    // stay part of the body of the mailto link.
    return QString::fromLatin1(QUrl::toPercentEncoding(body));
}

} // namespace korv
