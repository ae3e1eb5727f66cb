// The content tables' data module against the test data services: as a
// server library (".dll"), behind the HTTP host with "/BIN" and with SOAP.

#include "AccountService.h"
#include "ContentServices.h"
#include "ContentTableServices.h"
#include "ContentTables.h"
#include "DataAbstract_Intf.h"
#include "DateTime.h"
#include "HTTPServiceHost.h"
#include "MachineSettings.h"
#include "ROBinMessage.h"
#include "ROServer.h"
#include "SampleAccounts.h"
#include "ServerLibraryControl.h"
#include "ServerSettings.h"
#include "dmDataAbstract.h"
#include "kxApplicationContext.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "uDataFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

enum class Route { Library, HTTPBinary, HTTPSOAP };

void PrintTo(Route route, std::ostream *out)
{
    *out << (route == Route::Library ? "Library" : route == Route::HTTPBinary ? "HTTPBinary" : "HTTPSOAP");
}

const QStringList kStructureTables = {u"CommonInstallCategories"_s, u"CommonInstallAttributes"_s,
                                      u"HorizontalCategories"_s,    u"HorizontalGroups"_s,
                                      u"HorizontalColumns"_s,       u"HorizontalRows"_s,
                                      u"HorizontalCells"_s};
const QStringList kDateSettings = {u"CommonInstallStructureDate"_s, u"HorizontalStructureDate"_s};

template <class F>
QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

QString Crc(const QByteArray &bytes)
{
    return u"%1"_s.arg(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))), 8, 16,
                       QLatin1Char('0'))
        .toUpper();
}

QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class DataAbstractTest : public ::testing::TestWithParam<Route> {
protected:
    void SetUp() override
    {
        kxUsers_Intf_Initialize();
        DataAbstract_Intf_Initialize();
        ContentTables_Initialize();
        if (GetParam() == Route::Library) {
            m_location = QStringLiteral(TABLES_SERVER_DLL);
            m_library = std::make_unique<ServerLibraryControl>(TABLES_SERVER_DLL, "TablesTestControl");
        } else {
            m_server = std::make_unique<TROServer>();
            testsvc::ConfigureServerEnvelope(*m_server);
            m_accounts = &testsvc::RegisterAccountService(*m_server).Accounts();
            testsvc::RegisterContentServices(*m_server, *m_accounts);
            m_tables = &testsvc::RegisterContentTableServices(*m_server, *m_accounts);
            m_host = std::make_unique<testsvc::THTTPServiceHost>(*m_server);
            m_host->Start();
            m_location = m_host->BaseURL()
                + (GetParam() == Route::HTTPBinary ? u"/kxt/carguides/KXHarbor25.dll/BIN"_s
                                                   : u"/kxt/carguides/KXHarbor25.dll/SOAP"_s);
        }
        SetDates(m_commonDate, m_horizontalDate);
        QDir(StructureFolder()).removeRecursively();
        m_context = std::make_unique<TkxApplicationContext>();
        TqelSettings &settings = *m_context->GetSettings();
        for (const QString &table : kStructureTables)
            settings.SetString(table + u"Crc"_s, QString());
        for (const QString &date : kDateSettings)
            settings.SetFloat(date, 0);
        connect();
        LogIn();
    }
    void TearDown() override
    {
        m_module.reset();
        m_context.reset();
        FreeRemoteObjects();
        if (m_host)
            m_host->Stop();
    }

    void connect()
    {
        QObject::connect(m_context.get(), &TkxApplicationContext::RemoteCallLogged,
                         [this](const QString &method, qint64 bytes, qint64) { m_log.prepend({method, bytes}); });
    }
    void LogIn()
    {
        TkxSessionManager &session = *m_context->GetSessionManager();
        session.SetLocation(m_location);
        ASSERT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                  QString::fromUtf16(testsvc::SamplePassword)));
    }
    // A new run: a new module (and, with `relogin`, a new login, which
    // brings the server's current structure dates).
    TDataAbstractData &Start(bool relogin = false)
    {
        m_module.reset();
        if (relogin)
            LogIn();
        m_module = std::make_unique<TDataAbstractData>(*m_context);
        return *m_module;
    }
    int Requests()
    {
        return m_library ? (*m_library)(u"count"_s).toInt() : m_tables->RequestCount();
    }
    void SetDates(double common, double horizontal)
    {
        if (m_library)
            (*m_library)(u"dates %1 %2"_s.arg(common, 0, 'f', 6).arg(horizontal, 0, 'f', 6));
        else
            m_tables->SetStructureDates(common, horizontal);
    }
    QString FileOf(const QString &table) const { return StructureFolder() + table + u".dat"_s; }
    QString Setting(const QString &name) { return m_context->GetSettings()->GetString(name, u"(none)"_s); }
    double Date(const QString &name) { return m_context->GetSettings()->GetFloat(name, -1); }
    // The rows of a table a reader sees with the master rows as they are.
    int Rows(TDADataTable *table) { return table->RecordCount(); }

    const double m_commonDate = ToDate(QDate(2025, 1, 20));
    const double m_horizontalDate = ToDate(QDate(2024, 11, 4));
    QString m_location;
    std::unique_ptr<ServerLibraryControl> m_library;
    std::unique_ptr<TROServer> m_server;
    testsvc::TSampleAccounts *m_accounts = nullptr;
    testsvc::TContentTableData *m_tables = nullptr;
    std::unique_ptr<testsvc::THTTPServiceHost> m_host;
    std::unique_ptr<TkxApplicationContext> m_context;
    std::unique_ptr<TDataAbstractData> m_module;
    QList<std::pair<QString, qint64>> m_log;
};

} // namespace

