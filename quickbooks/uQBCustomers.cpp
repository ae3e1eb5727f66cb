/*
 * Turns CustomerRet XML into customer objects and back, and keeps buckets of them that are filled
 * from QuickBooks when asked for. A lookup finds or makes its bucket, and if that is neither fresh
 * nor being refilled, Fill empties it and loads it by a qbXML query or, on older connections, by
 * the object search. Both ways end in LoadFromNode, which copies the XML into fields. The
 * connection must be set before the first lookup that fills, because Fill uses it without a test.
 * The bucket vector is shared by the lookups, and customers found in it last no longer than the
 * bucket's next fill.
 */
#include "uQBCustomers.h"

#include "XmlTree.h"
#include "ibqComponents.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "uQBConnection.h"
#include "uQBConst.h"
#include "uQBMoney.h"
#include "uQBRequest.h"

namespace korv {
namespace {

QString CustomerElement(const char *name, const QString &value)
{
    // Both arguments go in with a single arg call, so a "%1" typed in a customer's notes stays
    // text and is not taken for a placeholder. An empty value still yields the element, with
    // nothing in it.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1StringView(name), XmlEscape(value));
}

// The elements QuickBooks leaves out when they are empty.
QString OptionalElement(const char *name, const QString &value)
{
    // Empty means no characters: a value of blanks is still written.
    return value.isEmpty() ? QString() : CustomerElement(name, value);
}

// A ListID and FullName pair: written only when one of them is set, each
// part only when set.
QString RefBlock(const char *name, const QString &listId, const QString &fullName)
{
    if (listId.isEmpty() && fullName.isEmpty())
        return QString();
    QString xml = QStringLiteral("<%1>").arg(QLatin1StringView(name));
    if (!listId.isEmpty())
        xml += CustomerElement("ListID", listId);
    if (!fullName.isEmpty())
        xml += CustomerElement("FullName", fullName);
    return xml + QStringLiteral("</%1>").arg(QLatin1StringView(name));
}

// Handed to QBWalkResponse as the test that picks the customers out of a response.
bool IsCustomerRet(const QString &name)
{
    return QBIsElement(name, "CustomerRet");
}

} // namespace

// ---- TQBCustomer ----

void TQBCustomer::LoadFromXML(const QString &text)
{
    // The fields receive copies of the texts, so nothing refers to the parsed tree once the load
    // is done.
    LoadFromNode(*ParseXmlTree(text));
}

// Pairs element names with member pointers in tables, then walks the children once and assigns
// through the matching pointer. Elements found in no table or branch are skipped, and when one
// occurs twice the later value wins. Since nothing is reset first, load into a new object unless
// old values are meant to remain.
void TQBCustomer::LoadFromNode(const TXmlNode &node)
{
    const struct {
        const char *Element;
        QString TQBCustomer::*Field;
    } texts[] = {{"ListID", &TQBCustomer::ListID}, {"Name", &TQBCustomer::Name},
                 {"FullName", &TQBCustomer::FullName}, {"CompanyName", &TQBCustomer::CompanyName},
                 {"Contact", &TQBCustomer::Contact}, {"AltContact", &TQBCustomer::AltContact},
                 {"Phone", &TQBCustomer::Phone}, {"AltPhone", &TQBCustomer::AltPhone},
                 {"Fax", &TQBCustomer::Fax}, {"Email", &TQBCustomer::Email},
                 {"AccountNumber", &TQBCustomer::AccountNumber}, {"ResaleNumber", &TQBCustomer::ResaleNumber},
                 {"Notes", &TQBCustomer::Notes}};
    // Each reference fills two fields: TermsRef sets TermsListID and TermsFullName.
    const struct {
        const char *Element;
        QString TQBCustomer::*ListID;
        QString TQBCustomer::*FullName;
    } refs[] = {{"ParentRef", &TQBCustomer::ParentListID, &TQBCustomer::ParentFullName},
                {"PreferredPaymentMethodRef", &TQBCustomer::PaymentMethodListID, &TQBCustomer::PaymentMethodFullName},
                {"TermsRef", &TQBCustomer::TermsListID, &TQBCustomer::TermsFullName},
                {"SalesRepRef", &TQBCustomer::SalesRepListID, &TQBCustomer::SalesRepFullName},
                {"SalesTaxCodeRef", &TQBCustomer::SalesTaxCodeListID, &TQBCustomer::SalesTaxCodeFullName},
                {"ItemSalesTaxRef", &TQBCustomer::ItemSalesTaxListID, &TQBCustomer::ItemSalesTaxFullName},
                {"CustomerTypeRef", &TQBCustomer::CustomerTypeListID, &TQBCustomer::CustomerTypeFullName}};
    // Billing and shipping use the same element names for different fields, so they need separate
    // tables, consulted only inside their own block. Addr5 exists for billing alone. The card's
    // expiration month and year are numbers and are therefore read apart from the card table.
    const struct {
        const char *Element;
        QString TQBCustomer::*Field;
    } address[] = {{"Addr1", &TQBCustomer::BillAddr1}, {"Addr2", &TQBCustomer::BillAddr2},
                   {"Addr3", &TQBCustomer::BillAddr3}, {"Addr4", &TQBCustomer::BillAddr4},
                   {"Addr5", &TQBCustomer::BillAddr5}, {"City", &TQBCustomer::BillCity}, {"State", &TQBCustomer::BillState},
                   {"PostalCode", &TQBCustomer::BillPostalCode}, {"Country", &TQBCustomer::BillCountry}},
      shipAddress[] = {{"Addr1", &TQBCustomer::ShipAddr1}, {"Addr2", &TQBCustomer::ShipAddr2},
                       {"Addr3", &TQBCustomer::ShipAddr3}, {"Addr4", &TQBCustomer::ShipAddr4},
                       {"City", &TQBCustomer::ShipCity}, {"State", &TQBCustomer::ShipState},
                       {"PostalCode", &TQBCustomer::ShipPostalCode}, {"Country", &TQBCustomer::ShipCountry}},
      card[] = {{"CreditCardNumber", &TQBCustomer::CreditCardNumber},
                {"CreditCardAddress", &TQBCustomer::CreditCardAddress},
                {"CreditCardPostalCode", &TQBCustomer::CreditCardPostalCode},
                {"NameOnCard", &TQBCustomer::CreditCardNameOnCard}};

    // The table loops handle plain texts and references; the chain after them handles elements
    // that need converting or have children of their own. No name stands in both, so a child is
    // stored by one of them at most.
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXmlNode &c = *node.Child(i);
        const QString &name = c.Name();
        for (const auto &t : texts)
            if (QBIsElement(name, t.Element))
                this->*t.Field = c.Text();
        for (const auto &r : refs)
            if (QBIsElement(name, r.Element))
                QBReadRef(c, this->*r.ListID, this->*r.FullName);
        if (QBIsElement(name, "TimeCreated")) {
            TimeCreated = ParseIsoDateTime(c.Text());
        } else if (QBIsElement(name, "TimeModified")) {
            TimeModified = ParseIsoDateTime(c.Text());
        } else if (QBIsElement(name, "IsActive")) {
            IsActive = QBBoolean(c.Text());
        } else if (QBIsElement(name, "Balance")) {
            Balance = CentsFromQBAmount(c.Text());
        } else if (QBIsElement(name, "CreditLimit")) {
            CreditLimit = CentsFromQBAmount(c.Text());
        } else if (QBIsElement(name, "BillAddress")) {
            for (int j = 0; j < c.ChildCount(); ++j)
                for (const auto &a : address)
                    if (QBIsElement(c.Child(j)->Name(), a.Element))
                        this->*a.Field = c.Child(j)->Text();
        } else if (QBIsElement(name, "ShipAddress")) {
            for (int j = 0; j < c.ChildCount(); ++j)
                for (const auto &a : shipAddress)
                    if (QBIsElement(c.Child(j)->Name(), a.Element))
                        this->*a.Field = c.Child(j)->Text();
        } else if (QBIsElement(name, "CreditCardInfo")) {
            for (int j = 0; j < c.ChildCount(); ++j) {
                const TXmlNode &d = *c.Child(j);
                for (const auto &a : card)
                    if (QBIsElement(d.Name(), a.Element))
                        this->*a.Field = d.Text();
                // Text that is no number gives 0, which SaveToXML treats as not set. A month of
                // "04" becomes 4 and is later written as "4", without the leading zero.
                if (QBIsElement(d.Name(), "ExpirationMonth"))
                    CreditCardExpirationMonth = d.Text().trimmed().toInt();
                else if (QBIsElement(d.Name(), "ExpirationYear"))
                    CreditCardExpirationYear = d.Text().trimmed().toInt();
            }
        }
    }
}

