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
#include "FileCRC32.h"
#include "dmDataAbstract.h"
#include "kxApplicationContext.h"
#include "kxServiceCall.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelROFuncs.h"
#include "qelSettings.h"
#include "uDataFolders.h"
#include "uProductImages.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The way a test reaches the services: a library loaded into the process, or a local HTTP host
// with binary or SOAP messages. The fixture takes it as its parameter and picks the server objects
// and the location by it.
enum class Route { Library, HTTPBinary, HTTPSOAP };

// The test framework finds this overload by the argument's type and prints the route by name in
// its output instead of as raw bytes.
void PrintTo(Route route, std::ostream *out)
{
    *out << (route == Route::Library ? "Library" : route == Route::HTTPBinary ? "HTTPBinary" : "HTTPSOAP");
}

// The names serve three ends: table lookup, the setting name with "Crc" added and the file name
// with ".dat" added. The first two tables form the common group and the other five the horizontal
// group.
const QStringList kStructureTables = {u"CommonInstallCategories"_s, u"CommonInstallAttributes"_s,
                                      u"HorizontalCategories"_s,    u"HorizontalGroups"_s,
                                      u"HorizontalColumns"_s,       u"HorizontalRows"_s,
                                      u"HorizontalCells"_s};
// The order matters: index 0 is the common group's date and index 1 the horizontal group's.
const QStringList kDateSettings = {u"CommonInstallStructureDate"_s, u"HorizontalStructureDate"_s};

// Turns a failure into text a test can search. An empty result means that nothing was thrown, so a
// check with contains() also fails when the expected error does not come. Exceptions not derived
// from std::exception pass through.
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
    // Pads with zeros to eight digits, so a checksum of 0xAB becomes "000000AB" and equals the
    // stored text. The cast to 32 bits is there because zlib returns an unsigned long, which is
    // wider on some platforms.
    return u"%1"_s.arg(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))), 8, 16,
                       QLatin1Char('0'))
        .toUpper();
}

// A file that cannot be opened and an empty file both give an empty array; callers that need the
// file assert that the result is not empty.
QByteArray ReadFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    // A failed assertion leaves only this helper, not the calling test, which goes on with the
    // file unwritten.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds a server for the route, a logged-in application context and, on request, a data module.
// Tests compare the server's own request count before and after a load, which shows whether data
// came from the files or from the server.
class DataAbstractTest : public ::testing::TestWithParam<Route> {
protected:
    void SetUp() override
    {
        kxUsers_Intf_Initialize();
        DataAbstract_Intf_Initialize();
        ContentTables_Initialize();
        uClientBusinessLogic_Initialize();
        if (GetParam() == Route::Library) {
            m_location = QStringLiteral(TABLES_SERVER_DLL);
            // The library keeps its own server state, so the fixture reaches it through text
            // commands such as "count" and "dates" instead of through objects.
            m_library = std::make_unique<ServerLibraryControl>(TABLES_SERVER_DLL, "TablesTestControl");
        } else {
            m_server = std::make_unique<TROServer>();
            testsvc::ConfigureServerEnvelope(*m_server);
            // The accounts and tables are kept as plain pointers to objects owned elsewhere, so
            // they must not be used once m_server is gone.
            m_accounts = &testsvc::RegisterAccountService(*m_server).Accounts();
            testsvc::RegisterContentServices(*m_server, *m_accounts);
            m_tables = &testsvc::RegisterContentTableServices(*m_server, *m_accounts);
            m_host = std::make_unique<testsvc::THTTPServiceHost>(*m_server);
            m_host->Start();
            // The path's last part selects the message format, and the rest is the same for both
            // HTTP routes.
            m_location = m_host->BaseURL()
                + (GetParam() == Route::HTTPBinary ? u"/kxt/carguides/KXHarbor25.dll/BIN"_s
                                                   : u"/kxt/carguides/KXHarbor25.dll/SOAP"_s);
        }
        // The dates must be set before LogIn below, since the client learns them from the login.
        SetDates(m_commonDate, m_horizontalDate);
        // Files left by an earlier test would satisfy the first load and spoil the request counts.
        QDir(StructureFolder()).removeRecursively();
        m_context = std::make_unique<TkxApplicationContext>();
        TqelSettings &settings = *m_context->GetSettings();
        // Blank checksums and zero dates put the settings in the state of a client that has not
        // loaded anything, to match the folder just removed.
        for (const QString &table : kStructureTables)
            settings.SetString(table + u"Crc"_s, QString());
        for (const QString &date : kDateSettings)
            settings.SetFloat(date, 0);
        connect();
        LogIn();
    }
    void TearDown() override
    {
        // The module goes first because it was built on a reference to the context. The host stops
        // last, after the client side has let go of its remote objects.
        m_module.reset();
        m_context.reset();
        FreeRemoteObjects();
        if (m_host)
            m_host->Stop();
    }