TEST_P(DataAbstractTest, FirstStartFetchesTwoGroupsAndTheNextLoadsTheFiles)
{
    TDataAbstractData &first = Start();
    const int before = Requests();
    first.LoadStructure();
    EXPECT_EQ(Requests() - before, 2);
    ASSERT_EQ(m_log.size(), 2);
    EXPECT_EQ(m_log[0].first, u"kxStructureDAServices:GetData"_s);  // the latest on top
    EXPECT_GT(m_log[0].second, 0);
    for (const QString &table : kStructureTables) {
        const QByteArray bytes = ReadFile(FileOf(table));
        ASSERT_FALSE(bytes.isEmpty()) << table.toStdString();
        EXPECT_EQ(Setting(table + u"Crc"_s), Crc(bytes)) << table.toStdString();
    }
    EXPECT_EQ(Date(kDateSettings[0]), m_commonDate);
    EXPECT_EQ(Date(kDateSettings[1]), m_horizontalDate);
    EXPECT_EQ(Rows(first.CommonInstallCategoryTable()), 3);
    EXPECT_EQ(Rows(first.CommonInstallAttributeTable()), 2);  // of the first category
    EXPECT_EQ(Rows(first.HorizontalCellTable()), 0);          // the first category has no group
    ASSERT_TRUE(first.HorizontalCategoryTable()->Locate(u"CategoryId"_s, {2}));
    EXPECT_EQ(Rows(first.HorizontalGroupTable()), 2);
    EXPECT_EQ(Rows(first.HorizontalCellTable()), 4);
    first.LoadStructure();  // once per run
    EXPECT_EQ(Requests() - before, 2);

    TDataAbstractData &next = Start();
    next.LoadStructure();
    EXPECT_EQ(Requests() - before, 2);
    EXPECT_EQ(m_log.size(), 2);
    for (const QString &table : kStructureTables) {
        TDADataTable *loaded = next.TableOf(table);
        EXPECT_TRUE(loaded->Active()) << table.toStdString();
        EXPECT_FALSE(loaded->RemoteFetchEnabled()) << table.toStdString();
    }
    // Readers: a category's groups, a group's cells by column.
    TDADataTable *cells = next.HorizontalCellTable();
    ASSERT_TRUE(next.HorizontalCategoryTable()->Locate(u"CategoryId"_s, {2}));
    ASSERT_TRUE(next.HorizontalGroupTable()->Locate(u"GroupId"_s, {11}));
    cells->SetFilter(u"ColumnId = %1"_s.arg(112));
    cells->SetFiltered(true);
    QStringList texts;
    for (cells->First(); !cells->Eof(); cells->Next())
        texts << (cells->IsNull(HorizontalCellsField::AttributeId) ? cells->AsString(HorizontalCellsField::StaticText)
                                                                    : QString::number(cells->AsInteger(2)));
    EXPECT_EQ(texts, QStringList({u"Lock (-)"_s, u"1004"_s}));
}

TEST_P(DataAbstractTest, AChangedFileRefetchesOnlyItsGroup)
{
    Start().LoadStructure();
    const QString common = Setting(u"CommonInstallCategoriesCrc"_s);
    QByteArray bytes = ReadFile(FileOf(u"HorizontalCategories"_s));
    bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x40);
    WriteFile(FileOf(u"HorizontalCategories"_s), bytes);

    const int before = Requests();
    m_log.clear();
    TDataAbstractData &next = Start();
    next.LoadStructure();
    EXPECT_EQ(Requests() - before, 1);
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_FALSE(next.CommonInstallCategoryTable()->RemoteFetchEnabled());
    EXPECT_TRUE(next.HorizontalCategoryTable()->RemoteFetchEnabled());
    EXPECT_EQ(Setting(u"CommonInstallCategoriesCrc"_s), common);
    EXPECT_EQ(Setting(u"HorizontalCategoriesCrc"_s), Crc(ReadFile(FileOf(u"HorizontalCategories"_s))));
    EXPECT_EQ(Rows(next.HorizontalCategoryTable()), 2);
}

