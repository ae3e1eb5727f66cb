// The QuickBooks side of the scheduling data module.

#include "SchedulingFixture.h"

#include "QBDemoCompany.h"
#include "RegistryHive.h"
#include "WindowsFacts.h"
#include "ibqComponents.h"
#include "ibqErrors.h"
#include "qelMiscFuncs.h"
#include "qelStringFuncs.h"
#include "QuickBooksStatus.h"
#include "uProgramTitle.h"
#include "uQuickBooksConnection.h"
#include "uQBConnection.h"
#include "uQBCustomers.h"
#include "uQBCCAuthorize.h"
#include "uQBInventoryGroups.h"
#include "uQBInventoryItems.h"
#include "uQBPriceLevels.h"
#include "uQBSalesTaxCodes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class SchedulingQuickBooksTest : public SchedulingDataTest {
protected:
    void TearDown() override
    {
        // The whole Intuit key goes, so programs planted with AddProgram are not found by a later
        // case. TheNewestVersionWithAProgramIsFound begins by expecting no key at all.
        RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)->DeleteKey({u"Software"_s, u"Intuit"_s});
        SchedulingDataTest::TearDown();
    }
    // A program file named name in a folder of its own, listed as "path"
    // under the HKLM key below "Software\Intuit\QuickBooks\".
    QString AddProgram(const QStringList &key, const QString &name = u"QBW32.EXE"_s)
    {
        // Each call gets its own folder, so two programs with the same file name stay apart and
        // removing one leaves the other in place.
        const QString folder = Folders().root + u"/qb-"_s + QUuid::createUuid().toString(QUuid::Id128);
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name;
        QFile out(file);
        // Opening for writing creates the file, which stays empty. This is EXPECT and not ASSERT
        // because the fatal form returns without a value and would not compile in a method that
        // returns a string.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        RegistryHive::ForRoot(HKEY_LOCAL_MACHINE)
            ->SetValue(QStringList{u"Software"_s, u"Intuit"_s, u"QuickBooks"_s} + key,
                       RegValue::FromString(u"path"_s, file));
        return file;
    }
    // Returns the text of what f throws, or an empty string when nothing is thrown, so comparing
    // with an expected message also fails when f succeeds. Something thrown that is not a
    // std::exception passes through.
    static QString ErrorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
};

TEST_F(SchedulingQuickBooksTest, TheConnectionStringFormsAndAMissingFile)
{
    EXPECT_EQ(m_data->GetConnectionString(),
              u"ApplicationName = \"%1\" CompanyFile = \"%2\" DelayAfterClose = \"1000\""_s.arg(ProgramTitle(), m_file));
    EXPECT_TRUE(m_data->IsQuickBooksConfigured());

    // The setting still names the file here. A named but missing file and an empty setting both
    // leave QuickBooks unconfigured as far as the connection string goes, but each has its own
    // message, and only the first contains the path.
    QFile::remove(m_file);
    EXPECT_FALSE(m_data->IsQuickBooksConfigured());
    EXPECT_EQ(ErrorOf([&] { m_data->GetConnectionString(); }), u"QuickBooks company file not found: "_s + m_file);

    QBFileNameSetting.Set(Settings(), QString());
    EXPECT_EQ(ErrorOf([&] { m_data->GetConnectionString(); }),
              u"Please use the scheduling options to specify a location for your QuickBooks company file."_s);

    // The password is stored encrypted and appears decrypted in the connection string. It is
    // appended because the URL text has none of its own. This form ends with a Timeout, where the
    // company file form has DelayAfterClose.
    QBPasswordSetting.Set(Settings(), EncryptString(u"s3cret"_s));
    QBFileNameSetting.Set(Settings(), u"URL='books.example:2080' User='shop'"_s);
    EXPECT_TRUE(m_data->IsQuickBooksConfigured()) << "no such file, but a connector";
    EXPECT_EQ(m_data->GetConnectionString(),
              u"URL='books.example:2080' User='shop' Password='s3cret' Timeout = \"60\""_s);

    // The lower-case url is still taken for a connector. The stored s3cret is still set, yet it is
    // not added, because the text already carries a Password.
    QBFileNameSetting.Set(Settings(), u"url='books.example:2080' User='shop' Password='old'"_s);
    EXPECT_EQ(m_data->GetConnectionString(),
              u"url='books.example:2080' User='shop' Password='old' Timeout = \"60\""_s)
        << "a text of earlier versions keeps its password";
}