// Builds the text by hand in a fixed order, not from the tables of LoadFromNode. The two cover the
// same elements, so a field added to one must be added to the other too, or it is lost between
// saving and loading.
QString TQBCustomer::SaveToXML() const
{
    QString xml = QStringLiteral("<CustomerRet>");
    xml += CustomerElement("ListID", ListID);
    xml += CustomerElement("TimeCreated", FormatIsoDateTime(TimeCreated));
    xml += CustomerElement("TimeModified", FormatIsoDateTime(TimeModified));
    xml += CustomerElement("Name", Name) + CustomerElement("FullName", FullName);
    xml += CustomerElement("IsActive", IsActive ? QStringLiteral("true") : QStringLiteral("false"));
    xml += OptionalElement("CompanyName", CompanyName);
    // The billing block is written even for a customer without an address: Addr1 to Addr4, City,
    // State and PostalCode then stand empty, while Addr5 and Country are left out.
    xml += QStringLiteral("<BillAddress>") + CustomerElement("Addr1", BillAddr1) + CustomerElement("Addr2", BillAddr2) +
           CustomerElement("Addr3", BillAddr3) + CustomerElement("Addr4", BillAddr4) + OptionalElement("Addr5", BillAddr5) +
           CustomerElement("City", BillCity) +
           CustomerElement("State", BillState) + CustomerElement("PostalCode", BillPostalCode) +
           OptionalElement("Country", BillCountry) + QStringLiteral("</BillAddress>");
    // The parts are collected first so that the block can be dropped as a whole when none of them
    // is set. With just a ShipCity, the block holds City and nothing else.
    const QString ship = OptionalElement("Addr1", ShipAddr1) + OptionalElement("Addr2", ShipAddr2) +
                         OptionalElement("Addr3", ShipAddr3) + OptionalElement("Addr4", ShipAddr4) +
                         OptionalElement("City", ShipCity) + OptionalElement("State", ShipState) +
                         OptionalElement("PostalCode", ShipPostalCode) + OptionalElement("Country", ShipCountry);
    if (!ship.isEmpty())
        xml += QStringLiteral("<ShipAddress>") + ship + QStringLiteral("</ShipAddress>");
    xml += CustomerElement("Contact", Contact) + CustomerElement("Phone", Phone) + CustomerElement("AltPhone", AltPhone) +
           CustomerElement("Fax", Fax) + CustomerElement("Email", Email);
    xml += OptionalElement("AltContact", AltContact);
    xml += CustomerElement("Balance", FormatQBAmount(Balance));
    xml += RefBlock("ParentRef", ParentListID, ParentFullName);
    xml += RefBlock("TermsRef", TermsListID, TermsFullName);
    xml += RefBlock("SalesRepRef", SalesRepListID, SalesRepFullName);
    xml += RefBlock("SalesTaxCodeRef", SalesTaxCodeListID, SalesTaxCodeFullName);
    xml += RefBlock("ItemSalesTaxRef", ItemSalesTaxListID, ItemSalesTaxFullName);
    xml += RefBlock("CustomerTypeRef", CustomerTypeListID, CustomerTypeFullName);
    xml += RefBlock("PreferredPaymentMethodRef", PaymentMethodListID, PaymentMethodFullName);
    xml += OptionalElement("AccountNumber", AccountNumber) + OptionalElement("ResaleNumber", ResaleNumber);
    // Tests whether there is a limit, not how large it is: a limit of 0 cents is written, a
    // missing one is not.
    if (CreditLimit)
        xml += CustomerElement("CreditLimit", FormatQBAmount(*CreditLimit));
    xml += OptionalElement("Notes", Notes);
    // The condition names the same six fields as the tests inside, which keeps an empty
    // CreditCardInfo from being written. A new card field has to be added in both places, or a
    // customer with only that field set loses it.
    if (!CreditCardNumber.isEmpty() || !CreditCardNameOnCard.isEmpty() || !CreditCardAddress.isEmpty() ||
        !CreditCardPostalCode.isEmpty() || CreditCardExpirationMonth > 0 || CreditCardExpirationYear > 0) {
        xml += QStringLiteral("<CreditCardInfo>");
        if (!CreditCardNumber.isEmpty())
            xml += CustomerElement("CreditCardNumber", CreditCardNumber);
        if (CreditCardExpirationMonth > 0)
            xml += CustomerElement("ExpirationMonth", QString::number(CreditCardExpirationMonth));
        if (CreditCardExpirationYear > 0)
            xml += CustomerElement("ExpirationYear", QString::number(CreditCardExpirationYear));
        if (!CreditCardNameOnCard.isEmpty())
            xml += CustomerElement("NameOnCard", CreditCardNameOnCard);
        if (!CreditCardAddress.isEmpty())
            xml += CustomerElement("CreditCardAddress", CreditCardAddress);
        if (!CreditCardPostalCode.isEmpty())
            xml += CustomerElement("CreditCardPostalCode", CreditCardPostalCode);
        xml += QStringLiteral("</CreditCardInfo>");
    }
    return xml + QStringLiteral("</CustomerRet>");
}