    void connect()
    {
        // Entries are put in front, so m_log[0] is the latest call. The lambda holds `this`, which
        // works because TearDown destroys the context, and the connection with it, while the
        // fixture still exists.
        QObject::connect(m_context.get(), &TkxApplicationContext::RemoteCallLogged,
                         [this](const QString &method, qint64 bytes, qint64) { m_log.prepend({method, bytes}); });
    }
    void LogIn()
    {
        TkxSessionManager &session = *m_context->GetSessionManager();
        session.SetLocation(m_location);
        // As in WriteFile, a failed login ends only this method and not the test that called it.
        ASSERT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                  QString::fromUtf16(testsvc::SamplePassword)));
    }
    // A new run: a new module (and, with `relogin`, a new login, which
    // brings the server's current structure dates).
    TDataAbstractData &Start(bool relogin = false)
    {
        // The old module is destroyed before the new one is made; a plain assignment would build
        // the new one while the old still existed. A reference from an earlier Start() is dangling
        // from here on.
        m_module.reset();
        if (relogin)
            LogIn();
        m_module = std::make_unique<TDataAbstractData>(*m_context);
        return *m_module;
    }
    int Requests()
    {
        // The count runs on from the server's start and takes in requests from set-up, so tests
        // use differences and not the number itself.
        return m_library ? (*m_library)(u"count"_s).toInt() : m_tables->RequestCount();
    }
    void SetDates(double common, double horizontal)
    {
        // The library takes the dates as text with six decimals: 3 and 2.5 are sent as "dates
        // 3.000000 2.500000".
        if (m_library)
            (*m_library)(u"dates %1 %2"_s.arg(common, 0, 'f', 6).arg(horizontal, 0, 'f', 6));
        else
            m_tables->SetStructureDates(common, horizontal);
    }
    // The name is joined without a separator, so StructureFolder() has to end with one.
    QString FileOf(const QString &table) const { return StructureFolder() + table + u".dat"_s; }
    // The fallback "(none)" tells a setting that does not exist from one that SetUp has blanked.
    QString Setting(const QString &name) { return m_context->GetSettings()->GetString(name, u"(none)"_s); }
    // The fallback -1 likewise differs from the 0 that SetUp stores.
    double Date(const QString &name) { return m_context->GetSettings()->GetFloat(name, -1); }
    // The rows of a table a reader sees with the master rows as they are.
    int Rows(TDADataTable *table) { return table->RecordCount(); }

    // The two groups have different dates, so a date saved under the wrong group's setting shows
    // up in the comparison.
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
    // Method name and byte count of each logged call, the latest first.
    QList<std::pair<QString, qint64>> m_log;
};

} // namespace

TEST_P(DataAbstractTest, FirstStartFetchesTwoGroupsAndTheNextLoadsTheFiles)
{
    TDataAbstractData &first = Start();
    // Taken after Start(), so that only requests made by the load are counted.
    const int before = Requests();
    first.LoadStructure();
    // Seven tables need two requests because each group is fetched in one call.
    EXPECT_EQ(Requests() - before, 2);
    ASSERT_EQ(m_log.size(), 2);
    EXPECT_EQ(m_log[0].first, u"kxStructureDAServices:GetData"_s);  // the latest on top
    EXPECT_GT(m_log[0].second, 0);
    for (const QString &table : kStructureTables) {
        const QByteArray bytes = ReadFile(FileOf(table));
        ASSERT_FALSE(bytes.isEmpty()) << table.toStdString();
        // The checksum covers the file's bytes as they lie on disk, so it can be checked at the
        // next start without parsing the file.
        EXPECT_EQ(Setting(table + u"Crc"_s), Crc(bytes)) << table.toStdString();
    }
    EXPECT_EQ(Date(kDateSettings[0]), m_commonDate);
    EXPECT_EQ(Date(kDateSettings[1]), m_horizontalDate);
    // The record count of a linked table covers only the rows of its master's current record, so
    // the counts below depend on where each master stands.
    EXPECT_EQ(Rows(first.CommonInstallCategoryTable()), 3);
    EXPECT_EQ(Rows(first.CommonInstallAttributeTable()), 2);  // of the first category
    EXPECT_EQ(Rows(first.HorizontalCellTable()), 0);          // the first category has no group
    // Moves the category, and with it the groups and their cells. The four cells are those of the
    // category's first group, on which the group table now stands.
    ASSERT_TRUE(first.HorizontalCategoryTable()->Locate(u"CategoryId"_s, {2}));
    EXPECT_EQ(Rows(first.HorizontalGroupTable()), 2);
    EXPECT_EQ(Rows(first.HorizontalCellTable()), 4);
    first.LoadStructure();  // once per run
    EXPECT_EQ(Requests() - before, 2);

    // `first` refers to a destroyed module after this call. The new module starts with no tables
    // loaded but finds the files and settings of the first.
    TDataAbstractData &next = Start();
    next.LoadStructure();
    EXPECT_EQ(Requests() - before, 2);
    EXPECT_EQ(m_log.size(), 2);
    for (const QString &table : kStructureTables) {
        TDADataTable *loaded = next.TableOf(table);
        EXPECT_TRUE(loaded->Active()) << table.toStdString();
        // The flag stays off for a table read from its file and is on after a fetch, which lets
        // the tests tell the source table by table.
        EXPECT_FALSE(loaded->RemoteFetchEnabled()) << table.toStdString();
    }
    // Readers: a category's groups, a group's cells by column.
    TDADataTable *cells = next.HorizontalCellTable();
    // Outermost master first: moving the category afterwards would change the group again.
    ASSERT_TRUE(next.HorizontalCategoryTable()->Locate(u"CategoryId"_s, {2}));
    ASSERT_TRUE(next.HorizontalGroupTable()->Locate(u"GroupId"_s, {11}));
    // The filter works on top of the master link, so only column 112's cells within group 11
    // remain.
    cells->SetFilter(u"ColumnId = %1"_s.arg(112));
    cells->SetFiltered(true);
    QStringList texts;
    // A cell has either an attribute or a text of its own, and a null AttributeId means the text
    // counts. The bare index 2 in the last branch is AttributeId, the third field after ColumnId
    // and RowId.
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
    // Flipping one bit keeps the length, so only the checksum can reveal the change. XOR with a
    // nonzero mask changes the byte whatever its value was.
    bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x40);
    WriteFile(FileOf(u"HorizontalCategories"_s), bytes);

    const int before = Requests();
    m_log.clear();
    TDataAbstractData &next = Start();
    next.LoadStructure();
    // One request brings the whole horizontal group, although only one of its five files was
    // changed.
    EXPECT_EQ(Requests() - before, 1);
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_FALSE(next.CommonInstallCategoryTable()->RemoteFetchEnabled());
    EXPECT_TRUE(next.HorizontalCategoryTable()->RemoteFetchEnabled());
    // The common group was not fetched, so its stored checksum must be the very same text.
    EXPECT_EQ(Setting(u"CommonInstallCategoriesCrc"_s), common);
    // The file is read again here because the fetch has rewritten it; `bytes` still holds the
    // damaged copy.
    EXPECT_EQ(Setting(u"HorizontalCategoriesCrc"_s), Crc(ReadFile(FileOf(u"HorizontalCategories"_s))));
    EXPECT_EQ(Rows(next.HorizontalCategoryTable()), 4);
}