TEST_F(SchedulingQuickBooksTest, TheNewestVersionWithAProgramIsFound)
{
    EXPECT_EQ(m_data->Connection().GetQuickBooksPath(), QString()) << "no QuickBooks key";
    EXPECT_FALSE(m_data->IsQuickBooksInstalled());

    const QString older = AddProgram({u"16.0"_s});
    // The version comes from the key directly below QuickBooks, even when the path is listed two
    // levels further down, and the file name matches in either case. So 17.0 wins over 16.0.
    const QString newer = AddProgram({u"17.0"_s, u"Components"_s, u"Main"_s}, u"qbw32.exe"_s);
    AddProgram({u"Enterprise"_s});   // not a number: counts as 0
    AddProgram({u"18.0"_s}, u"QBDBMgr.exe"_s);   // not the program
    EXPECT_EQ(m_data->Connection().GetQuickBooksPath(), newer);
    EXPECT_TRUE(m_data->IsQuickBooksInstalled());

    // Only the file goes and the registry entry stays, so the lookup has to check that the program
    // exists before it falls back from 17.0 to 16.0. When both files are gone, the one under
    // Enterprise still exists but is not returned.
    QFile::remove(newer);
    EXPECT_EQ(m_data->Connection().GetQuickBooksPath(), older);
    QFile::remove(older);
    EXPECT_EQ(m_data->Connection().GetQuickBooksPath(), QString()) << "a key numbered 0 is never taken";
}

TEST_F(SchedulingQuickBooksTest, AFirstAccessIsExplainedUntilRetryWorks)
{
    int refusals = 3;
    m_intercept = [&](const testsvc::TQBStandInRequest &request) {
        if (request.Action.isEmpty() && request.Text.contains(u"CompanyQueryRq"_s) && refusals > 0) {
            --refusals;
            return QByteArray("ERROR 611\nThe application has not accessed this company file before.");
        }
        return QByteArray();
    };
    // Three refusals and three retries make four attempts, and the fourth succeeds. That gives
    // three explanations but four pairs of form off and form on, one pair for each attempt.
    m_prompts.Answers = {saRetry, saRetry, saRetry};
    EXPECT_TRUE(m_data->OpenCompanyFile(m_file));
    EXPECT_EQ(m_prompts.Asked.filter(u"access: This is the first time"_s).size(), 3);
    EXPECT_EQ(m_prompts.Asked.count(u"form off"_s), 4);
    EXPECT_EQ(m_prompts.Asked.count(u"form on"_s), 4);
    EXPECT_EQ(BusyCursorDepth(), 0);

    // With saOk instead of saRetry the opening gives up after one explanation and returns false,
    // although the intercept would have let a second attempt through.
    refusals = 1;
    m_prompts.Asked.clear();
    m_prompts.Answers = {saOk};
    EXPECT_FALSE(m_data->OpenCompanyFile(m_file));
    EXPECT_EQ(m_prompts.Asked.filter(u"access: "_s).size(), 1);

    // Error 600 is not the first-access case, so it reaches the caller as an exception. The busy
    // cursor and the form must be restored on this way out too.
    m_intercept = [](const testsvc::TQBStandInRequest &) { return QByteArray("ERROR 600\nNot installed."); };
    EXPECT_THROW(m_data->OpenCompanyFile(m_file), EibqCompany);
    EXPECT_EQ(BusyCursorDepth(), 0);
    EXPECT_EQ(m_prompts.Asked.last(), u"form on"_s);
}

// Fixed answers about Windows, so which errors are filtered does not depend on the machine that
// runs the test.
class TFacts : public TWindowsFacts {
public:
    TFacts(int major, bool uac, QStringList processes) : m_major(major), m_uac(uac), m_processes(std::move(processes))
    {
    }
    int MajorVersion() const override { return m_major; }
    bool UACEnabled() const override { return m_uac; }
    QStringList RunningProcesses() const override { return m_processes; }

private:
    int m_major;
    bool m_uac;
    QStringList m_processes;
};

