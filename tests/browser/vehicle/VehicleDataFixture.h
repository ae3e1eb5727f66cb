#pragma once

// The browser state against the test services as a server library, logged
// in with a stored sample login, with no structures cached.

#include "QStringPrinter.h"
#include "ServerLibraryControl.h"

#include "BrowserUi.h"
#include "MachineSettings.h"
#include "SampleAccounts.h"
#include "TestApplicationData.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "qelSettings.h"
#include "uBrowserState.h"
#include "uDataFolders.h"
#include "uServiceLocation.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString ServerLibrary = QStringLiteral(VEHICLE_DATA_SERVER_DLL);

class VehicleDataTest : public ::testing::Test {
protected:
    VehicleDataTest() : m_control(VEHICLE_DATA_SERVER_DLL, "VehicleDataTestControl")
    {
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        RegisterBrowserStateUi();
        StoreLogin(QString::fromUtf16(testsvc::SampleUserName), QString::fromUtf16(testsvc::SamplePassword));
        QDir(StructureFolder()).removeRecursively();
        // The services start with their first request; the hooks need them.
        kxUsers_Intf_Initialize();
        TkxSessionManager session;
        session.SetLocation(ServerLibrary);
        EXPECT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                  QString::fromUtf16(testsvc::SamplePassword)));
        session.Logout();
        m_control(u"reset"_s);
    }
    ~VehicleDataTest() override
    {
        m_data.reset();
        ApplicationDataSeams() = {};
    }

    static void StoreLogin(const QString &user, const QString &password)
    {
        TqelSettings settings;
        settings.SetRootKey(HKEY_CURRENT_USER);
        settings.SetKeyPath(u"Software\\Quellton, Inc.\\KORV\\"_s);
        settings.SetBoolean(u"DefaultService"_s, false);
        settings.SetString(u"ServiceLoc"_s, ServerLibrary);
        StoreLastLogin(settings, user, password);
    }
    // A new run: the old data module goes (saving what it saves), a new one
    // logs in.
    TBrowserState &Start()
    {
        m_data.reset();
        m_data = MakeApplicationData();
        EXPECT_TRUE(TryLogin(*m_data));
        return State();
    }
    static TBrowserState &State() { return *BrowserState(); }
    // The flags of the last structure request and the number of requests.
    std::pair<QString, int> LastStructureRequest()
    {
        const QStringList parts = m_control(u"structures"_s).split(u'|');
        return {parts.value(0), parts.value(1).toInt()};
    }
    QString Setting(const QString &name) { return m_data->GetSettings()->GetString(name, u"(none)"_s); }
    static QString FileOf(const QString &name) { return StructureFolder() + name + u".xml"_s; }

    ServerLibraryControl m_control;
    std::unique_ptr<IApplicationServices> m_data;
};

} // namespace
} // namespace korv::test