TEST_P(DataAbstractTest, ALaterServerDateRefetchesIntactFiles)
{
    Start().LoadStructure();
    // Only the common date moves on, so a single request shows that the dates are compared group
    // by group.
    SetDates(m_commonDate + 1, m_horizontalDate);
    const int before = Requests();
    // The new login is essential: without it the session would keep the old dates and the intact
    // files would be accepted.
    Start(true).LoadStructure();
    EXPECT_EQ(Requests() - before, 1);
    EXPECT_EQ(Date(kDateSettings[0]), m_commonDate + 1);
    SetDates(m_commonDate, m_horizontalDate);
}

TEST_P(DataAbstractTest, ChecksumsCompareWithoutCaseAndDamagedFilesHeal)
{
    Start().LoadStructure();
    TqelSettings &settings = *m_context->GetSettings();
    // Only the stored text is changed and the files stay as they are, so a comparison that minded
    // case would refetch a group with a letter in one of its checksums.
    for (const QString &table : kStructureTables)
        settings.SetString(table + u"Crc"_s, Setting(table + u"Crc"_s).toLower());
    int before = Requests();
    Start().LoadStructure();
    EXPECT_EQ(Requests() - before, 0);

    // A file whose checksum matches but that does not parse: refetched,
    // rewritten, and read from its file at the next start.
    const QByteArray garbage("KXDS\x01garbage", 12);
    WriteFile(FileOf(u"CommonInstallAttributes"_s), garbage);
    // With a matching checksum the file passes the first check, so it is the parser that has to
    // turn it down.
    settings.SetString(u"CommonInstallAttributesCrc"_s, Crc(garbage));
    before = Requests();
    TDataAbstractData &healed = Start();
    healed.LoadStructure();
    EXPECT_EQ(Requests() - before, 1);
    EXPECT_TRUE(healed.CommonInstallAttributeTable()->Active());
    // The setting must follow the rewritten file, or the next start would fetch the group again,
    // which the last check rules out.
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
    // The tables whose files had already loaded are flagged as fetched too. Mixing old files with
    // new rows could leave a group whose keys do not fit together.
    for (TDADataTable *table : next.GroupTables(TDataAbstractData::TStructureGroup::Horizontal)) {
        EXPECT_TRUE(table->Active()) << table->Name().toStdString();
        EXPECT_TRUE(table->RemoteFetchEnabled()) << table->Name().toStdString();
    }
    ASSERT_TRUE(next.HorizontalCategoryTable()->Locate(u"CategoryId"_s, {2}));
    // Two rows belong to the first group of category 2; the count would be off if the links did
    // not work after the fetch.
    EXPECT_EQ(Rows(next.HorizontalRowTable()), 2);
    EXPECT_TRUE(QFile::exists(FileOf(u"HorizontalRows"_s)));
}