TEST_F(SchedulingQuickBooksTest, FourQuickBooksErrorsBecomeMessagesUnlessDebug)
{
    CrashReporter &reporter = CrashReporter::Instance();
    int reports = 0;
    reporter.SetPresenter([&](const CrashReport &) { ++reports; });
    // A row makes its exception through a function and also gives the Windows facts in force. The
    // posted field serves twice: a nonzero value is the message expected in the sink and means
    // HandleException returns true, while 0 means one ordinary report and no message.
    struct TCase {
        const char *name;
        std::function<std::exception_ptr()> error;
        int major;
        bool uac;
        bool running;
        int posted;   // 0: not filtered
    };
    // The 606 rows differ only in the facts. On version 10 it is filtered when UAC is off or
    // QuickBooks is running, but not with UAC on and nothing running. On version 5 it is not
    // filtered even though both conditions hold. The last row has 809 in its text but is a plain
    // Exception, so the text alone does not count.
    const TCase cases[] = {
        {"602", [] { return std::make_exception_ptr(EibqCompany(602, u"Another company file is open."_s)); }, 10, true, false, 0x802},
        {"606 UAC off", [] { return std::make_exception_ptr(EibqObjSearch(606, u"Refused."_s)); }, 10, false, false, 0x803},
        {"606 running", [] { return std::make_exception_ptr(EibqObjSearch(606, u"Refused."_s)); }, 10, true, true, 0x803},
        {"606 UAC on, not running", [] { return std::make_exception_ptr(EibqObjSearch(606, u"Refused."_s)); }, 10, true, false, 0},
        {"606 before Vista", [] { return std::make_exception_ptr(EibqObjSearch(606, u"Refused."_s)); }, 5, false, true, 0},
        {"851 without QuickBooks", [] { return std::make_exception_ptr(EibqCustomer(851, u"No login."_s)); }, 10, true, false, 0},
        {"809", [] { return std::make_exception_ptr(EibqSalesOrder(809, u"Open in QuickBooks."_s)); }, 10, true, false, 0x805},
        {"809 of another class", [] { return std::make_exception_ptr(Exception(u"809: Open in QuickBooks."_s)); }, 10, true, false, 0},
    };
    for (const TCase &c : cases) {
        // The facts hold for one pass of the loop. The running program is listed with its full
        // path, so the check has to find the program name inside it.
        ScopedWindowsFacts facts(std::make_unique<TFacts>(c.major, c.uac, c.running ? QStringList{u"/opt/qb/QBW32.EXE"_s} : QStringList{}));
        reports = 0;
        const bool filtered = reporter.HandleException(c.error());
        EXPECT_EQ(filtered, c.posted != 0) << c.name;
        const auto messages = m_sink.Take();
        if (c.posted) {
            // Fatal, because the next line reads the first message and would go out of range on an
            // empty list.
            ASSERT_EQ(messages.size(), 1) << c.name;
            EXPECT_EQ(messages[0].first, c.posted) << c.name;
        } else {
            EXPECT_TRUE(messages.isEmpty()) << c.name;
            EXPECT_EQ(reports, 1) << c.name;
        }
    }

    // The same 851 that was reported as a crash in the table is filtered once a QuickBooks program
    // is listed in the registry.
    AddProgram({u"13.0"_s});
    EXPECT_TRUE(reporter.HandleException(std::make_exception_ptr(EibqCustomer(851, u"No login."_s))));
    // value(0) gives a default pair when nothing was posted, so the comparison fails without
    // reading out of range.
    EXPECT_EQ(m_sink.Take().value(0).first, 0x804);

    // The module is made again in debug mode. The 809 that gave 0x805 in the table now goes to the
    // crash report instead.
    MakeData(true);
    reports = 0;
    EXPECT_FALSE(reporter.HandleException(std::make_exception_ptr(EibqSalesOrder(809, u"Open."_s))));
    EXPECT_EQ(reports, 1) << "with /Debug an ordinary crash report";
    EXPECT_TRUE(m_sink.Take().isEmpty());
    m_data.reset();
    // The presenter holds a reference to the local reports counter, and the reporter outlives this
    // case, so the presenter has to be taken out before the function returns.
    reporter.SetPresenter({});
}

TEST_F(SchedulingQuickBooksTest, TheMainWindowsDialogsAfterAFilter)
{
    // A busy cursor is left open on purpose: the handler has to bring the depth back to 0 when it
    // shows its dialogs.
    BeginBusyCursor();
    m_prompts.Answers = {saYes};
    m_data->HandleQuickBooksError(0x802);
    EXPECT_EQ(BusyCursorDepth(), 0);
    EXPECT_EQ(m_prompts.Asked, QStringList({u"wrong file"_s, u"options QuickBooks"_s}));

    m_prompts.Asked.clear();
    // For the same message, saYes led to the QuickBooks options, while saOk leads to the wizard
    // and then to applying the settings.
    m_prompts.Answers = {saOk, saOk};
    m_data->HandleQuickBooksError(0x802);
    EXPECT_EQ(m_prompts.Asked, QStringList({u"wrong file"_s, u"wizard"_s, u"apply settings"_s}));

    m_prompts.Asked.clear();
    // The one answer belongs to the question for 0x803, which then opens a web page. The other two
    // messages add one entry each, which makes four, and the size is checked first because entry 1
    // is read next.
    m_prompts.Answers = {saYes};
    m_data->HandleQuickBooksError(0x803);
    m_data->HandleQuickBooksError(0x804);
    m_data->HandleQuickBooksError(0x805);
    ASSERT_EQ(m_prompts.Asked.size(), 4);
    EXPECT_TRUE(m_prompts.Asked[1].startsWith(u"web https://"_s));
    EXPECT_EQ(m_prompts.Asked.mid(2), QStringList({u"auto login"_s, u"in use"_s}));
}