// ---- TQBCustomerCacheList ----

TQBCustomerCache *TQBCustomerCacheList::AddNew()
{
    // The vector holds pointers, so a bucket stays at its address when the vector grows and the
    // returned pointer remains good for the life of the cache. The new bucket has no names yet;
    // the caller must set them.
    m_caches.push_back(std::make_unique<TQBCustomerCache>());
    return m_caches.back().get();
}

void TQBCustomerCacheList::SetRefreshInterval(int milliseconds)
{
    // Kept for buckets made later: AddNew does not apply it, GetStartsWithCache does so after a
    // fill.
    m_refreshInterval = milliseconds;
    for (const auto &bucket : m_caches)
        bucket->Customers->SetRefreshInterval(milliseconds);
}

TQBCustomerCache *TQBCustomerCacheList::FindBucket(const QString &key, const QString &fromName,
                                                   const QString &toName) const
{
    // All three names must match, which keeps the two kinds of bucket apart: key "A" with no range
    // is one bucket, an empty key with ToName "A" is another.
    for (const auto &c : m_caches)
        if (CompareTextAscii(c->Key, key) == 0 && CompareTextAscii(c->FromName, fromName) == 0 &&
            CompareTextAscii(c->ToName, toName) == 0)
            return c.get();
    return nullptr;
}

