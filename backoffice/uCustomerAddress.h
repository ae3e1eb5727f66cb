#pragma once

#include <QString>
#include <QStringList>

namespace korv {

// A QuickBooks address (BillAddress, ShipAddress) as the customer form and
// the transaction editor show it in a memo: Addr1 to Addr5, the line
// "City, State PostalCode", then Country.
struct TQBAddressFields {
    QString Addr[5];
    QString City, State, PostalCode, Country;

    bool operator==(const TQBAddressFields &other) const;
    bool operator!=(const TQBAddressFields &other) const { return !(*this == other); }
    bool IsEmpty() const { return *this == TQBAddressFields(); }
};

// The lines Addr1 to Addr5 a company file keeps: five from qbXML 6.0, four
// before.
inline int AddressLineLimit(bool version60) { return version60 ? 5 : 4; }

// The children of an address aggregate (its inner XML, or the whole
// element); unknown elements are ignored.
TQBAddressFields AddressFromXml(const QString &xml);
// The inner XML of the aggregate: the fields that are set, in qbXML order.
QString AddressToXml(const TQBAddressFields &address);

// "City, State PostalCode": each part only when set, "," only after a city
// that has a state.
QString AddressCityLine(const TQBAddressFields &address);
// The non-empty Addr lines, the city line and the country line, the whole
// trimmed and without trailing line breaks.
QString AddressToMemo(const TQBAddressFields &address);

// The address a memo stands for. An unedited memo (the text shown for
// `original`) gives `original` back whole. In an edited one the city line
// and the country line, while they still read as shown, keep their fields;
// every other non-empty line becomes Addr1, Addr2, ... and an edited city or
// country line is one of them, its fields cleared. More free lines than
// `lineLimit` give false and a message in `error`, `result` untouched.
bool AddressFromMemo(const QString &memo, const TQBAddressFields &original, int lineLimit,
                     TQBAddressFields &result, QString &error);

} // namespace korv