TEST_F(SchedulingQuickBooksTest, CompanyInformationIsReadOncePerFiveMinutes)
{
    TibqCompany *company = m_data->GetCompany();
    EXPECT_EQ(company->Property(u"CompanyName"_s), QString::fromLatin1(testsvc::qbdemo::CompanyName));
    // 300000 ms is exactly five minutes, and at that age the company is still served from memory.
    // One millisecond more causes the second request.
    m_tick += 300000;
    EXPECT_EQ(m_data->GetCompany(), company);
    EXPECT_EQ(RequestCount(u"CompanyQueryRq"_s), 1);
    m_tick += 1;
    m_data->GetCompany();
    EXPECT_EQ(RequestCount(u"CompanyQueryRq"_s), 2);
    m_tick = 0xFFFFFFF0u;   // across the wrap of the tick count
    m_data->GetCompany();
    EXPECT_EQ(RequestCount(u"CompanyQueryRq"_s), 3);
    // Adding 0x20 to 0xFFFFFFF0 wraps to 0x10. Only 32 ms have passed, so the age must be taken as
    // an unsigned difference. A plain comparison of the two counts would see time running
    // backwards.
    m_tick += 0x20;
    m_data->GetCompany();
    EXPECT_EQ(RequestCount(u"CompanyQueryRq"_s), 3);
}

TEST_F(SchedulingQuickBooksTest, RecycledListsAreMadeAgainAndRefilledOnce)
{
    QSignalSpy logged(m_context.get(), &TkxApplicationContext::RemoteCallLogged);
    TQBInventoryItemList *items = m_data->GetInventoryItems();
    EXPECT_EQ(items->RefreshInterval(), 3600000);
    m_data->PopulateInventoryItems();
    EXPECT_TRUE(items->IsFresh());
    ASSERT_EQ(logged.count(), 1);
    EXPECT_EQ(logged[0][0].toString(), ProgramBaseName() + u":SchedulingData.PopulateInventoryItems"_s);

    // After the recycling the list is fetched through the getter again instead of using the
    // earlier pointer. The getter alone sends no request, so the new list is empty and not fresh
    // until it is populated.
    m_data->RecycleQBData();
    TQBInventoryItemList *again = m_data->GetInventoryItems();
    EXPECT_FALSE(again->IsFresh());
    EXPECT_EQ(again->Count(), 0);
    if (!again->IsFresh())
        m_data->PopulateInventoryItems();
    // The same guard a second time: the first call made the list fresh, so this one is skipped and
    // the total stays at two requests.
    if (!again->IsFresh())
        m_data->PopulateInventoryItems();
    EXPECT_EQ(RequestCount(u"ItemQueryRq"_s), 2) << "one read before and one after the recycling";
    EXPECT_GT(again->Count(), 0);
    // The largest signed 32-bit number of milliseconds, about 24.8 days, against one hour for the
    // inventory items.
    EXPECT_EQ(m_data->GetSalesTaxCodes()->RefreshInterval(), 2147483647);
}

TEST_F(SchedulingQuickBooksTest, AGetterThatFailedFirstWorksOnceConfigured)
{
    QBFileNameSetting.Set(Settings(), QString());
    EXPECT_THROW(m_data->GetCustomerCache(), Exception);
    EXPECT_THROW(m_data->GetCustomerCache(), Exception) << "nothing half-made was kept";
    // The same module goes on working once the file is set; it need not be made again after the
    // failures.
    QBFileNameSetting.Set(Settings(), m_file);
    TQBCustomerCacheList *cache = m_data->GetCustomerCache();
    ASSERT_NE(cache->Connection(), nullptr);
    EXPECT_GT(m_data->PopulateCustomers(u"J"_s)->Customers->Count(), 0);
}