TQBCustomerCache *TQBCustomerCacheList::Bucket(const QString &key, const QString &fromName, const QString &toName)
{
    if (TQBCustomerCache *found = FindBucket(key, fromName, toName))
        return found;
    TQBCustomerCache *bucket = AddNew();
    bucket->Key = key;
    bucket->FromName = fromName;
    bucket->ToName = toName;
    return bucket;
}

TQBCustomerCache *TQBCustomerCacheList::GetStartsWithCache(const QString &text)
{
    BusyCursorScope busy;
    TQBCustomerCache *bucket = Bucket(text, QString(), QString());
    // A call that arrives while this bucket is being filled gets it as it stands, possibly with
    // part of its customers, instead of starting a second fill on the same list.
    if (!bucket->Customers->IsFresh() && !bucket->Customers->IsRefilling()) {
        // Marking comes last: if Fill raises, the bucket is not marked fresh and the next call
        // asks QuickBooks again. The interval is already in place by then.
        Fill(*bucket, false);
        bucket->Customers->SetRefreshInterval(m_refreshInterval);
        bucket->Customers->MarkFresh();
    }
    return bucket;
}

TQBCustomerCache *TQBCustomerCacheList::GetRangeCache(const QString &fromName, const QString &toName)
{
    BusyCursorScope busy;
    TQBCustomerCache *bucket = Bucket(QString(), fromName, toName);
    // A range bucket is never marked fresh: every call asks QuickBooks again.
    if (!bucket->Customers->IsFresh() && !bucket->Customers->IsRefilling())
        Fill(*bucket, true);
    return bucket;
}

