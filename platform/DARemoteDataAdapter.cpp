/*
 * Turns tables into requests, sends them in one call through the GetDataCall hook and loads the
 * answer into the same tables. The fetching methods differ in which tables they gather and whether
 * master link values go along. All end in Request, which matches tables, requests and answered
 * tables by position.
 */
#include "DARemoteDataAdapter.h"

#include "DADataTable.h"

namespace korv {

TDARemoteDataAdapter::TDARemoteDataAdapter(const QString &serviceName) : m_serviceName(serviceName) {}

TDATableRequest TDARemoteDataAdapter::RequestOf(const TDADataTable &table)
{
    TDATableRequest request;
    request.LogicalName = table.LogicalName();
    for (const TDAParam &param : table.Params()) {
        TDARequestParam sent{param.Name, std::nullopt};
        // A Null parameter stays without a value, distinct from 0. Others pass through toInt, so
        // text that is no number goes out as 0.
        if (!param.Value.isNull())
            sent.Value = param.Value.toInt();
        request.Params.push_back(sent);
    }
    if (const auto &where = table.DynamicWhere()) {
        request.WhereField = where->Field;
        request.WhereValue = where->Value;
    }
    return request;
}

void TDARemoteDataAdapter::Fill(const std::vector<TDADataTable *> &tables)
{
    std::vector<TDATableRequest> requests;
    for (TDADataTable *table : tables)
        requests.push_back(RequestOf(*table));
    Request(tables, std::move(requests));
}

void TDARemoteDataAdapter::FetchAllInOne(TDADataTable &master)
{
    std::vector<TDADataTable *> tables{&master};
    // The list grows while it is walked, hence the index: push_back may move the storage. Master M
    // with detail A, itself master of B, gives M, A, B; the details of a skipped table are not
    // visited.
    for (size_t i = 0; i < tables.size(); ++i) {
        for (TDADataTable *detail : tables[i]->Details()) {
            if (detail->DetailOptions().testFlag(TDADetailOption::IncludeInAllInOneFetch) && !detail->Active()
                && detail->RemoteFetchEnabled())
                tables.push_back(detail);
        }
    }
    Fill(tables);
}

void TDARemoteDataAdapter::FetchDetail(TDADataTable &detail)
{
    TDATableRequest request = RequestOf(detail);
    // Set even when the list of link values is empty, which tells a master without rows from a
    // request without a link.
    request.HasMasterLink = true;
    request.MasterLinkValues = detail.MasterLinkValues();
    Request({&detail}, {request});
}

void TDARemoteDataAdapter::Request(const std::vector<TDADataTable *> &tables, std::vector<TDATableRequest> requests)
{
    if (!GetDataCall)
        throw EDAException(QStringLiteral("The data adapter \"%1\" has no service to call").arg(m_serviceName));
    if (BeforeGetDataCall)
        BeforeGetDataCall();
    const QByteArray stream = GetDataCall(m_serviceName, requests);
    std::vector<TDAStreamTable> answered = ReadDataStream(stream);
    if (answered.size() != tables.size())
        throw EDAStreamError(QStringLiteral("The service \"%1\" answered %2 tables for %3")
                                 .arg(m_serviceName)
                                 .arg(answered.size())
                                 .arg(tables.size()));
    // The whole answer is checked before any table is closed, so a mismatch in the last table
    // leaves the earlier ones their rows.
    for (size_t i = 0; i < tables.size(); ++i) {
        if (answered[i].LogicalName.compare(tables[i]->LogicalName(), Qt::CaseInsensitive) != 0)
            throw EDAStreamError(QStringLiteral("The service \"%1\" answered the table \"%2\" for \"%3\"")
                                     .arg(m_serviceName, answered[i].LogicalName, tables[i]->LogicalName()));
        tables[i]->CheckSchema(answered[i].Fields);
    }
    // Masters first, so that each detail links to its loaded master.
    for (size_t i = 0; i < tables.size(); ++i) {
        // Closing a master closes its cascading details too, so a detail loaded before it would
        // lose its new rows.
        tables[i]->Close();
        tables[i]->LoadFromStreamTable(std::move(answered[i]));
    }
}

} // namespace korv
