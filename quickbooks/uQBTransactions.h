#pragma once

#include "DateTime.h"
#include "uQBMoney.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace korv {

class TQBConnection;

// Estimates, sales orders (work orders) and invoices found by one
// TransactionQuery. The record's name is shared with the transaction
// header of the editor, so it stays inside this unit's namespace.
namespace uQBTransactions {

class TQBTransaction {
public:
    Currency Amount = 0;
    QString EntityListID;
    QString EntityName;
    QString Memo;
    QString RefNumber;
    TDateTime TxnDate = 0; // the date only
    QString TxnID;
    QString TxnType;       // "Estimate", "Work Order" or "Invoice"
};

class TQBTransactionList {
public:
    enum TTxnType { ttAny = 0, ttEstimate = 1, ttSalesOrder = 2, ttInvoice = 3 };

    TQBTransactionList() = default;
    TQBTransactionList(const TQBTransactionList &) = delete;
    TQBTransactionList &operator=(const TQBTransactionList &) = delete;

    void SetConnection(TQBConnection *connection) { m_connection = connection; }
    int Count() const { return int(m_items.size()); }
    TQBTransaction *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    void Clear() { m_items.clear(); }

    // Replaces the contents with the transactions of the types (1 estimates,
    // 2 sales orders, 3 invoices, anything else all three) that the first
    // filter given selects: number, else customer, else dates (0: open).
    // The amounts are the caller's to filter.
    void Populate(int txnType, const QString &fullName, TDateTime fromDate, TDateTime toDate,
                  const QString &refNumber, const QVariant &fromAmount = {}, const QVariant &toAmount = {});
    static QString BuildQuery(const QString &refNumber, const QString &fullName, TDateTime fromDate,
                              TDateTime toDate, int txnType);

private:
    TQBConnection *m_connection = nullptr;
    std::vector<std::unique_ptr<TQBTransaction>> m_items;
};

} // namespace uQBTransactions

using uQBTransactions::TQBTransactionList;

} // namespace korv
