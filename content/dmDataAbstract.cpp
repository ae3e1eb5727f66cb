/*
 * Builds the client's content tables, links them as masters and details, and fills them from three
 * remote data services or, for the structure tables, from files on disk. An adapter that needs
 * rows calls GetData, which obtains a session, picks a channel and message for the session's
 * location, and returns the reply's bytes. The structure tables go through LoadStructure, which
 * tries each group's cache first and otherwise fetches the group and rewrites its files.
 * LoadProductData instead always asks the server. Handlers on the messages time and size the calls
 * for the log, sharing one set of fields, so calls are expected one at a time.
 */
#include "dmDataAbstract.h"

#include "AtomicFile.h"
#include "ContentTables.h"
#include "DataAbstract_Intf.h"
#include "FileCRC32.h"
#include "ROAESEnvelope.h"
#include "ROBinMessage.h"
#include "RODLLChannel.h"
#include "ROLimits.h"
#include "ROSOAPMessage.h"
#include "ROWinInetHTTPChannel.h"
#include "kxApplicationContext.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelMiscFuncs.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "qelStringFuncs.h"
#include "uDataFolders.h"
#include "uServerWideEncryption.h"
#include "UserFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace korv {

namespace {

// Set at the end of the constructor and cleared by the destructor, so it is null outside the
// module's life; when a second module is made, the pointer moves to that one.
TDataAbstractData *g_dataAbstractData = nullptr;

// The names of the data services.
constexpr char16_t StructureServiceName[] = u"kxStructureDAServices";
constexpr char16_t DocumentServiceName[] = u"kxDocumentDAServices";
constexpr char16_t ProductServiceName[] = u"kxProductDAServices";

// Positions in the module's table list (the order of ContentTables.tables).
enum TableIndex {
    // The header's accessors use the same positions as plain numbers, Table(0) to Table(12), and
    // CreateTables treats everything up to HorizontalCells as a structure table. Moving an entry
    // means changing the definitions, those accessors and that range together.
    CommonInstallCategories,
    CommonInstallAttributes,
    HorizontalCategories,
    HorizontalGroups,
    HorizontalColumns,
    HorizontalRows,
    HorizontalCells,
    ProductFeatureValues,
    ProductAccessories,
    AccessoryProducts,
    ProductVehicleNotes,
    Documents2,
    ProductDocuments,
    TableCount
};

// Gives a checksum as exactly eight upper-case hex digits, padded with zeros on the left: 0x1A2B
// becomes "00001A2B". The fixed width lets stored and computed values be compared as text.
QString CrcText(const QByteArray &bytes)
{
    return QStringLiteral("%1").arg(BytesCRC32(bytes), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TDataAbstractData *DataAbstractData()
{
    return g_dataAbstractData;
}

TDataAbstractData::TDataAbstractData(TkxApplicationContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
    setObjectName(QStringLiteral("DataAbstractData"));
    m_structureAdapter = std::make_unique<TDARemoteDataAdapter>(QString::fromUtf16(StructureServiceName));
    m_documentsAdapter = std::make_unique<TDARemoteDataAdapter>(QString::fromUtf16(DocumentServiceName));
    m_productsAdapter = std::make_unique<TDARemoteDataAdapter>(QString::fromUtf16(ProductServiceName));
    for (TDARemoteDataAdapter *adapter : {m_structureAdapter.get(), m_documentsAdapter.get(), m_productsAdapter.get()}) {
        // All three adapters fetch through this module's GetData, so every request gets the same
        // session, transport and logging. Capturing the module is possible because it owns the
        // adapters.
        adapter->GetDataCall = [this](const QString &service, const std::vector<TDATableRequest> &requests) {
            return GetData(service, requests);
        };
    }
    // The adapters must exist by this point, because CreateTables hands them to the tables.
    CreateTables();
    g_dataAbstractData = this;
}

TDataAbstractData::~TDataAbstractData()
{
    // Set first, so that a call finishing while the tables are torn down no longer reaches the
    // context's log.
    m_destroying = true;
    // A newer module may have taken over the pointer, and its registration must survive this one's
    // end.
    if (g_dataAbstractData == this)
        g_dataAbstractData = nullptr;
    // Tables before the sources their details link through.
    m_tables.clear();
    m_sources.clear();
}

// Makes a table and a source for each definition, then assigns adapters, links and rules by
// position. The definitions must therefore come in TableIndex order and number at least
// TableCount, or the later steps would set up the wrong table or index past the end.
void TDataAbstractData::CreateTables()
{
    const std::vector<TTableDefinition> &definitions = ContentTablesDefinitions();
    for (const TTableDefinition &definition : definitions) {
        const QString component = QString::fromUtf16(definition.Component);
        auto table = std::make_unique<TDADataTable>(component);
        definition.Define(*table);
        // Drops the last five letters, the "Table" ending, before adding "Source"; a component
        // name without that ending would lose part of its real name.
        auto source = std::make_unique<TDADataSource>(component.chopped(5) + QStringLiteral("Source"));
        source->SetDataTable(table.get());
        // Both lists grow in the same step, so a table and its source share one index. SourceOf
        // and the links below depend on that.
        m_tables.push_back(std::move(table));
        m_sources.push_back(std::move(source));
    }
    for (int i = 0; i < TableCount; ++i) {
        TDARemoteDataAdapter *adapter = m_productsAdapter.get();
        // Positions 0 to 6 use the structure service, 11 and 12 the document service, and the
        // remaining 7 to 10 keep the product service.
        if (i <= HorizontalCells)
            adapter = m_structureAdapter.get();
        else if (i == Documents2 || i == ProductDocuments)
            adapter = m_documentsAdapter.get();
        Table(i)->SetRemoteDataAdapter(adapter);
    }
    // Ties a detail table to its master's source through a field that has the same name on both
    // sides, with the master's value sent as a where condition.
    const auto link = [this](int detail, int master, const QString &field) {
        Table(detail)->SetMasterSource(m_sources[size_t(master)].get());
        Table(detail)->SetMasterFields(field);
        Table(detail)->SetDetailFields(field);
        Table(detail)->SetMasterMappingMode(TDAMasterMappingMode::Where);
    };
    link(CommonInstallAttributes, CommonInstallCategories, QStringLiteral("CategoryId"));
    link(HorizontalGroups, HorizontalCategories, QStringLiteral("CategoryId"));
    link(HorizontalColumns, HorizontalGroups, QStringLiteral("GroupId"));
    link(HorizontalRows, HorizontalGroups, QStringLiteral("GroupId"));
    link(HorizontalCells, HorizontalGroups, QStringLiteral("GroupId"));
    // The cells take their group as a request parameter instead of a where condition. This must
    // follow the link call, which has just set the mode to Where.
    Table(HorizontalCells)->SetMasterMappingMode(TDAMasterMappingMode::Params);
    Table(HorizontalCells)->SetMasterParamsMappings({QStringLiteral("GroupId=GroupId")});
    link(Documents2, ProductDocuments, QStringLiteral("DocumentId"));
    Table(Documents2)->SetDetailOptions({TDADetailOption::CascadeOpenClose, TDADetailOption::CascadeApplyUpdates,
                                         TDADetailOption::AutoFetch, TDADetailOption::IncludeInAllInOneFetch});
    // The group masters fetch their group in one request.
    for (int master : {CommonInstallCategories, HorizontalCategories, HorizontalGroups})
        Table(master)->SetMasterOptions(Table(master)->MasterOptions() | TDAMasterOption::AllInOneFetch);
    Table(HorizontalCells)->ParamByName(QStringLiteral("GroupId")).Value = QVariant();
    Table(CommonInstallAttributes)->DisableControls();
    // Each table makes its client rules object (uClientBusinessLogic), which
    // must be registered by now.
    for (int index : {CommonInstallCategories, CommonInstallAttributes, HorizontalCategories, HorizontalGroups,
                      HorizontalColumns, HorizontalRows, HorizontalCells, ProductVehicleNotes, ProductFeatureValues,
                      Documents2, ProductDocuments, AccessoryProducts, ProductAccessories})
        Table(index)->SetBusinessRulesID(QString::fromUtf16(definitions[size_t(index)].BusinessRulesID));
}

TDADataTable *TDataAbstractData::TableOf(const QString &logicalName) const
{
    for (const auto &table : m_tables) {
        if (table->LogicalName().compare(logicalName, Qt::CaseInsensitive) == 0)
            return table.get();
    }
    return nullptr;
}

// Finds the table by identity, not by name, and returns the source at the same index; null for a
// table this module does not own.
TDADataSource *TDataAbstractData::SourceOf(const TDADataTable *table) const
{
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].get() == table)
            return m_sources[i].get();
    }
    return nullptr;
}