TEST_F(SchedulingQuickBooksTest, PriceLevelsWithoutQbXml41AreAnEmptyList)
{
    // The list is still made with qbXML 3.0, so callers get an empty list and not a null pointer,
    // and no price level request is sent.
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"3.0"_s);
    TQBPriceLevelList *levels = m_data->GetPriceLevels();
    ASSERT_NE(levels, nullptr);
    m_data->PopulatePriceLevels();
    EXPECT_EQ(levels->Count(), 0);
    EXPECT_EQ(RequestCount(u"PriceLevelQueryRq"_s), 0);

    m_data->RecycleQBData();
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"6.0"_s);
    MakeData(false);   // a new connection asks the version again
    m_data->PopulatePriceLevels();
    EXPECT_EQ(RequestCount(u"PriceLevelQueryRq"_s), 1);
}

TEST_F(SchedulingQuickBooksTest, GroupsByListIdAndCustomersFromTheCache)
{
    const QString package = QString::fromLatin1(testsvc::qbdemo::ItemStarterPackage);
    // The ListID is found regardless of case, and the group comes back with its ListID as
    // QuickBooks spells it.
    TQBInventoryGroup *group = m_data->FindItemGroup(package.toLower());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ListID, package);
    EXPECT_EQ(m_data->FindItemGroup(u"Remote Start Package"_s), nullptr) << "callers pass ListIDs";
    EXPECT_EQ(RequestCount(u"ItemGroupQueryRq"_s), 1) << "fresh groups are not read again";

    // A customer in the cache is handed over without a request; a card on
    // file reaches QuickBooks and the cached record at once.
    const QString jones = QString::fromLatin1(testsvc::qbdemo::CustomerJones);
    m_data->PopulateCustomers(u"J"_s);
    // Taken after the customers were populated, so an unchanged count shows that LoadCustomerInto
    // sent nothing.
    const int before = Requests().size();
    TibqCustomer customer;
    m_data->LoadCustomerInto(jones, customer);
    EXPECT_EQ(customer.Property(u"Name"_s), u"Jill Jones"_s);
    EXPECT_EQ(Requests().size(), before);

    TQBCCCharge charge;
    charge.SetCardNumber(u"4111111111111111"_s);
    charge.SetExpirationMonth(12);
    // A two-digit year: 30 has to arrive in the cached record as 2030.
    charge.SetExpirationYear(30);
    charge.SetNameOnCard(u"Jill Jones"_s);
    charge.SetPostalCode(u"97205"_s);
    charge.SetStreetAddress(u"4 Elm Ave"_s);
    m_data->SaveCustomerCard(jones, charge);
    const TQBCustomer *cached = m_data->GetCustomerCache()->FindByListID(jones);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->CreditCardNumber, u"4111111111111111"_s);
    EXPECT_EQ(cached->CreditCardExpirationYear, 2030);
    EXPECT_TRUE(Requests().contains(u"CustomerModRq 3.0 3.0"_s));
}

TEST_F(SchedulingQuickBooksTest, TheContextMakesTheModuleAndAnswersForQuickBooks)
{
    // The fixture's own module has to go first, or it would still be there to answer.
    m_data.reset();
    EXPECT_FALSE(IsQuickBooksConfigured()) << "nobody answers";
    SetContextModuleFactory([](TkxApplicationContext &context) -> std::unique_ptr<QObject> {
        return std::make_unique<TSchedulingData>(context, SchedulingDataOptions({u"korv"_s, u"/DEBUG"_s}));
    });
    {
        // The new context makes its module through the factory, and the module goes with the
        // context at the end of the block. From then on SchedulingData returns null again.
        TkxApplicationContext context;
        ASSERT_NE(SchedulingData(), nullptr);
        EXPECT_TRUE(SchedulingData()->IsDebug());
        EXPECT_EQ(QBSchedulingData(), SchedulingData());
        QBFileNameSetting.Set(*context.GetSettings(), m_file);
        EXPECT_TRUE(IsQuickBooksConfigured());
        EXPECT_FALSE(IsQuickBooksRunning());
    }
    SetContextModuleFactory({});
    EXPECT_EQ(SchedulingData(), nullptr);
    EXPECT_FALSE(IsQuickBooksConfigured());
    // The debug switch matches in upper case, as /DEBUG showed above, but only as a whole word:
    // /Debugger does not turn it on.
    EXPECT_FALSE(SchedulingDataOptions({u"korv"_s, u"/Debugger"_s}).Debug);
}

} // namespace
