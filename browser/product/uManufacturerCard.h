#pragma once

// The contact card of a product manufacturer, as the product summary and the
// manufacturers page show it: its texts and where its lines go.

#include <QString>

namespace korv {

class TkxManufacturer;

// The card's label texts.
struct TManufacturerCardTexts {
    QString Manufacturer;
    QString Address1;
    QString Address2;
    QString Region;   // "<city>, <region> <postal code>"
    QString Phone;    // "p: " and the formatted number
    QString Fax;      // "f: " and the formatted number
    QString Website;
    QString Email;
};

TManufacturerCardTexts ManufacturerCardTexts(const TkxManufacturer &manufacturer);

// The card's geometry at design time: the first address line, the second,
// the step between lines, the heights with and without a second line.
inline constexpr int CardAddress1Top = 49;
inline constexpr int CardAddress2Top = 65;
inline constexpr int CardLineStep = 16;
inline constexpr int CardHeight = 129;
inline constexpr int CardHeightWithAddress2 = 145;

// Where the lines go: region, phone (and fax beside it), website and e-mail
// 16 pixels apart below the last address line; a line that has nothing to
// show gives its room back (the region line is hidden, not removed); the
// height never falls below `minimumHeight`.
struct TManufacturerCardLayout {
    bool Address2Visible = false;
    bool RegionVisible = true;
    bool PhoneVisible = true;
    bool FaxVisible = true;
    int RegionTop = 0;
    int PhoneTop = 0;  // the fax shares it
    int WebsiteTop = 0;
    int EmailTop = 0;
    int Height = 0;
};

TManufacturerCardLayout ArrangeManufacturerCard(const TkxManufacturer &manufacturer, int minimumHeight);

} // namespace korv
