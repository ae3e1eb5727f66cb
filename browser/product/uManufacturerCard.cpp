/*
 * Turns a manufacturer record into the card's texts and, separately, into the positions,
 * visibility and height of its lines. Positions run downwards, each from the line above, so a
 * missing line lets the following ones move up.
 */
#include "uManufacturerCard.h"

#include "kxProductStructure.h"
#include "qelStringFuncs.h"

namespace korv {

TManufacturerCardTexts ManufacturerCardTexts(const TkxManufacturer &manufacturer)
{
    TManufacturerCardTexts texts;
    texts.Manufacturer = manufacturer.Manufacturer;
    texts.Address1 = manufacturer.Address1;
    texts.Address2 = manufacturer.Address2;
    texts.Region = QStringLiteral("%1, %2 %3").arg(manufacturer.City, manufacturer.Region, manufacturer.PostalCode);
    texts.Phone = QStringLiteral("p: ") + FormatPhoneNumber(manufacturer.Phone);
    texts.Fax = QStringLiteral("f: ") + FormatPhoneNumber(manufacturer.Fax);
    texts.Website = manufacturer.Website;
    texts.Email = manufacturer.Email;
    return texts;
}

TManufacturerCardLayout ArrangeManufacturerCard(const TkxManufacturer &manufacturer, int minimumHeight)
{
    TManufacturerCardLayout layout;
    layout.Address2Visible = !manufacturer.Address2.trimmed().isEmpty();
    const int baseLine = layout.Address2Visible ? CardAddress2Top : CardAddress1Top;
    // Starts from the height with all later lines present; each one missing below takes off a
    // step.
    int height = layout.Address2Visible ? CardHeightWithAddress2 : CardHeight;

    layout.RegionTop = baseLine + CardLineStep;
    layout.PhoneTop = layout.RegionTop + CardLineStep;
    layout.FaxVisible = !manufacturer.Fax.trimmed().isEmpty();
    // Phone and fax count as one line, kept when either is there.
    if (!manufacturer.Phone.trimmed().isEmpty() || layout.FaxVisible) {
        layout.WebsiteTop = layout.PhoneTop + CardLineStep;
    } else {
        layout.WebsiteTop = layout.RegionTop + CardLineStep;
        height -= CardLineStep;
    }
    layout.EmailTop = layout.WebsiteTop + CardLineStep;
    if (manufacturer.Website.trimmed().isEmpty()) {
        // The e-mail takes the place of the missing website.
        layout.EmailTop = layout.WebsiteTop;
        height -= CardLineStep;
    }
    if (manufacturer.Email.trimmed().isEmpty())
        height -= CardLineStep;
    // With city, region and postal code all empty, the pattern leaves just a comma and blanks.
    layout.RegionVisible = ManufacturerCardTexts(manufacturer).Region.trimmed() != QStringLiteral(",");
    layout.PhoneVisible = !manufacturer.Phone.isEmpty();
    layout.Height = qMax(height, minimumHeight);
    return layout;
}

} // namespace korv
