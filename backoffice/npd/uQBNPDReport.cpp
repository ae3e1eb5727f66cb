/*
 * Builds the text of the weekly sales report from QuickBooks. Generate runs its steps in an order
 * that matters: ParseResponse makes a row for each item row of the answer, CompleteRows finds that
 * item in the inventory list and sets the category ListIDs, and NumberCategories turns those into
 * numbers from the scheduling service. Only then are the rows joined to lines and closed by a
 * trailer that counts them. The inventory list and the company data stay for later runs, while the
 * rows are made anew.
 */
#include "uQBNPDReport.h"

#include "StartupChecks.h"
#include "Windows1252.h"
#include "XmlTree.h"
#include "ibqComponents.h"
#include "kxCommon_Intf.h"
#include "kxScheduling_Intf.h"
#include "kxServiceCall.h"
#include "qelMiscFuncs.h"
#include "uQBConnection.h"
#include "uQBInventoryItems.h"
#include "uQBMoney.h"
#include "uQBRequest.h"

#include <QRegularExpression>

namespace korv {
namespace {

const QString LineEnd = QStringLiteral("\r\n");

// A negative number stands for none and leaves the field empty: -1 gives "" and 7 gives "7".
QString Number(int value)
{
    return value < 0 ? QString() : QString::number(value);
}

// A decimal text to a whole number, the fraction dropped ("2.9" -> 2, "-1.5" -> -1).
qint64 WholeTruncated(const QString &text)
{
    return CentsTruncated(text) / 100;
}

const TQBInventoryItem *FindByName(const TQBInventoryItemList &items, const QString &name, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < items.Count(); ++i)
        if (items.GetItem(i)->Name.compare(name, cs) == 0)
            return items.GetItem(i);
    return nullptr;
}

} // namespace

QString NPDFileName(const QString &npdId)
{
    return QStringLiteral("SALE") + npdId + QStringLiteral(".txt");
}

// An empty id fails, because the pattern asks for at least one character.
bool IsValidNPDId(const QString &npdId)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]+$"));
    return pattern.match(npdId).hasMatch();
}

QByteArray NPDFileBytes(const QString &text)
{
    return ToWindows1252(text);
}

