#pragma once

// The test data services of the content tables: "kxStructureDAServices"
// (the seven structure tables), "kxDocumentDAServices" (ProductDocuments
// and Documents2) and "kxProductDAServices" (the four product tables),
// answering GetData from the sample content data set (sample/
// contenttables.sql).
//
// The session is the request's client id, checked with the account
// service's check. Each table is one fixed SELECT with bound values: its
// parameters, the where comparison (accepted only as ProductId = integer
// on ProductDocuments and ProductFeatureValues) and, for a detail fetched
// for its master, the master's link values applied to the detail's link
// field. An unknown table or parameter, another where comparison, or link
// values for a table without a master fault with a message saying so.

#include "DataAbstract_Intf_Invoker.h"
#include "kxDocuments_Intf_Invoker.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace korv {
class TROServer;
}

namespace korv::testsvc {

class TSampleAccounts;
class TSampleDatabase;

// What the three services share: the data set, the session check and the
// request counter.
class TContentTableData {
public:
    TContentTableData(TSampleAccounts &accounts, TSampleDatabase &content) : m_accounts(accounts), m_content(content) {}

    // One data stream holding each table asked for, when the service
    // `service` serves it.
    QByteArray Answer(const QString &service, DATableRequestArray *requests);

    // Test hooks: the GetData requests answered or refused so far, and the
    // structure dates the next logins report.
    int RequestCount() const { return m_requests; }
    void ResetRequestCount() { m_requests = 0; }
    void SetStructureDates(double commonInstalls, double horizontalStructure);

private:
    TSampleAccounts &m_accounts;
    TSampleDatabase &m_content;
    std::atomic<int> m_requests = 0;
};

// The structure and product services (no contract of their own): the
// data-service operations under their names.
class TDataService : public TDataAbstractService_Refusing {
public:
    TDataService(TContentTableData &data, QString name) : m_data(data), m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }
    std::unique_ptr<TROBinaryMemoryStream> GetData(DATableRequestArray *TableRequests) override;

private:
    TContentTableData &m_data;
    QString m_name;
};

class TDocumentDataService : public TkxDocumentDAServices_Refusing {
public:
    explicit TDocumentDataService(TContentTableData &data) : m_data(data) {}
    std::unique_ptr<TROBinaryMemoryStream> GetData(DATableRequestArray *TableRequests) override;

private:
    TContentTableData &m_data;
};

// Registers the three services (over the content services' data set,
// which RegisterContentServices made) and answers their shared state.
TContentTableData &RegisterContentTableServices(TROServer &server, TSampleAccounts &accounts);
// The shared state once registered in this process, else nullptr.
TContentTableData *ContentTableServices();

} // namespace korv::testsvc