// --- Transport ---------------------------------------------------------------

std::shared_ptr<TROTransportChannel> TDataAbstractData::ChannelFor(const QString &location)
{
    if (IsLibraryLocation(location)) {
        // A library channel is bound to one library, so another name drops it and a new one is
        // made. The HTTP channel below is kept instead and only given the new address.
        if (m_dllChannel && m_dllChannel->DLLName().compare(location, Qt::CaseInsensitive) != 0)
            m_dllChannel.reset();
        if (!m_dllChannel) {
            m_dllChannel = std::make_shared<TRODLLChannel>();
            m_dllChannel->SetDLLName(location);
            // The message carries its own AES envelope, so the channel's encryption is switched
            // off here and for HTTP alike.
            DisableChannelEncryption(m_dllChannel->Encryption());
        }
        return m_dllChannel;
    }
    if (!m_httpChannel) {
        m_httpChannel = std::make_shared<TROWinInetHTTPChannel>();
        DisableChannelEncryption(m_httpChannel->Encryption());
    }
    m_httpChannel->SetTargetURL(location);
    return m_httpChannel;
}

// Keeps one binary and one SOAP message and returns the one that suits the location. Both share a
// single envelope, which is made on the first call and owned by the module.
std::shared_ptr<TROMessage> TDataAbstractData::MessageFor(const QString &location)
{
    if (!m_envelope) {
        m_envelope = std::make_unique<TROAESEncryptionEnvelope>();
        m_envelope->SetPassword(GetEnvelopePassword());
    }
    // Libraries always get the binary format, other locations only when they end in "/BIN" in
    // either case; the rest get SOAP. The length is tested first because QStringView::right must
    // not be asked for more characters than there are.
    const bool binary = IsLibraryLocation(location)
        || (location.size() >= 4 && QStringView(location).right(4).compare(u"/BIN", Qt::CaseInsensitive) == 0);
    std::shared_ptr<TROMessage> &slot = binary ? m_binMessage : m_soapMessage;
    if (!slot) {
        if (binary) {
            slot = std::make_shared<TROBinMessage>();
        } else {
            auto soap = std::make_shared<TROSOAPMessage>();
            soap->SetSerializationOptions(soap->SerializationOptions() | xsoSendUntyped);
            slot = soap;
        }
        // Done only when the message is made; repeating it on each call would add the envelope
        // again.
        slot->Envelopes().Add().SetEnvelope(m_envelope.get());
        AttachCallLog(*slot);
    }
    return slot;
}