// Line joins the fields with "|" and Generate ends each row with a line break, so either inside a
// value would shift what follows. Characters are replaced one for one: "A|B" becomes "A B".
QString NPDField(const QString &text)
{
    QString field = text;
    for (QChar &c : field)
        if (c == u'|' || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return field;
}

QString NPDCountry(const QString &country)
{
    // A part of one of the spellings counts ("united", "U.S"); an empty
    // country is a part of nothing.
    const QString trimmed = country.trimmed();
    if (trimmed.isEmpty())
        return QString();
    for (const char *name : {"United States", "US", "USA", "U.S.", "U.S.A."})
        if (QLatin1StringView(name).contains(trimmed, Qt::CaseInsensitive))
            return QStringLiteral("US");
    return QString();
}

// The 18 fields carry no names, only their position, so an empty one keeps its separators and a
// new one anywhere but at the end would move the rest.
QString TQBNPDRow::Line() const
{
    const QStringList fields = {
        Number(CategoryNumber),
        Number(SubcategoryNumber),
        NPDField(SkuCode),
        NPDField(SalesDescription),
        NPDField(ManufacturerName),
        NPDField(SoldItemName),
        NPDField(UpcCode),
        QString::number(QuantitySold),
        QString::number(SalesPriceCents),
        QString::number(AmountCents),
        QString::number(OnHandQuantity),
        NPDField(Reserved),
        NPDField(CompanyState),
        NPDField(CompanyCountry),
        QString::number(StoreNumber),
        NPDField(CompanyPostalCode),
        NPDField(CategoryName),
        NPDField(SubcategoryName),
    };
    return fields.join(u'|');
}

// The list owns the row. The pointer stays valid while more rows are added, because each row is an
// object of its own on the heap.
TQBNPDRow *TQBNPDRowList::AddNew()
{
    m_rows.push_back(std::make_unique<TQBNPDRow>());
    return m_rows.back().get();
}

TQBNPDReport::TQBNPDReport() : m_items(std::make_unique<TQBInventoryItemList>()) {}

TQBNPDReport::~TQBNPDReport() = default;

QDate TQBNPDReport::WeekEnding() const
{
    return DateOf(LastDayOfPreviousWeek(m_now));
}

QString TQBNPDReport::ReportRequest() const
{
    return QStringLiteral("<?xml version=\"1.0\" ?><?qbxml version=\"4.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                          "<GeneralSummaryReportQueryRq>"
                          "<GeneralSummaryReportType>SalesByItemSummary</GeneralSummaryReportType>"
                          "<ReportPeriod><FromReportDate>%1</FromReportDate><ToReportDate>%2</ToReportDate>"
                          "</ReportPeriod></GeneralSummaryReportQueryRq></QBXMLMsgsRq></QBXML>")
        .arg(WeekStart().toString(Qt::ISODate), WeekEnding().toString(Qt::ISODate));
}

// The parts run together without separators: for id "AB1", 12 rows and 3 stores it is "AB1", the
// date as MMddyyyy, then "RECORDCOUNT=12DOORCOUNT=3". The rows must be parsed before the count is
// taken.
QString TQBNPDReport::Trailer() const
{
    return QStringLiteral("%1%2RECORDCOUNT=%3DOORCOUNT=%4")
        .arg(m_npdId, WeekEnding().toString(QStringLiteral("MMddyyyy")))
        .arg(m_rows.Count())
        .arg(m_storeCount);
}

QString TQBNPDReport::Generate()
{
    const BusyCursorScope busy;
    TQBConnection &connection = QBRequireConnection(m_connection);
    if (m_items->Count() == 0) {
        m_items->SetConnection(&connection);
        m_items->Populate(true);
    }
    m_rows.Clear();
    const QString response =
        QBSendRequest(connection, connection.SupportsVersion41() ? QStringLiteral("4.1") : QString(), ReportRequest());
    ParseResponse(response);
    CompleteRows();
    NumberCategories();
    QString text;
    for (int i = 0; i < m_rows.Count(); ++i)
        text += m_rows.GetItem(i)->Line() + LineEnd;
    return text + Trailer() + LineEnd;
}

// When one of the levels down to ReportData is missing, no rows are made and the report is the
// trailer alone with a count of 0.
void TQBNPDReport::ParseResponse(const QString &response)
{
    const auto document = ParseXmlTree(response);
    const TXmlNode *node = document.get();
    for (const char *name : {"QBXMLMsgsRs", "GeneralSummaryReportQueryRs", "ReportRet", "ReportData"}) {
        node = node->FirstChild(QLatin1StringView(name));
        if (!node)
            return;
    }
    for (int i = 0; i < node->ChildCount(); ++i) {
        const TXmlNode &dataRow = *node->Child(i);
        if (dataRow.Name().compare(QStringLiteral("DataRow"), Qt::CaseInsensitive) != 0)
            continue;
        // The first RowData decides: a type other than "item", or none, ends the DataRow without a
        // row. ColData before it is passed over, as there is no row yet to fill.
        TQBNPDRow *row = nullptr;
        bool decided = false;
        for (int k = 0; k < dataRow.ChildCount(); ++k) {
            const TXmlNode &child = *dataRow.Child(k);
            if (!decided && child.Name().compare(QStringLiteral("RowData"), Qt::CaseInsensitive) == 0) {
                decided = true;
                if (child.Attribute(QStringLiteral("rowType")).compare(QStringLiteral("item"), Qt::CaseInsensitive) != 0)
                    break;
                row = m_rows.AddNew();
                row->SoldItemName = child.Attribute(QStringLiteral("value"));
            } else if (row && child.Name().compare(QStringLiteral("ColData"), Qt::CaseInsensitive) == 0) {
                const QString value = child.Attribute(QStringLiteral("value"));
                // A missing or unreadable colID gives 0 and falls to the default. Column 1
                // replaces the name from RowData; "2.9" in column 2 gives a quantity of 2, and
                // "12.34" in column 3 gives 1234 cents.
                switch (child.Attribute(QStringLiteral("colID")).trimmed().toInt()) {
                case 1: row->SoldItemName = value; break;
                case 2: row->QuantitySold = WholeTruncated(value); break;
                case 3: row->AmountCents = CentsTruncated(value); break;
                default: break;
                }
            }
        }
    }
}

// The members are set only after both objects are filled, so a throw on the way leaves m_company
// null and the next call tries again.
void TQBNPDReport::ReadCompany()
{
    if (m_company)
        return;
    auto company = std::make_unique<TibqCompany>();
    company->QBConnectionString = QBRequireConnection(m_connection).ConnectionString();
    company->GetCompanyInfo();
    auto address = std::make_unique<TibqAddress>();
    address->SetQBResponseAggregate(QStringLiteral("<Address>") + company->Property(QStringLiteral("Address")) +
                                    QStringLiteral("</Address>"));
    m_company = std::move(company);
    m_address = std::move(address);
}

void TQBNPDReport::CompleteRows()
{
    for (int r = 0; r < m_rows.Count(); ++r) {
        TQBNPDRow &row = *m_rows.GetItem(r);
        const TQBInventoryItem *item = FindByName(*m_items, row.SoldItemName, Qt::CaseInsensitive);
        // A row whose name is not in the inventory list keeps what ParseResponse gave it and goes
        // into the report all the same.
        if (!item)
            continue;
        row.Reserved.clear();
        row.CategoryNumber = -1;
        row.SubcategoryNumber = -1;
        // The last part is the item itself. "A:B:C" gives category A and subcategory B, "A:B"
        // gives A for both, and "A" alone sets neither.
        const QStringList parts = item->GetDisplayName().split(u':', Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            row.CategoryName = parts.first();
            row.SubcategoryName = parts.size() == 2 ? parts.first() : parts.at(parts.size() - 2);
        }
        if (const TQBInventoryItem *category = FindByName(*m_items, row.CategoryName, Qt::CaseSensitive);
            category && !row.CategoryName.isEmpty())
            row.CategoryListID = category->ListID;
        if (const TQBInventoryItem *sub = FindByName(*m_items, row.SubcategoryName, Qt::CaseSensitive);
            sub && !row.SubcategoryName.isEmpty())
            row.SubcategoryListID = sub->ListID;
        // Called inside the loop so that the company is read only when some row matches an item;
        // later rows use the kept data.
        ReadCompany();
        row.CompanyCountry = NPDCountry(m_address->Property(QStringLiteral("Country")));
        row.OnHandQuantity = item->QuantityOnHand;
        row.SalesDescription = item->SalesDesc;
        row.SalesPriceCents = item->SalesPrice;
        for (const char *field : {"Manufacturer", "Make", "Brand"}) {
            row.ManufacturerName = item->CustomField(QLatin1StringView(field));
            if (!row.ManufacturerName.isEmpty())
                break;
        }
        row.SkuCode = item->CustomField(QStringLiteral("SKU"));
        row.UpcCode = item->CustomField(QStringLiteral("UPC"));
        row.CompanyPostalCode = m_address->Property(QStringLiteral("PostalCode"));
        const QString state = m_address->Property(QStringLiteral("State"));
        // Only a two-character state is passed on; "Texas" gives an empty field.
        row.CompanyState = state.size() == 2 ? state : QString();
        row.StoreNumber = m_storeNumber;
    }
}

// Sends each distinct ListID once, compared without regard to case, and writes the numbers back to
// the rows. Without any ListID it returns before a session is needed.
void TQBNPDReport::NumberCategories()
{
    QStringList ids;
    const auto collect = [&ids](const QString &id) {
        if (!id.isEmpty() && !ids.contains(id, Qt::CaseInsensitive))
            ids << id;
    };
    for (int r = 0; r < m_rows.Count(); ++r) {
        collect(m_rows.GetItem(r)->SubcategoryListID);
        collect(m_rows.GetItem(r)->CategoryListID);
    }
    if (ids.isEmpty())
        return;
    if (!m_session)
        throw Exception(QStringLiteral("The report has no session to number its categories with."));
    kxStringArray request;
    for (const QString &id : ids)
        request.Add(id);
    std::unique_ptr<kxIntegerArray> numbers;
    {
        TkxServiceCall<CokxSchedulingServices> call(*m_session);
        call->MapIdsToNumbers(call.SessionId(), &request, numbers);
    }
    // The answer is matched by position, so one shorter than the request fails the whole report;
    // extra numbers are not read.
    if (!numbers || numbers->Count() < ids.size())
        throw Exception(QStringLiteral("The scheduling service numbered %1 of %2 categories.")
                            .arg(numbers ? numbers->Count() : 0)
                            .arg(ids.size()));
    // Number i belongs to id i: for ids S1, C1 and numbers 40, 7, S1 gets 40 and C1 gets 7.
    const auto numberOf = [&](const QString &id) {
        for (int i = 0; i < ids.size(); ++i)
            if (ids[i].compare(id, Qt::CaseInsensitive) == 0)
                return int(numbers->GetItems(i));
        return -1;
    };
    // A row without a ListID is left alone; where CompleteRows set -1, the field prints empty.
    for (int r = 0; r < m_rows.Count(); ++r) {
        TQBNPDRow &row = *m_rows.GetItem(r);
        if (!row.SubcategoryListID.isEmpty())
            row.SubcategoryNumber = numberOf(row.SubcategoryListID);
        if (!row.CategoryListID.isEmpty())
            row.CategoryNumber = numberOf(row.CategoryListID);
    }
}

} // namespace korv
