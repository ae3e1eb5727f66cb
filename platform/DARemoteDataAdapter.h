#pragma once

// The remote data adapter: fetches tables from a data service. One
// get-data request carries every table it asks for, each with its logical
// name, parameters, where comparison and, for a detail, its master's link
// values; the answer is one data stream holding each table, in the order
// asked. The adapter knows no transport: its GetDataCall sends the request
// (the content tables module sends it through the data-service contract).

#include "DADataStream.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace korv {

class TDADataTable;

struct TDARequestParam {
    QString Name;
    std::optional<qint32> Value;  // none: Null
};

// What one table asks of the service.
struct TDATableRequest {
    QString LogicalName;
    std::vector<TDARequestParam> Params;
    // Field = value, when set.
    QString WhereField;
    qint32 WhereValue = 0;
    // A detail fetched for its master: the master's link values, which the
    // server applies to the detail's own link field.
    bool HasMasterLink = false;
    std::vector<qint32> MasterLinkValues;
};

class TDARemoteDataAdapter {
public:
    using TGetDataCall =
        std::function<QByteArray(const QString &serviceName, const std::vector<TDATableRequest> &requests)>;

    explicit TDARemoteDataAdapter(const QString &serviceName = QString());

    const QString &ServiceName() const { return m_serviceName; }
    void SetServiceName(const QString &name) { m_serviceName = name; }
    // Sends the request and answers the stream.
    TGetDataCall GetDataCall;
    // Runs before every get-data call (it may raise and stop the call).
    std::function<void()> BeforeGetDataCall;

    // One request for these tables; each is loaded and open afterwards.
    void Fill(const std::vector<TDADataTable *> &tables);
    // One request for the master and every detail below it that takes part
    // in its all-in-one fetch (details fetch whole: the link filters them).
    void FetchAllInOne(TDADataTable &master);
    // One request for a detail's rows of its master's link values.
    void FetchDetail(TDADataTable &detail);

    // The request of a table as it stands (parameters, where clause).
    static TDATableRequest RequestOf(const TDADataTable &table);

private:
    void Request(const std::vector<TDADataTable *> &tables, std::vector<TDATableRequest> requests);

    QString m_serviceName;
};

} // namespace korv