TEST_P(DataAbstractTest, NoCallWithoutAValidSession)
{
    TDataAbstractData &module = Start();
    TkxSessionManager &session = *m_context->GetSessionManager();
    const int before = Requests();
    // The id is spoiled after the module was built, so the check has to happen at the time of the
    // call.
    session.LoginResult()->SessionId = u"not-a-guid"_s;
    EXPECT_TRUE(ErrorOf([&] { module.LoadStructure(); }).contains(u"not a valid GUID"_s));
    session.Reset();
    // This second error also shows that the first failure did not count as the one load per run;
    // otherwise the call would return quietly.
    EXPECT_TRUE(ErrorOf([&] { module.LoadStructure(); }).contains(u"without a session"_s));
    // Both errors arise on the client, before anything is sent, so the server's count does not
    // move.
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
    // With the latest call in front, index 2 is the oldest: the product service was asked first
    // and the document service last.
    EXPECT_EQ(m_log[2].first, u"kxProductDAServices:GetData"_s);
    EXPECT_EQ(Rows(module.ProductAccessoriesTable()), 2);
    EXPECT_EQ(Rows(module.AccessoryProductsTable()), 1);
    // This table looks the other way: product 5005 is one that has 5001 as an accessory.
    EXPECT_EQ(module.AccessoryProductsTable()->AsInteger(AccessoryProductsField::ProductId), 5005);
    EXPECT_EQ(Rows(module.ProductVehicleNotesTable()), 2);
    EXPECT_EQ(Rows(module.ProductFeatureValuesTable()), 3);
    EXPECT_EQ(Rows(module.ProductDocumentsTable()), 2);

    // The detail follows its master: the documents' records, with the
    // checksum of their files and no file data.
    TDADataTable *documents = module.ProductDocumentsTable();
    TDADataTable *details = module.ProductDocumentDetailsTable();
    QStringList files;
    // Moving the master is all the loop does to change the detail, whose cursor is not touched.
    for (documents->First(); !documents->Eof(); documents->Next()) {
        ASSERT_EQ(Rows(details), 1);
        EXPECT_EQ(details->AsInteger(Documents2Field::DocumentId),
                  documents->AsInteger(ProductDocumentsField::DocumentId));
        const QString file = details->AsString(Documents2Field::FileName);
        files << file;
        const QByteArray bytes = testsvc::SampleDocumentBytes(file, false);
        // The hex text is parsed as an unsigned 32-bit number and then widened, because a checksum
        // of 0x80000000 or more would not fit a signed 32-bit integer.
        EXPECT_EQ(details->AsLargeInt(Documents2Field::FileChecksum), qint64(Crc(bytes).toUInt(nullptr, 16)));
        EXPECT_TRUE(details->IsNull(Documents2Field::FileData));
    }
    EXPECT_EQ(files, QStringList({u"F150-Dash.png"_s, u"StarterKit-Box.png"_s}));

    // The second load has to replace the rows of 5001. For a product without accessories the
    // tables are open and empty, so a reader can walk them without asking whether they were
    // loaded.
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
    // The request goes straight to GetData, past the load methods, which would not build such
    // requests. Each case below differs in what is wrong with it, and the text in the error shows
    // which check refused it.
    const auto refused = [&](const QString &service, TDATableRequest request) {
        return ErrorOf([&] { module.GetData(service, {request}); });
    };
    TDATableRequest documents{u"ProductDocuments"_s, {}, u"DocumentId"_s, 3, false, {}};
    EXPECT_TRUE(refused(u"kxDocumentDAServices"_s, documents).contains(u"not accepted"_s));
    TDATableRequest cells{u"HorizontalCells"_s, {}, u"ProductId"_s, 1, false, {}};
    EXPECT_TRUE(refused(u"kxStructureDAServices"_s, cells).contains(u"not accepted"_s));
    // The structure service knows this table, so the refusal shows that each service has its own
    // list.
    TDATableRequest elsewhere{u"HorizontalCells"_s, {}, QString(), 0, false, {}};
    EXPECT_TRUE(refused(u"kxProductDAServices"_s, elsewhere).contains(u"Unknown table"_s));
    TDATableRequest parameter{u"ProductAccessories"_s, {{u"Product"_s, 1}}, QString(), 0, false, {}};
    EXPECT_TRUE(refused(u"kxProductDAServices"_s, parameter).contains(u"Unknown parameter"_s));
    // The linked request is the only table in the list, so there is no master for it to follow.
    TDATableRequest linked{u"ProductDocuments"_s, {}, QString(), 0, true, {1}};
    EXPECT_TRUE(refused(u"kxDocumentDAServices"_s, linked).contains(u"no master"_s));
}