std::unique_ptr<TkxServiceHold> TDataAbstractData::PrepareRemoteCall()
{
    TkxSessionManager &session = *m_context.GetSessionManager();
    // The hold asks back for the transport by location, so the channel and message are chosen for
    // the session's location and not fixed beforehand.
    auto hold = std::make_unique<TkxServiceHold>(session, [this](const QString &location) {
        return TkxRemoteObjects{ChannelFor(location), MessageFor(location)};
    });
    // Without a session the call would go out under whatever client id the
    // message carried last.
    const QString sessionId = hold->SessionId();
    if (sessionId.isEmpty())
        throw Exception(QStringLiteral("The content tables cannot be loaded without a session: log in first."));
    // QUuid yields a null value for text it cannot parse, which the next test turns into an error
    // before anything is sent.
    const QUuid clientId(AddGuidBraces(sessionId));
    if (clientId.isNull())
        throw Exception(QStringLiteral("'%1' is not a valid GUID value").arg(sessionId));
    hold->Message().SetClientID(clientId);
    return hold;
}

// Copies the adapter's requests into the service's own array types and sends them as one call. The
// hold stays alive until the reply's bytes are copied out; a missing reply becomes an empty byte
// array.
QByteArray TDataAbstractData::GetData(const QString &serviceName, const std::vector<TDATableRequest> &requests)
{
    const std::unique_ptr<TkxServiceHold> hold = PrepareRemoteCall();
    DATableRequestArray array;
    for (const TDATableRequest &request : requests) {
        auto item = std::make_unique<DATableRequest>();
        item->LogicalName = request.LogicalName;
        for (const TDARequestParam &param : request.Params) {
            auto sent = std::make_unique<DARequestParam>();
            sent->Name = param.Name;
            // Null travels as a flag of its own, with 0 as filler in the value, so a parameter
            // that is really 0 remains distinct from one with no value.
            sent->IsNull = !param.Value.has_value();
            sent->Value = param.Value.value_or(0);
            item->GetParams()->Add(std::move(sent));
        }
        item->WhereField = request.WhereField;
        item->WhereValue = request.WhereValue;
        item->HasMasterLink = request.HasMasterLink;
        for (qint32 value : request.MasterLinkValues)
            item->GetMasterLinkValues()->Add(value);
        array.Add(std::move(item));
    }
    TDataAbstractService_Proxy proxy(hold->Message(), hold->Channel(), serviceName);
    const std::unique_ptr<TROBinaryMemoryStream> result = proxy.GetData(&array);
    return result ? result->Bytes() : QByteArray();
}

