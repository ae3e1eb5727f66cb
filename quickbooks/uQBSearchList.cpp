/*
 * Fills the cached QuickBooks lists with one shared refill driven by a table of queries.
 * QBListQuery gives the row for a list kind, and Refill turns that row into an object search and
 * hands each result to AddResult of the concrete list. The entries read their fields with the
 * conversion helpers here, whose strict forms raise an error that Refill completes with the list's
 * name.
 */
#include "uQBSearchList.h"

#include "uQBConnection.h"

namespace korv {

const TQBListQuery &QBListQuery(TQBListKind kind)
{
    using S = TibqObjSearch;
    // In the order of TQBListKind.
    static const TQBListQuery rows[] = {
        {"date driven terms", S::qtSpecial, "DateDrivenTerms", "DateDrivenTerms", "", false, 0},
        {"standard terms", S::qtSpecial, "StandardTerms", "StandardTerms", "", false, 0},
        {"sales reps", S::qtSpecial, "SalesRep", "SalesRep", "", false, 0},
        {"sales tax codes", S::qtSpecial, "SalesTaxCode", "SalesTaxCode", "", false, 0},
        {"sales tax items", S::qtSpecial, "ItemSalesTax", "ItemSalesTax", "", false, 0},
        {"customer messages", S::qtSpecial, "CustomerMsg", "CustomerMsg", "", false, 0},
        {"classes", S::qtSpecial, "Class", "Class", "", false, 0},
        {"payment methods", S::qtPaymentMethods, "", "PaymentMethod", "", false, 0},
        {"customer types", S::qtCustomerTypes, "", "CustomerType", "", false, 0},
        {"price levels", S::qtPriceLevels, "", "PriceLevel", "4.1", true, 0},
        {"ship methods", S::qtShipMethods, "", "ShipMethod", "", false, 0},
        // QuickBooks may refuse employee data to the application: no installers then.
        {"employees", S::qtEmployees, "", "", "2.1", false, ibq::ErrNotAllowed},
        {"sales orders", S::qtSalesOrders, "", "", "2.1", false, 0},
    };
    // The kind is used directly as the index, so a new kind needs its row at the same position:
    // PriceLevels is 9 and takes the tenth row.
    return rows[int(kind)];
}

bool QBStrictBoolean(const char *field, const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EQBConversionError(QStringLiteral("%1 \"%2\" is not a Boolean").arg(QLatin1StringView(field), text));
}

double QBStrictFloat(const char *field, const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw EQBConversionError(QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1StringView(field), text));
    return value;
}

int QBStrictInteger(const char *field, const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EQBConversionError(QStringLiteral("%1 \"%2\" is not a whole number").arg(QLatin1StringView(field), text));
    return value;
}

int QBLenientInteger(const QString &text)
{
    // Empty text, or text such as "12.5" that is no whole number, gives 0.
    return text.trimmed().toInt();
}

double QBLenientFloat(const QString &text)
{
    return text.trimmed().toDouble();
}

QString QBRefFullName(const TibqQBObject &object, const QString &refName)
{
    TibqQBObject ref;
    // The property's value is wrapped in the reference's own name again, so that the second object
    // gets a complete aggregate to read FullName from.
    ref.SetQBResponseAggregate(QStringLiteral("<%1>%2</%1>").arg(refName, object.Property(refName)));
    return ref.Property(QStringLiteral("FullName"));
}

void TQBNamedEntity::LoadFromQBObject(TibqQBObject &object)
{
    TQBEntity::LoadFromQBObject(object);
    Name = object.Property(QStringLiteral("Name"));
}

void TQBSearchList::Refill(const QString &fromDate, const QString &toDate)
{
    RunRefill([&] {
        // SetConnection has to come before a refill, because this test and the search below both
        // read the connection.
        if (m_query.Needs41 && !m_connection->SupportsVersion41())
            return;
        TibqObjSearch search;
        std::unique_ptr<TibqQBObject> object;
        // One generic object serves all results of the search, so an entry must take what it needs
        // before the next result overwrites it.
        if (*m_query.ObjectName) {
            object = std::make_unique<TibqQBObject>();
            object->ObjectType = QStringLiteral("List");
            object->ObjectName = QLatin1StringView(m_query.ObjectName);
        }
        search.QBConnectionString = m_connection->ConnectionString();
        if (*m_query.Version)
            search.QBXMLVersion = QLatin1StringView(m_query.Version);
        search.QueryType = m_query.QueryType;
        search.SpecialQueryType = QLatin1StringView(m_query.SpecialQueryType);
        search.TransactionDateStart = fromDate;
        search.TransactionDateEnd = toDate;
        try {
            search.Search();
        } catch (const EibqObjSearch &e) {
            // A code of 0 means that no error is swallowed, hence the first test.
            if (m_query.SwallowedCode != 0 && e.Code() == m_query.SwallowedCode)
                return;
            throw;
        }
        Reserve(search.ResultCount());
        try {
            for (int i = 0; i < search.ResultCount(); ++i) {
                if (object)
                    object->SetQBResponseAggregate(search.Result(i));
                AddResult(search.ResultAggregate(i), object.get());
            }
        } catch (EQBConversionError &e) {
            // The message is changed in the caught object itself, so the bare throw passes on the
            // same exception with the list named: "The sales reps could not be read: ...".
            e.SetMessage(QStringLiteral("The %1 could not be read: %2.").arg(QLatin1StringView(m_query.ListName), e.Message()));
            throw;
        }
    });
}

} // namespace korv
