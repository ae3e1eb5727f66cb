#pragma once

// The weekly sales report for NPD Group: the previous week's sales by item
// from QuickBooks, completed from the item list and the company address,
// with category numbers from the scheduling service, as the pipe-delimited
// text the firm reads.

#include "DateTime.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace korv {

class TibqAddress;
class TibqCompany;
class TkxSessionManager;
class TQBConnection;
class TQBInventoryItemList;

// One sold item; texts empty and numbers 0 until set.
struct TQBNPDRow {
    QString SoldItemName;
    qint64 QuantitySold = 0;
    qint64 AmountCents = 0;
    QString CategoryName;
    QString CategoryListID;
    int CategoryNumber = 0;
    QString SubcategoryName;
    QString SubcategoryListID;
    int SubcategoryNumber = 0;
    qint64 OnHandQuantity = 0;
    QString SalesDescription;
    QString ManufacturerName;
    qint64 SalesPriceCents = 0;
    QString SkuCode;
    QString UpcCode;
    QString CompanyCountry;
    QString CompanyState;
    QString CompanyPostalCode;
    int StoreNumber = 0;
    QString Reserved;

    // The row's line of the file (without its line end).
    QString Line() const;
};

class TQBNPDRowList {
public:
    void Clear() { m_rows.clear(); }
    int Count() const { return int(m_rows.size()); }
    TQBNPDRow *GetItem(int index) const { return m_rows.at(std::size_t(index)).get(); }
    TQBNPDRow *AddNew();

private:
    std::vector<std::unique_ptr<TQBNPDRow>> m_rows;
};

class TQBNPDReport {
public:
    TQBNPDReport();
    ~TQBNPDReport();
    TQBNPDReport(const TQBNPDReport &) = delete;
    TQBNPDReport &operator=(const TQBNPDReport &) = delete;

    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    void SetSessionManager(TkxSessionManager *session) { m_session = session; }
    void SetNPDId(const QString &npdId) { m_npdId = npdId; }
    void SetStoreCount(int count) { m_storeCount = count; }
    void SetStoreNumber(int number) { m_storeNumber = number; }
    // The moment the week is counted from (one reading per submission).
    void SetNow(TDateTime now) { m_now = now; }

    // The Sunday that ends the reported week, and its Monday.
    QDate WeekEnding() const;
    QDate WeekStart() const { return WeekEnding().addDays(-6); }

    // The whole file text, lines ending in CR LF.
    QString Generate();

    const TQBNPDRowList &Rows() const { return m_rows; }
    // The request for the week's sales by item.
    QString ReportRequest() const;
    // The trailer line: NPD id, week-ending date, row count, store count.
    QString Trailer() const;
    // Reads a report response into rows; missing elements leave none.
    void ParseResponse(const QString &response);

private:
    void CompleteRows();
    void NumberCategories();
    void ReadCompany();

    TQBConnection *m_connection = nullptr;
    TkxSessionManager *m_session = nullptr;
    QString m_npdId;
    int m_storeCount = 1;
    int m_storeNumber = 1;
    TDateTime m_now = 0;
    std::unique_ptr<TQBInventoryItemList> m_items;
    TQBNPDRowList m_rows;
    std::unique_ptr<TibqCompany> m_company;
    std::unique_ptr<TibqAddress> m_address;
};

// "SALE" + the NPD id + ".txt".
QString NPDFileName(const QString &npdId);
// An NPD id names the file on the firm's server: letters and digits only.
bool IsValidNPDId(const QString &npdId);
// The file's bytes: Windows-1252, characters it lacks as "?".
QByteArray NPDFileBytes(const QString &text);
// A text field of a row: "|" and control characters become a blank each.
QString NPDField(const QString &text);
// "US" when the country, trimmed and without regard to case, is a part of
// one of the names of the United States the firm accepts; otherwise "".
QString NPDCountry(const QString &country);

} // namespace korv
