/*
 * Builds, for each test, an IApplicationServices that has already passed TryLogin. The constructor
 * replaces the process-wide seams and the dialog answerer, saves a service location and login in
 * the settings, warms up the server library with one session, resets it and then logs in the data
 * module. Links and dialog texts that pass through the hooks end up in m_opened and m_messages,
 * where a test can read them. The hooks capture the fixture, so the destructor clears them before
 * those lists go away.
 */
#pragma once

// A logged-in data module over the test services as a server library, for
// the product details and manufacturers tests.
#include "ServerLibraryControl.h"

#include "BrowserUi.h"
#include "SampleAccounts.h"
#include "fMain.h"
#include "kxSessionManager.h"
#include "kxUsers_Intf.h"
#include "MachineSettings.h"
#include "qelSettings.h"
#include "TestApplicationData.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uServiceLocation.h"
#include "widgets/TaskDialog.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {

class ProductServicesTest : public ::testing::Test {
protected:
    ProductServicesTest() : m_control(PRODUCT_DETAILS_SERVER_DLL, "VehicleDataTestControl")
    {
        ApplicationDataSeams() = {};
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        MainFormSeams().OpenLink = [this](const QUrl &url) { m_opened << url.toString(QUrl::FullyEncoded); };
        // Every dialog is answered with OK at once, so no test waits for a click.
        TaskDialog::SetAnswerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
            m_messages << dialog.Content();
            return TaskDialogResult{mrOk};
        });
        const QString location = QStringLiteral(PRODUCT_DETAILS_SERVER_DLL);
        TqelSettings settings;
        settings.SetRootKey(HKEY_CURRENT_USER);
        settings.SetKeyPath(QStringLiteral("Software\\Quellton, Inc.\\KORV\\"));
        settings.SetBoolean(QStringLiteral("DefaultService"), false);
        settings.SetString(QStringLiteral("ServiceLoc"), location);
        StoreLastLogin(settings, QString::fromUtf16(testsvc::SampleUserName),
                       QString::fromUtf16(testsvc::SamplePassword));
        settings.Save();
        kxUsers_Intf_Initialize();
        {
            // The services start with their first request.
            TkxSessionManager session;
            session.SetLocation(location);
            // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed login is
            // recorded and construction goes on.
            EXPECT_TRUE(session.Login(GetApplicationId(), QString::fromUtf16(testsvc::SampleUserName),
                                      QString::fromUtf16(testsvc::SamplePassword)));
            session.Logout();
        }
        // The reset follows the warm-up session and precedes TryLogin, so the module under test
        // logs in to a library that has just been reset.
        m_control(QStringLiteral("reset"));
        RegisterBrowserStateUi();
        m_data = MakeApplicationData();
        EXPECT_TRUE(TryLogin(*m_data));
    }
    ~ProductServicesTest() override
    {
        m_data.reset();
        TaskDialog::SetAnswerer({});
        MainFormSeams() = {};
        ApplicationDataSeams() = {};
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ServerLibraryControl m_control;
    std::unique_ptr<IApplicationServices> m_data;
    QStringList m_opened;    // links handed to the desktop
    QStringList m_messages;  // message boxes shown
};

} // namespace korv::test