// --- Call log ------------------------------------------------------------------

void TDataAbstractData::AttachCallLog(TROMessage &message)
{
    // The tick field first holds the start time and is turned into a duration when the reply is
    // read: a start of 1000 and an end of 1250 leave 250.
    message.OnInitializeMessage = [this](const QString &interfaceName, const QString &messageName) {
        m_lastCallName = interfaceName + u':' + messageName;
        m_lastCallTicks = TkxSessionManager::SystemTickCount();
    };
    // Assigned, not added, so that a request written a second time starts the count over; the
    // reply's size is added later.
    message.OnWriteToStream = [this](const QByteArray &stream) { m_lastCallSize = std::uint32_t(stream.size()); };
    message.OnReadFromStream = [this](const QByteArray &stream) {
        // Without a call under way there is no start time to measure from, so the read is not
        // logged. The name is cleared after each row, which keeps one call from being logged
        // twice.
        if (m_lastCallName.isEmpty())
            return;
        m_lastCallTicks = TkxSessionManager::SystemTickCount() - m_lastCallTicks;
        m_lastCallSize += std::uint32_t(stream.size());
        LogRemoteCall(m_lastCallName, m_lastCallSize, m_lastCallTicks);
        m_lastCallName.clear();
        m_lastCallSize = 0;
        m_lastCallTicks = 0;
    };
}

void TDataAbstractData::LogRemoteCall(const QString &method, qint64 bytes, qint64 duration)
{
    if (!m_destroying)
        m_context.LogRemoteCall(method, bytes, duration);
}

// --- Structure tables ----------------------------------------------------------

std::vector<TDADataTable *> TDataAbstractData::GroupTables(TStructureGroup group) const
{
    if (group == TStructureGroup::CommonInstalls)
        return {Table(CommonInstallCategories), Table(CommonInstallAttributes)};
    return {Table(HorizontalCategories), Table(HorizontalGroups), Table(HorizontalColumns), Table(HorizontalRows),
            Table(HorizontalCells)};
}

QString TDataAbstractData::DateSettingName(TStructureGroup group)
{
    return group == TStructureGroup::CommonInstalls ? QStringLiteral("CommonInstallStructureDate")
                                                    : QStringLiteral("HorizontalStructureDate");
}

// The dates arrive with the login result, so a login must have supplied one before this is called.
double TDataAbstractData::ServerDate(TStructureGroup group) const
{
    kxLoginResult19 *login = m_context.GetSessionManager()->LoginResult();
    kxStructureDates3 *dates = static_cast<kxStructureDates3 *>(login->GetStructureDates());
    return group == TStructureGroup::CommonInstalls ? dates->CommonInstalls : dates->HorizontalStructure;
}