TEST_P(DataAbstractTest, ALaterServerDateRefetchesIntactFiles)
{
    Start().LoadStructure();
    SetDates(m_commonDate + 1, m_horizontalDate);
    const int before = Requests();
    Start(true).LoadStructure();
    EXPECT_EQ(Requests() - before, 1);
    EXPECT_EQ(Date(kDateSettings[0]), m_commonDate + 1);
    SetDates(m_commonDate, m_horizontalDate);
}

TEST_P(DataAbstractTest, ChecksumsCompareWithoutCaseAndDamagedFilesHeal)
{
    Start().LoadStructure();
    TqelSettings &settings = *m_context->GetSettings();
    for (const QString &table : kStructureTables)
        settings.SetString(table + u"Crc"_s, Setting(table + u"Crc"_s).toLower());
    int before = Requests();
    Start().LoadStructure();
    EXPECT_EQ(Requests() - before, 0);

    // A file whose checksum matches but that does not parse: refetched,
    // rewritten, and read from its file at the next start.
    const QByteArray garbage("KXDS\x01garbage", 12);
    WriteFile(FileOf(u"CommonInstallAttributes"_s), garbage);
    settings.SetString(u"CommonInstallAttributesCrc"_s, Crc(garbage));
    before = Requests();
    TDataAbstractData &healed = Start();
    healed.LoadStructure();
    EXPECT_EQ(Requests() - before, 1);
    EXPECT_TRUE(healed.CommonInstallAttributeTable()->Active());
    EXPECT_EQ(Setting(u"CommonInstallAttributesCrc"_s), Crc(ReadFile(FileOf(u"CommonInstallAttributes"_s))));
    before = Requests();
    Start().LoadStructure();
    EXPECT_EQ(Requests() - before, 0);
}

TEST_P(DataAbstractTest, APartlyLoadedGroupIsFetchedWhole)
{
    Start().LoadStructure();
    // The rows file fails after categories, groups and columns loaded.
    QFile::remove(FileOf(u"HorizontalRows"_s));
    const int before = Requests();
    TDataAbstractData &next = Start();
    next.LoadStructure();
    EXPECT_EQ(Requests() - before, 1);
    for (TDADataTable *table : next.GroupTables(TDataAbstractData::TStructureGroup::Horizontal)) {
        EXPECT_TRUE(table->Active()) << table->Name().toStdString();
        EXPECT_TRUE(table->RemoteFetchEnabled()) << table->Name().toStdString();
    }
    ASSERT_TRUE(next.HorizontalCategoryTable()->Locate(u"CategoryId"_s, {2}));
    EXPECT_EQ(Rows(next.HorizontalRowTable()), 2);
    EXPECT_TRUE(QFile::exists(FileOf(u"HorizontalRows"_s)));
}