void TQBCustomerCacheList::Fill(TQBCustomerCache &bucket, bool range)
{
    // Declared outside the try block, so it covers the clearing, the loading and the catch block,
    // and ends when the function is left, normally or by an exception.
    TQBTimedList::TRefillGuard guard(*bucket.Customers);
    bucket.Customers->Clear();
    try {
        // The version decides how to ask, the range flag what to ask for. Both ways append to the
        // list and rely on the Clear above; without it a refill would double the customers.
        if (m_connection->SupportsVersion41()) {
            if (range)
                QueryRange(bucket.FromName, bucket.ToName, bucket);
            else
                QueryStartsWith(bucket.Key, bucket);
        } else {
            if (range)
                SearchRange(bucket.FromName, bucket.ToName, bucket);
            else
                SearchStartsWith(bucket.Key, bucket);
        }
    } catch (...) {
        // Removes the customers loaded before the failure, so a partial list cannot pass for a
        // full one. The exception then goes on to the caller of the lookup.
        bucket.Customers->Clear();
        throw;
    }
}

void TQBCustomerCacheList::QueryStartsWith(const QString &text, TQBCustomerCache &bucket)
{
    // The text is escaped because it becomes part of the XML: a name such as "A&B" would otherwise
    // make the request malformed.
    const QString request = QBRequestText(
        QStringLiteral("4.1"), QStringLiteral("<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion>"
                                              "<Name>") +
                                   QBEscape(text) + QStringLiteral("</Name></NameFilter>") +
                                   QBIncludeRetElements(QBCustomerIncludeElements) + QStringLiteral("</CustomerQueryRq>"));
    ParseResponse(QBSendRequest(*m_connection, QStringLiteral("4.1"), request), bucket);
}

void TQBCustomerCacheList::QueryRange(const QString &fromName, const QString &toName, TQBCustomerCache &bucket)
{
    // Both bounds are written even when empty, as FromName is for the bucket of names before "A".
    const QString request = QBRequestText(
        QStringLiteral("4.0"), QStringLiteral("<CustomerQueryRq><NameRangeFilter><FromName>") + QBEscape(fromName) +
                                   QStringLiteral("</FromName><ToName>") + QBEscape(toName) +
                                   QStringLiteral("</ToName></NameRangeFilter>") +
                                   QBIncludeRetElements(QBCustomerIncludeElements) + QStringLiteral("</CustomerQueryRq>"));
    ParseResponse(QBSendRequest(*m_connection, QStringLiteral("4.1"), request), bucket);
}

