#pragma once

// The data module of the content tables: the client side of the data
// services "kxStructureDAServices", "kxDocumentDAServices" and
// "kxProductDAServices" and their thirteen tables.
//
// It loads the seven structure tables once per run, each group (common
// installs; the tabular tables) from its cache files in the data folder's
// "Structure/" when the files are current and intact, else by one request
// for the whole group, after which the group's files are written again; it
// loads the six product tables for one product; and it logs each of its
// calls as one row of the remote-call log.
//
// Its calls run on a channel and message of its own, of the kinds that
// GetRemoteChannel and GetRemoteMessage choose for the session's location,
// with its own AES envelope (password GetEnvelopePassword); the session
// travels as the message's client id, and a dropped session gets the
// session manager's one re-login and retry.

#include "DADataSource.h"
#include "DADataTable.h"
#include "DARemoteDataAdapter.h"
#include "uClientBusinessLogic.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace korv {

class TkxApplicationContext;
class TkxServiceHold;
class TRODLLChannel;
class TROAESEncryptionEnvelope;
class TROMessage;
class TROTransportChannel;
class TROWinInetHTTPChannel;

class TDataAbstractData : public QObject {
    Q_OBJECT

public:
    // The two structure groups, each fetched and cached as a whole.
    enum class TStructureGroup { CommonInstalls, Horizontal };

    explicit TDataAbstractData(TkxApplicationContext &context, QObject *parent = nullptr);
    ~TDataAbstractData() override;
    TDataAbstractData(const TDataAbstractData &) = delete;
    TDataAbstractData &operator=(const TDataAbstractData &) = delete;

    // Loads both structure groups once per run, under the busy cursor; a
    // failure leaves StructureLoaded unset, so the next call tries again.
    TDataAbstractData *LoadStructure();
    bool StructureLoaded() const { return m_structureLoaded; }

    // Closes the six product tables and loads them for the product: one
    // request for the four product tables, one for its documents, and the
    // documents' records follow as their detail.
    void LoadProductData(qint32 productId);

    // The tables and their data sources, by component name.
    TDADataTable *CommonInstallCategoryTable() const { return Table(0); }
    TDADataTable *CommonInstallAttributeTable() const { return Table(1); }
    TDADataTable *HorizontalCategoryTable() const { return Table(2); }
    TDADataTable *HorizontalGroupTable() const { return Table(3); }
    TDADataTable *HorizontalColumnTable() const { return Table(4); }
    TDADataTable *HorizontalRowTable() const { return Table(5); }
    TDADataTable *HorizontalCellTable() const { return Table(6); }
    TDADataTable *ProductFeatureValuesTable() const { return Table(7); }
    TDADataTable *ProductAccessoriesTable() const { return Table(8); }
    TDADataTable *AccessoryProductsTable() const { return Table(9); }
    TDADataTable *ProductVehicleNotesTable() const { return Table(10); }
    TDADataTable *ProductDocumentDetailsTable() const { return Table(11); }
    TDADataTable *ProductDocumentsTable() const { return Table(12); }
    // The product tables' client interfaces (uClientBusinessLogic.h); they
    // belong to their tables and are never freed by the caller.
    IkxProductAccessories *GetProductAccessories() const;
    IkxAccessoryProducts *GetAccessoryProducts() const;
    IkxProductDocuments *GetProductDocuments() const;
    IkxDocuments *GetProductDocumentDetails() const;
    IkxProductFeatureValues *GetProductFeatureValues() const;
    IkxProductVehicleNotes *GetProductVehicleNotes() const;
    // The table of a logical name, without regard to case; null when none.
    TDADataTable *TableOf(const QString &logicalName) const;
    // The source of a table ("HorizontalGroupSource" for HorizontalGroupTable).
    TDADataSource *SourceOf(const TDADataTable *table) const;

    TDARemoteDataAdapter &StructureAdapter() { return *m_structureAdapter; }
    TDARemoteDataAdapter &DocumentsAdapter() { return *m_documentsAdapter; }
    TDARemoteDataAdapter &ProductsAdapter() { return *m_productsAdapter; }

    // The group's tables in cache order, its date setting and server date.
    std::vector<TDADataTable *> GroupTables(TStructureGroup group) const;
    static QString DateSettingName(TStructureGroup group);
    double ServerDate(TStructureGroup group) const;
    // Loads the group from its files when its stored date is not older than
    // the server's and every file checks out; false otherwise. A file that
    // fails leaves the group's tables closed and fetching on.
    bool LoadCache(TStructureGroup group);
    // Writes the group's files and Crc settings, then its date setting.
    void SaveCache(TStructureGroup group);
    // One table from "<Structure folder><logical name>.dat" when its CRC-32
    // matches the setting "<logical name>Crc" (case ignored): fetching goes
    // off and the table opens on the file's rows. A file that cannot be
    // read, does not parse or holds another schema is removed with its
    // setting; false then, as for a missing file or another checksum.
    bool LoadTableFromCache(TDADataTable &table);
    void SaveTableToCache(TDADataTable &table);
    static QString CacheFileName(const TDADataTable &table);
    static QString CrcSettingName(const TDADataTable &table);

    // Takes the session id (which may log in) and prepares this module's
    // channel and message for the session's location, the session id as
    // the client id. An empty session id raises before anything is sent, a
    // session id that is no GUID raises too.
    std::unique_ptr<TkxServiceHold> PrepareRemoteCall();
    // Sends one get-data request to the named service.
    QByteArray GetData(const QString &serviceName, const std::vector<TDATableRequest> &requests);

    // A row of the remote-call log; nothing while the module goes.
    void LogRemoteCall(const QString &method, qint64 bytes, qint64 duration);

    // This module's message and channel for a location (made when missing,
    // kept for the run; a channel is made again for another location).
    std::shared_ptr<TROMessage> MessageFor(const QString &location);
    std::shared_ptr<TROTransportChannel> ChannelFor(const QString &location);

private:
    TDADataTable *Table(int index) const { return m_tables[size_t(index)].get(); }
    void CreateTables();
    void LoadGroup(TStructureGroup group);
    void AttachCallLog(TROMessage &message);

    TkxApplicationContext &m_context;
    bool m_destroying = false;
    bool m_structureLoaded = false;
    std::vector<std::unique_ptr<TDADataTable>> m_tables;
    std::vector<std::unique_ptr<TDADataSource>> m_sources;
    std::unique_ptr<TDARemoteDataAdapter> m_structureAdapter;
    std::unique_ptr<TDARemoteDataAdapter> m_documentsAdapter;
    std::unique_ptr<TDARemoteDataAdapter> m_productsAdapter;

    // Transport of its own.
    std::unique_ptr<TROAESEncryptionEnvelope> m_envelope;
    std::shared_ptr<TROMessage> m_binMessage;
    std::shared_ptr<TROMessage> m_soapMessage;
    std::shared_ptr<TROWinInetHTTPChannel> m_httpChannel;
    std::shared_ptr<TRODLLChannel> m_dllChannel;

    // The call under way, for the log.
    QString m_lastCallName;
    std::uint32_t m_lastCallSize = 0;
    std::uint32_t m_lastCallTicks = 0;
};

// The data module while it exists.
TDataAbstractData *DataAbstractData();

} // namespace korv