// The name is appended directly, so StructureFolder has to end with a separator.
QString TDataAbstractData::CacheFileName(const TDADataTable &table)
{
    return StructureFolder() + table.LogicalName() + QStringLiteral(".dat");
}

QString TDataAbstractData::CrcSettingName(const TDADataTable &table)
{
    return table.LogicalName() + QStringLiteral("Crc");
}

TDataAbstractData *TDataAbstractData::LoadStructure()
{
    if (m_structureLoaded)
        return this;
    {
        const BusyCursorScope busy;
        LoadGroup(TStructureGroup::CommonInstalls);
        LoadGroup(TStructureGroup::Horizontal);
    }
    // Reached only when both groups have loaded. An exception skips it, and the next call goes
    // through both groups again.
    m_structureLoaded = true;
    return this;
}

void TDataAbstractData::LoadGroup(TStructureGroup group)
{
    TDADataTable *master = GroupTables(group).front();
    // When the server's date is newer, LoadCache returns without touching the tables, so an active
    // master means the group was already fetched in this run. That happens when the fetch worked
    // but saving the files threw: the next call keeps the rows.
    if (LoadCache(group) || master->Active())
        return;
    // One request for the group, then its files.
    master->Open();
    SaveCache(group);
}

bool TDataAbstractData::LoadCache(TStructureGroup group)
{
    TqelSettings &settings = *m_context.GetSettings();
    const double stored = settings.GetFloat(DateSettingName(group), 0);
    // Equal dates count as current: stored 45000.5 against server 45000.5 uses the files, while
    // server 45001 forces a fetch. A missing setting reads as 0, so any positive server date leads
    // to a fetch.
    if (ServerDate(group) > stored)
        return false;
    const std::vector<TDADataTable *> tables = GroupTables(group);
    for (TDADataTable *table : tables) {
        if (LoadTableFromCache(*table))
            continue;
        // A group half from its files would leave the rest unloaded: the
        // whole group is fetched again instead.
        for (TDADataTable *member : tables) {
            member->Close();
            // Members loaded before the failure had fetching switched off; it must be on again
            // before LoadGroup opens the master.
            member->SetRemoteFetchEnabled(true);
        }
        return false;
    }
    return true;
}

// Checks in order of cost: the file exists, can be read, matches its checksum, and parses to the
// expected table. The table itself is left alone until the checksum has matched.
bool TDataAbstractData::LoadTableFromCache(TDADataTable &table)
{
    const QString fileName = CacheFileName(table);
    if (!QFileInfo::exists(fileName))
        return false;
    TqelSettings &settings = *m_context.GetSettings();
    // A file that cannot be used is a miss, and goes with its checksum so
    // that the next save starts afresh.
    const auto discard = [&] {
        QFile::remove(fileName);
        settings.SetString(CrcSettingName(table), QString());
        table.SetRemoteFetchEnabled(true);
        return false;
    };
    // A table the server sent may be as large as a message.
    QByteArray bytes;
    if (ReadUserFile(fileName, &bytes, nullptr, MaxMessageSize) != UserFileRead::Read)
        return discard();
    const QString stored = settings.GetString(CrcSettingName(table), QString());
    // Here the file and its setting stay where they are; the fetch that follows in LoadGroup
    // overwrites both through SaveCache.
    if (CrcText(bytes).compare(stored, Qt::CaseInsensitive) != 0)
        return false;
    // Switched off before the rows are loaded, so that the table opens on them without asking the
    // server; discard switches it on again if the load fails.
    table.SetRemoteFetchEnabled(false);
    try {
        std::vector<TDAStreamTable> tables = ReadDataStream(bytes);
        // The file must hold exactly one table under this table's logical name, so a file copied
        // under another name is refused even with a matching checksum.
        if (tables.size() != 1 || tables.front().LogicalName.compare(table.LogicalName(), Qt::CaseInsensitive) != 0)
            return discard();
        table.Close();
        table.LoadFromStreamTable(std::move(tables.front()));
    } catch (const EDAStreamError &error) {
        qWarning("korv: %s", error.what());
        return discard();
    } catch (const EDASchemaMismatch &error) {
        qWarning("korv: %s", error.what());
        return discard();
    }
    return true;
}