void TQBCustomerCacheList::ParseResponse(const QString &response, TQBCustomerCache &bucket)
{
    TQBCustomerList &customers = *bucket.Customers;
    // Customers are appended in the order the walk delivers them, straight into the bucket's list,
    // so an error partway leaves some behind for Fill to clear.
    QBWalkResponse(response, QStringLiteral("CustomerQueryRs"), IsCustomerRet,
                   [&customers](const TXmlNode &ret) { customers.AddNew()->LoadFromNode(ret); });
}

void TQBCustomerCacheList::SearchStartsWith(const QString &text, TQBCustomerCache &bucket)
{
    // An empty version leaves the search component at its own setting; see Search.
    Search(m_connection->SupportsVersion30() ? QStringLiteral("3.0") : QString(), text, QString(), QString(), bucket);
}

void TQBCustomerCacheList::SearchRange(const QString &fromName, const QString &toName, TQBCustomerCache &bucket)
{
    Search(QString(), QString(), fromName, toName, bucket);
}

void TQBCustomerCacheList::Search(const QString &version, const QString &startsWith, const QString &fromName,
                                  const QString &toName, TQBCustomerCache &bucket)
{
    // Serves both kinds of search: the caller passes either startsWith or the two range names and
    // leaves the rest empty. The results are read by index as XML texts, each parsed by
    // LoadFromXML.
    TibqObjSearch search;
    search.QBConnectionString = m_connection->ConnectionString();
    if (!version.isEmpty())
        search.QBXMLVersion = version;
    search.QueryType = TibqObjSearch::qtCustomers;
    search.NameStartsWith = startsWith;
    search.NameRangeStart = fromName;
    search.NameRangeEnd = toName;
    search.Search();
    TQBCustomerList &customers = *bucket.Customers;
    customers.SetCapacity(search.ResultCount());
    for (int i = 0; i < search.ResultCount(); ++i)
        customers.AddNew()->LoadFromXML(search.ResultAggregate(i));
}

TQBCustomer *TQBCustomerCacheList::FindByListID(const QString &listId) const
{
    // Looks through memory only, stale buckets included, and never asks QuickBooks, so nothing
    // found means not cached rather than not existing. A customer can sit in a letter bucket and a
    // range bucket at once; the copy in the earlier made bucket is returned. Do not keep the
    // pointer across a fill of that bucket.
    for (const auto &bucket : m_caches)
        for (int i = 0; i < bucket->Customers->Count(); ++i)
            if (bucket->Customers->GetItem(i)->ListID.compare(listId, Qt::CaseInsensitive) == 0)
                return bucket->Customers->GetItem(i);
    return nullptr;
}

TQBCustomerCache *TQBCustomerCacheList::FindCacheForName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // Keys are compared with the first character alone, so "Smith" can match a bucket with key "S"
    // but not one with key "Smi". Buckets are tried in the order they were made, and the first
    // that fits is taken, whether by key or by range.
    const QString first = name.left(1);
    for (const auto &c : m_caches) {
        if (!c->Key.isEmpty() && CompareTextAscii(c->Key, first) == 0)
            return c.get();
        // Strictly inside the range.
        if ((!c->FromName.isEmpty() || !c->ToName.isEmpty()) &&
            (c->FromName.isEmpty() || CompareTextAscii(name, c->FromName) > 0) &&
            (c->ToName.isEmpty() || CompareTextAscii(name, c->ToName) < 0))
            return c.get();
    }
    // No request is made here; the bucket stays empty until a lookup fills it. "miller" gets key
    // "M", which GetStartsWithCache("M") will find and fill. "42 Main" starts with no letter and
    // gets ToName "A", the same bucket that GetRangeCache with an empty start and "A" uses.
    TQBCustomerCache *bucket = AddNew();
    // Taking the first character needs a name that is not empty, which the test at the top
    // ensures.
    const QChar letter = UpperCase(first).at(0);
    if (letter >= u'A' && letter <= u'Z')
        bucket->Key = letter;
    else
        bucket->ToName = QStringLiteral("A");
    return bucket;
}

} // namespace korv