// The data services answer GetData and nothing else: a raw SQL request, by
// any of the platform's names, faults before it reaches the database.
TEST(DataServices, RawSqlRequestsFaultUnderEveryServiceName)
{
    // No host and no login are needed, since the messages are handed to ProcessRequest directly.
    TROServer server;
    testsvc::TSampleAccounts &accounts = testsvc::RegisterAccountService(server).Accounts();
    testsvc::RegisterContentServices(server, accounts);
    testsvc::TContentTableData &tables = testsvc::RegisterContentTableServices(server, accounts);
    for (const QString &service : {u"kxStructureDAServices"_s, u"kxDocumentDAServices"_s, u"kxProductDAServices"_s,
                                  u"DataAbstractService"_s}) {
        // Four operations under four service names make 16 requests.
        for (const QString &operation :
             {u"SQLGetData"_s, u"SQLGetDataEx"_s, u"SQLExecuteCommand"_s, u"SQLExecuteCommandEx"_s}) {
            // A new message for each pair, built in the order the format needs: header, parameter,
            // end. The client's own proxies are bypassed, so the refusal has to come from the
            // server.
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

// Each test of the fixture runs once for each route, with a new server object or library control
// each time.
INSTANTIATE_TEST_SUITE_P(Routes, DataAbstractTest,
                         ::testing::Values(Route::Library, Route::HTTPBinary, Route::HTTPSOAP));

// The product tables through their client interfaces, loaded for a product
// by LoadProductData; one route is enough here.
class ProductTablesTest : public DataAbstractTest {
protected:
    // LoadProductData(5001), on its first document ("F-150 Dash", id 3).
    TDataAbstractData &Loaded()
    {
        // The returned reference is good until the next Start() or until m_module is reset.
        TDataAbstractData &module = Start();
        module.LoadProductData(5001);
        module.GetProductDocuments()->First();
        return module;
    }
    // Returns the heading a grid would show for the column, which follows the field's label.
    static QString Header(TDADataSource *source, int column)
    {
        return source->headerData(column, Qt::Horizontal).toString();
    }
};

TEST_P(ProductTablesTest, AccessorsOverEveryType)
{
    TDataAbstractData &module = Loaded();
    // The six getters, each on its table's rules object.
    EXPECT_EQ(module.GetProductAccessories()->GetRecordCount(), 2);
    EXPECT_EQ(module.GetAccessoryProducts()->GetRecordCount(), 1);
    EXPECT_EQ(module.GetProductVehicleNotes()->GetRecordCount(), 2);
    EXPECT_EQ(module.GetProductFeatureValues()->GetRecordCount(), 3);
    EXPECT_EQ(module.GetProductDocuments()->GetRecordCount(), 2);
    EXPECT_EQ(module.GetProductDocumentDetails()->GetRecordCount(), 1);
    EXPECT_EQ(module.GetProductDocuments(), module.ProductDocumentsTable()->Query<IkxProductDocuments>());
    // The cast brings both sides to the same base interface, so the comparison is between two
    // pointers of one type.
    EXPECT_EQ(static_cast<IDAStronglyTypedDataTable *>(module.GetProductDocumentDetails()),
              module.ProductDocumentDetailsTable()->Supports<IDAStronglyTypedDataTable>());

    // Boolean: the third feature's value is Null.
    IkxProductFeatureValues *features = module.GetProductFeatureValues();
    // Each pair holds the value and its null flag. {false, true} is the null row: it reads as
    // false, and only the flag tells it from the stored false before it.
    QList<std::pair<bool, bool>> values;
    for (features->First(); !features->GetEOF(); features->Next())
        values.append({features->GetvalueValue(), features->GetvalueIsNull()});
    EXPECT_EQ(values, (QList<std::pair<bool, bool>>{{true, false}, {false, false}, {false, true}}));
    // The last row is the null one, which is what the null setter below needs.
    features->Last();
    features->Edit();
    features->SetvalueIsNull(false);
    EXPECT_TRUE(features->GetvalueIsNull());
    features->SetvalueValue(true);
    EXPECT_FALSE(features->GetvalueIsNull());
    // Drops the edit, so the value just written does not reach the row.
    features->Cancel();
    EXPECT_EQ(features->GetProductFeatureValue(), u"Range over 1000 ft"_s);
    // A grid column bound to "Value" finds `value`.
    TDADataSource *featureSource = module.SourceOf(module.ProductFeatureValuesTable());
    EXPECT_EQ(featureSource->ColumnOf(u"Value"_s), int(ProductFeatureValuesField::value));
    EXPECT_EQ(Header(featureSource, ProductFeatureValuesField::value), u"value"_s);

    // Accessories both ways; their grids' headings and the record number.
    IkxAccessoryProducts *users = module.GetAccessoryProducts();
    EXPECT_EQ(users->GetProductIdValue(), 5005);
    EXPECT_EQ(users->GetPartNumberValue(), u"VL-KIT1"_s);
    EXPECT_TRUE(users->GetRequiredValue());
    TDADataSource *accessorySource = module.SourceOf(module.ProductAccessoriesTable());
    TDADataSource *userSource = module.SourceOf(module.AccessoryProductsTable());
    EXPECT_EQ(Header(accessorySource, ProductAccessoriesField::PartNumber), u"Part Number"_s);
    EXPECT_EQ(Header(userSource, AccessoryProductsField::PartNumber), u"PartNumber"_s);
    const int recId = accessorySource->ColumnOf(u"RecID"_s);
    // The index below needs a real column; a negative one would give an invalid index and an empty
    // value.
    ASSERT_GE(recId, 0);
    // Model rows count from 0, so this is the second accessory.
    EXPECT_GT(accessorySource->data(accessorySource->index(1, recId)).toInt(), 0);

    IkxProductVehicleNotes *notes = module.GetProductVehicleNotes();
    EXPECT_FALSE(notes->GetRightHandDriveIsNull());
    EXPECT_GT(notes->GetYearValue(), 1900);
    EXPECT_EQ(notes->GetApplicationNotesValue(), u"Needs the bypass module for the factory immobilizer."_s);

    // Documents2: Null string, 64-bit integer and blob; set values.
    IkxDocuments *details = module.GetProductDocumentDetails();
    EXPECT_EQ(details->GetDocumentIdValue(), 3);
    EXPECT_EQ(details->GetCreatedByValue(), QString());
    EXPECT_TRUE(details->GetCreatedByIsNull());
    EXPECT_EQ(details->GetOriginalChecksumValue(), 0);
    EXPECT_TRUE(details->GetOriginalChecksumIsNull());
    EXPECT_TRUE(details->GetFileDataIsNull());
    // A null blob still gives a stream, empty and at its start, so callers need no pointer check
    // but must ask IsNull to tell null from empty.
    std::shared_ptr<IROStream> data = details->GetFileDataValue();
    EXPECT_EQ(data->Size(), 0);
    EXPECT_EQ(data->Position(), 0);
    EXPECT_GT(details->GetFileChecksumValue(), 0);
    EXPECT_FALSE(details->GetFileChecksumIsNull());
    EXPECT_TRUE(details->GetVehicleImageValue());
    EXPECT_FALSE(details->GetProductImageValue());
    details->Edit();
    details->SetOriginalChecksumIsNull(false);
    EXPECT_TRUE(details->GetOriginalChecksumIsNull());
    // 4294967295 is 2^32 - 1, the largest CRC-32. Held in a signed 32-bit integer it would come
    // back as -1.
    details->SetOriginalChecksumValue(4294967295LL);
    details->Post();
    EXPECT_EQ(details->GetOriginalChecksumValue(), 4294967295LL);
}

TEST_P(ProductTablesTest, FileDataIsWrittenThroughItsStream)
{
    TDataAbstractData &module = Loaded();
    IkxDocuments *details = module.GetProductDocumentDetails();
    TDADataTable &table = *details->GetDataTable();
    // Looks at the field itself. GetFileDataValue() will not do here, because calling it reloads
    // or rewinds the stream under test.
    const auto stored = [&] { return table.Value(Documents2Field::FileData); };

    // Outside edit state a write stays in the stream.
    std::shared_ptr<IROStream> stream = details->GetFileDataValue();
    stream->Write("stray");
    EXPECT_TRUE(details->GetFileDataIsNull());
    // This read reloads the stream from the null field, which throws "stray" away before the edits
    // below.
    EXPECT_EQ(details->GetFileDataValue()->Size(), 0);

    // Two writes store the whole stream twice.
    details->Edit();
    EXPECT_EQ(details->GetFileDataValue(), stream);  // one stream for the object's life
    stream->Write("ab");
    // Each write stores all the stream holds and not just the new part, hence "ab" and then
    // "abcd".
    EXPECT_EQ(stored(), QVariant(QByteArray("ab")));
    stream->Write("cd");
    EXPECT_EQ(stored(), QVariant(QByteArray("abcd")));
    // In update mode once, at its end.
    stream->BeginUpdate();
    // Cutting the stream to nothing would store an empty value if it were not for the update mode;
    // the field keeps "abcd" until EndUpdate().
    stream->SetSize(0);
    stream->Write("longer bytes");
    EXPECT_EQ(stored(), QVariant(QByteArray("abcd")));
    stream->SetPosition(6);
    // During an update the getter rewinds to 0 but does not reload, as that would replace the
    // unsaved "longer bytes" with the field's "abcd".
    EXPECT_EQ(details->GetFileDataValue()->Position(), 0);  // unchanged, unread
    EXPECT_EQ(stream->Stream().Bytes(), QByteArray("longer bytes"));
    stream->EndUpdate();
    EXPECT_EQ(stored(), QVariant(QByteArray("longer bytes")));
    // Begin and end must pair up; an end without a begin throws.
    EXPECT_THROW(stream->EndUpdate(), EROStreamError);
    details->Post();
    EXPECT_EQ(details->GetFileDataValue()->Stream().Bytes(), QByteArray("longer bytes"));

    // A Null row after the longer one: empty, at 0.
    module.GetProductDocuments()->Next();
    EXPECT_EQ(details->GetDocumentIdValue(), 4);
    EXPECT_EQ(details->GetFileDataValue()->Size(), 0);
    // `stream` is still the object the getter returns, so the getter's reload has moved this
    // pointer's position as well.
    EXPECT_EQ(stream->Position(), 0);

    // Set null on an edited row: the stream waits for the next read.
    module.GetProductDocuments()->First();
    details->Edit();
    // "longer bytes" is 6 + 1 + 5 = 12 bytes. This read also fills the stream, so that the next
    // steps can show that setting null leaves it alone.
    EXPECT_EQ(details->GetFileDataValue()->Size(), 12);
    details->SetFileDataIsNull(true);
    EXPECT_EQ(stream->Size(), 12);
    details->Post();
    EXPECT_TRUE(details->GetFileDataIsNull());
    EXPECT_EQ(details->GetFileDataValue()->Size(), 0);

    // Held past its table, the stream takes writes that reach nothing.
    m_module.reset();
    stream->Write("late");
    stream->BeginUpdate();
    stream->Write("!");
    stream->EndUpdate();
    // The stream was emptied by the last read, so it holds just the two late writes, one after the
    // other.
    EXPECT_EQ(stream->Stream().Bytes(), QByteArray("late!"));
}

TEST_P(ProductTablesTest, TheLocalChecksumIsTheFilesOnDisk)
{
    TDataAbstractData &module = Loaded();
    IkxDocuments *details = module.GetProductDocumentDetails();
    QTemporaryDir folder;
    // Stores the path in the current record and then asks for the checksum, which the getter works
    // out from the file at that path and not from a stored number.
    const auto checksumOf = [&](const QString &path) {
        details->Edit();
        details->SetLocalFilePathValue(path);
        details->Post();
        return details->GetLocalChecksumValue();
    };
    const QString empty = folder.filePath(u"empty.png"_s);
    WriteFile(empty, {});
    // No path, a folder, a missing file and an empty file all give 0. For the empty file this is
    // also its true CRC-32, so 0 cannot tell these cases apart.
    EXPECT_EQ(checksumOf(QString()), 0);
    EXPECT_EQ(checksumOf(folder.path()), 0);
    EXPECT_EQ(checksumOf(folder.filePath(u"missing.png"_s)), 0);
    EXPECT_EQ(checksumOf(empty), 0);

    const QString file = folder.filePath(u"3.png"_s);
    WriteFile(file, "first");
    EXPECT_EQ(checksumOf(file), qint64(BytesCRC32("first")));
    WriteFile(file, "second");  // no reload
    // The path is unchanged and nothing is posted, so the new result shows that the getter reads
    // the file at each call.
    EXPECT_EQ(details->GetLocalChecksumValue(), qint64(BytesCRC32("second")));
    // A written value is kept in the field but not read back.
    details->Edit();
    details->SetLocalChecksumValue(123);
    details->Post();
    EXPECT_EQ(details->GetLocalChecksumValue(), qint64(BytesCRC32("second")));
    EXPECT_FALSE(details->GetLocalChecksumIsNull());
    // Going past the typed getter shows the stored 123, so code that reads the field directly sees
    // another number than code that uses the interface.
    EXPECT_EQ(details->GetDataTable()->AsLargeInt(Documents2Field::LocalChecksum), 123);
}

TEST_P(ProductTablesTest, EachTableAnswersItsClientInterfaceAlone)
{
    // No data is loaded: the rules objects are attached when the module is built, so the
    // interfaces answer on closed tables as well.
    TDataAbstractData &module = Start();
    EXPECT_NE(module.HorizontalRowTable()->Query<IkxHorizontalRows>(), nullptr);
    EXPECT_EQ(module.HorizontalRowTable()->Query<IkxHorizontalColumns>(), nullptr);
    EXPECT_THROW(module.HorizontalColumnTable()->Supports<IkxHorizontalRows>(), EIntfCastError);
    EXPECT_THROW(module.ProductAccessoriesTable()->Supports<IkxAccessoryProducts>(), EIntfCastError);
    EXPECT_NE(module.CommonInstallAttributeTable()->Query<IkxCommonInstallAttributes>(), nullptr);
    EXPECT_NE(module.HorizontalCellTable()->Query<IkxHorizontalCells>(), nullptr);
    // Two queries reach the one rules object, which the table owns.
    TDADataTable *rows = module.HorizontalRowTable();
    // The interface pointer and the rules pointer may hold different addresses within one object,
    // so the cast goes to the concrete class before it is compared with Rules().
    auto *rules = dynamic_cast<TkxHorizontalRowsRules *>(rows->Supports<IkxHorizontalRows>());
    EXPECT_EQ(static_cast<TDADataTableRules *>(rules), rows->Rules());
    EXPECT_EQ(rows->Supports<IkxHorizontalRows>(), rows->Supports<IkxHorizontalRows>());

    // Every interface id is its own.
    const QList<QByteArray> ids = {
        IkxCommonInstallCategories::IID, IkxCommonInstallAttributes::IID, IkxHorizontalCategories::IID,
        IkxHorizontalGroups::IID,        IkxHorizontalColumns::IID,       IkxHorizontalRows::IID,
        IkxHorizontalCells::IID,         IkxProductAccessories::IID,      IkxAccessoryProducts::IID,
        IkxProductVehicleNotes::IID,     IkxProductFeatureValues::IID,    IkxDocuments::IID,
        IkxProductDocuments::IID,        IHorizontalRows::IID,            IHorizontalColumns::IID,
        IDocuments2::IID};
    // The set merges equal ids, so its size is 16 only if all 16 differ. Two interfaces with one
    // id could be answered with the wrong pointer.
    EXPECT_EQ(QSet<QByteArray>(ids.begin(), ids.end()).size(), ids.size());

    TDADataTable table;
    // An id without a registered rules class throws at once, and the message quotes the id.
    EXPECT_EQ(ErrorOf([&] { table.SetBusinessRulesID(u"{00000000-0000-0000-0000-000000000001}"_s); }),
              u"Invalid BusinessRulesID \"{00000000-0000-0000-0000-000000000001}\""_s);
}

TEST_P(ProductTablesTest, ProductImagesAreSavedWhenTheirChecksumsDiffer)
{
    TDataAbstractData &module = Loaded();
    QTemporaryDir data;
    const QString folder = data.path() + u'/';
    // Gives each document its local path, which the reader below needs to find the file and work
    // out its checksum.
    SetProductImagePaths(*module.GetProductDocuments(), *module.GetProductDocumentDetails(), folder);
    std::vector<TProductImageRow> rows =
        ReadProductImageRows(*module.GetProductDocuments(), *module.GetProductDocumentDetails());
    // An assertion and not an expectation, because the next lines index both rows.
    ASSERT_EQ(rows.size(), 2u);
    // The local name is built from the document's id and the extension, so two documents with the
    // same file name do not overwrite each other.
    EXPECT_EQ(rows[0].LocalFilePath, folder + u"Product Images/3.png"_s);
    EXPECT_EQ(rows[1].LocalFilePath, folder + u"Product Images/4.png"_s);
    EXPECT_EQ(rows[1].DocumentName, u"Starter Kit Box"_s);
    EXPECT_EQ(rows[1].Order, 2);
    for (TProductImageRow &row : rows) {
        EXPECT_EQ(row.LocalChecksum, 0);
        // True means that a file was written; the call then also updates the row's local checksum,
        // which the next line relies on.
        EXPECT_TRUE(FetchProductImage(*m_context->GetSessionManager(), row));
        EXPECT_EQ(row.LocalChecksum, row.FileChecksum);
        EXPECT_EQ(ReadFile(row.LocalFilePath), testsvc::SampleDocumentBytes(row.FileName, false));
    }
    // Current now: read from the files, nothing fetched again.
    rows = ReadProductImageRows(*module.GetProductDocuments(), *module.GetProductDocumentDetails());
    for (TProductImageRow &row : rows) {
        EXPECT_EQ(row.LocalChecksum, row.FileChecksum);
        EXPECT_FALSE(FetchProductImage(*m_context->GetSessionManager(), row));
    }

    // A checksum that the bytes do not match: nothing is written, the old
    // copy stays, and the error names the document.
    WriteFile(rows[1].LocalFilePath, "old copy");
    rows[1].LocalChecksum = BytesCRC32("old copy");
    // Flipping the lowest bit makes the expected checksum wrong for the bytes the server sends. It
    // also differs from the local one, so the fetch does start.
    rows[1].FileChecksum ^= 1;
    const QString error = ErrorOf([&] { FetchProductImage(*m_context->GetSessionManager(), rows[1]); });
    EXPECT_TRUE(error.startsWith(u"The document 4 (\"Starter Kit Box\") arrived damaged"_s)) << error.toStdString();
    EXPECT_EQ(ReadFile(rows[1].LocalFilePath), QByteArray("old copy"));
    // The row still describes the old copy, so a later try sees a difference and fetches again.
    EXPECT_EQ(rows[1].LocalChecksum, BytesCRC32("old copy"));
    // A document the server does not give.
    TProductImageRow missing{999, 1, u"Gone"_s, 0, 0, {}, {}, u"gone.png"_s, folder + u"gone.png"_s, 5, 0};
    EXPECT_TRUE(ErrorOf([&] { FetchProductImage(*m_context->GetSessionManager(), missing); })
                    .contains(u"The document 999 (\"Gone\") could not be fetched"_s));
    EXPECT_FALSE(QFile::exists(missing.LocalFilePath));
    // No checksum from the server: never fetched.
    missing.FileChecksum = 0;
    // Both checksums are 0 here, so they are also equal and there is nothing to fetch.
    EXPECT_FALSE(FetchProductImage(*m_context->GetSessionManager(), missing));

    // The extension comes only from a plain file name.
    struct Case { const char *fileName; const char *path; };
    // The extension keeps its case, as in "7.PNG". It is dropped when a slash or a question mark
    // follows the dot, and folders before the name have no effect: "../../x.sh" gives just "7.sh"
    // in the image folder.
    for (const Case &c : {Case{"A.PNG", "Product Images/7.PNG"}, Case{"NOEXT", "Product Images/7"},
                          Case{"x.b/c", "Product Images/7"}, Case{"a.jpg?v=2", "Product Images/7"},
                          Case{"../../x.sh", "Product Images/7.sh"}})
        EXPECT_EQ(ProductImageLocalPath(u"/data/"_s, 7, QString::fromUtf8(c.fileName)),
                  u"/data/"_s + QString::fromUtf8(c.path)) << c.fileName;
}

// The parameter is inherited from the base fixture, and this suite needs its own instantiation
// because that of the base class does not cover it.
INSTANTIATE_TEST_SUITE_P(Route, ProductTablesTest, ::testing::Values(Route::HTTPBinary));