TEST_P(DataAbstractTest, NoCallWithoutAValidSession)
{
    TDataAbstractData &module = Start();
    TkxSessionManager &session = *m_context->GetSessionManager();
    const int before = Requests();
    session.LoginResult()->SessionId = u"not-a-guid"_s;
    EXPECT_TRUE(ErrorOf([&] { module.LoadStructure(); }).contains(u"not a valid GUID"_s));
    session.Reset();
    EXPECT_TRUE(ErrorOf([&] { module.LoadStructure(); }).contains(u"without a session"_s));
    EXPECT_EQ(Requests() - before, 0);
    EXPECT_FALSE(module.StructureLoaded());
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_P(DataAbstractTest, LoadsAProductsTables)
{
    TDataAbstractData &module = Start();
    const int before = Requests();
    module.LoadProductData(5001);
    EXPECT_EQ(Requests() - before, 3);
    ASSERT_EQ(m_log.size(), 3);
    EXPECT_EQ(m_log[0].first, u"kxDocumentDAServices:GetData"_s);
    EXPECT_EQ(m_log[2].first, u"kxProductDAServices:GetData"_s);
    EXPECT_EQ(Rows(module.ProductAccessoriesTable()), 2);
    EXPECT_EQ(Rows(module.AccessoryProductsTable()), 1);
    EXPECT_EQ(module.AccessoryProductsTable()->AsInteger(AccessoryProductsField::ProductId), 5005);
    EXPECT_EQ(Rows(module.ProductVehicleNotesTable()), 2);
    EXPECT_EQ(Rows(module.ProductFeatureValuesTable()), 3);
    EXPECT_EQ(Rows(module.ProductDocumentsTable()), 2);

    // The detail follows its master: the documents' records, with the
    // checksum of their files and no file data.
    TDADataTable *documents = module.ProductDocumentsTable();
    TDADataTable *details = module.ProductDocumentDetailsTable();
    QStringList files;
    for (documents->First(); !documents->Eof(); documents->Next()) {
        ASSERT_EQ(Rows(details), 1);
        EXPECT_EQ(details->AsInteger(Documents2Field::DocumentId),
                  documents->AsInteger(ProductDocumentsField::DocumentId));
        const QString file = details->AsString(Documents2Field::FileName);
        files << file;
        const QByteArray bytes = testsvc::SampleDocumentBytes(file, false);
        EXPECT_EQ(details->AsLargeInt(Documents2Field::FileChecksum), qint64(Crc(bytes).toUInt(nullptr, 16)));
        EXPECT_TRUE(details->IsNull(Documents2Field::FileData));
    }
    EXPECT_EQ(files, QStringList({u"F150-Dash.png"_s, u"StarterKit-Box.png"_s}));

    module.LoadProductData(5004);
    EXPECT_TRUE(module.ProductAccessoriesTable()->Active());
    EXPECT_TRUE(module.ProductAccessoriesTable()->IsEmpty());
    EXPECT_TRUE(module.AccessoryProductsTable()->Active());
    EXPECT_TRUE(module.AccessoryProductsTable()->IsEmpty());
    EXPECT_EQ(Rows(module.ProductFeatureValuesTable()), 1);
}

TEST_P(DataAbstractTest, TheServicesRefuseWhatTheyDoNotServe)
{
    TDataAbstractData &module = Start();
    const auto refused = [&](const QString &service, TDATableRequest request) {
        return ErrorOf([&] { module.GetData(service, {request}); });
    };
    TDATableRequest documents{u"ProductDocuments"_s, {}, u"DocumentId"_s, 3, false, {}};
    EXPECT_TRUE(refused(u"kxDocumentDAServices"_s, documents).contains(u"not accepted"_s));
    TDATableRequest cells{u"HorizontalCells"_s, {}, u"ProductId"_s, 1, false, {}};
    EXPECT_TRUE(refused(u"kxStructureDAServices"_s, cells).contains(u"not accepted"_s));
    TDATableRequest elsewhere{u"HorizontalCells"_s, {}, QString(), 0, false, {}};
    EXPECT_TRUE(refused(u"kxProductDAServices"_s, elsewhere).contains(u"Unknown table"_s));
    TDATableRequest parameter{u"ProductAccessories"_s, {{u"Product"_s, 1}}, QString(), 0, false, {}};
    EXPECT_TRUE(refused(u"kxProductDAServices"_s, parameter).contains(u"Unknown parameter"_s));
    TDATableRequest linked{u"ProductDocuments"_s, {}, QString(), 0, true, {1}};
    EXPECT_TRUE(refused(u"kxDocumentDAServices"_s, linked).contains(u"no master"_s));
}

// The data services answer GetData and nothing else: a raw SQL request, by
// any of the platform's names, faults before it reaches the database.
TEST(DataServices, RawSqlRequestsFaultUnderEveryServiceName)
{
    TROServer server;
    testsvc::TSampleAccounts &accounts = testsvc::RegisterAccountService(server).Accounts();
    testsvc::RegisterContentServices(server, accounts);
    testsvc::TContentTableData &tables = testsvc::RegisterContentTableServices(server, accounts);
    for (const QString &service : {u"kxStructureDAServices"_s, u"kxDocumentDAServices"_s, u"kxProductDAServices"_s,
                                  u"DataAbstractService"_s}) {
        for (const QString &operation :
             {u"SQLGetData"_s, u"SQLGetDataEx"_s, u"SQLExecuteCommand"_s, u"SQLExecuteCommandEx"_s}) {
            TROBinMessage request;
            request.InitializeRequestMessage(nullptr, u"kxProducts"_s, service, operation);
            request.Serializer().WriteWideString(u"aSQLText", u"DELETE FROM products"_s);
            request.Finalize();
            EXPECT_TRUE(server.ProcessRequest(request.WriteToStream()).Fault) << qPrintable(service + u':' + operation);
        }
    }
    // None of them reached the services' data.
    EXPECT_EQ(tables.RequestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Routes, DataAbstractTest,
                         ::testing::Values(Route::Library, Route::HTTPBinary, Route::HTTPSOAP));