// The file is written before its checksum. If the run stops in between, the old checksum does not
// match the new file, and the next load treats it as a miss.
void TDataAbstractData::SaveTableToCache(TDADataTable &table)
{
    TDADataStreamWriter writer;
    table.WriteTo(writer);
    const QByteArray bytes = writer.Data();
    const QString fileName = CacheFileName(table);
    QString error;
    if (!WriteFileAtomically(fileName, bytes, &error))
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, error));
    m_context.GetSettings()->SetString(CrcSettingName(table), CrcText(bytes));
}

void TDataAbstractData::SaveCache(TStructureGroup group)
{
    for (TDADataTable *table : GroupTables(group))
        SaveTableToCache(*table);
    // The date goes last because it vouches for the whole group. If a file cannot be written, the
    // exception leaves the old date in place, and a newer server date still forces a fetch on the
    // next run.
    m_context.GetSettings()->SetFloat(DateSettingName(group), ServerDate(group));
}

// --- Product tables ------------------------------------------------------------

IkxProductAccessories *TDataAbstractData::GetProductAccessories() const
{
    return Table(ProductAccessories)->Supports<IkxProductAccessories>();
}

IkxAccessoryProducts *TDataAbstractData::GetAccessoryProducts() const
{
    return Table(AccessoryProducts)->Supports<IkxAccessoryProducts>();
}

IkxProductDocuments *TDataAbstractData::GetProductDocuments() const
{
    return Table(ProductDocuments)->Supports<IkxProductDocuments>();
}

IkxDocuments *TDataAbstractData::GetProductDocumentDetails() const
{
    return Table(Documents2)->Supports<IkxDocuments>();
}

IkxProductFeatureValues *TDataAbstractData::GetProductFeatureValues() const
{
    return Table(ProductFeatureValues)->Supports<IkxProductFeatureValues>();
}

IkxProductVehicleNotes *TDataAbstractData::GetProductVehicleNotes() const
{
    return Table(ProductVehicleNotes)->Supports<IkxProductVehicleNotes>();
}

// Closes all six tables before changing any condition, so that no table keeps the previous
// product's rows while others already show the new one.
void TDataAbstractData::LoadProductData(qint32 productId)
{
    GetProductAccessories()->Close();
    GetAccessoryProducts()->Close();
    GetProductVehicleNotes()->Close();
    GetProductFeatureValues()->Close();
    GetProductDocumentDetails()->Close();
    GetProductDocuments()->Close();
    Table(ProductAccessories)->ParamByName(QStringLiteral("ProductId")).Value = productId;
    // The same id is used from the other side: for product 42, ProductAccessories asks for
    // ProductId 42, while this table asks for AccessoryId 42, the products that 42 is an accessory
    // to.
    Table(AccessoryProducts)->ParamByName(QStringLiteral("AccessoryId")).Value = productId;
    Table(ProductVehicleNotes)->ParamByName(QStringLiteral("ProductId")).Value = productId;
    // The previous product's condition is removed first, so that only the new id filters the rows.
    Table(ProductDocuments)->ClearDynamicWhere();
    Table(ProductDocuments)->SetDynamicWhere(QStringLiteral("ProductId"), productId);
    Table(ProductFeatureValues)->ClearDynamicWhere();
    Table(ProductFeatureValues)->SetDynamicWhere(QStringLiteral("ProductId"), productId);
    m_productsAdapter->Fill({Table(ProductAccessories), Table(AccessoryProducts), Table(ProductVehicleNotes),
                             Table(ProductFeatureValues)});
    m_documentsAdapter->Fill({Table(ProductDocuments)});
    // Opened last, because its DocumentId link takes its values from the ProductDocuments rows
    // just filled.
    Table(Documents2)->Open();
}

} // namespace korv
