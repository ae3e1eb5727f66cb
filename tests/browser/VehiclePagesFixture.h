/*
 * Prepares a process in which the main window can log in unattended, then records what the window
 * does. The constructor replaces process-wide seams and stores the login, a test calls CreateForm
 * to build the window, and the destructor takes the window down and resets the seams. Dialogs are
 * recorded and answered from construction on; remote calls, announced vehicles and model reloads
 * are recorded only once CreateForm has connected them.
 */
#pragma once

// The main window logged in as the sample user against the test services
// of the data module's tests (a server library), with a receiver that
// counts the vehicles announced.

#include "QStringPrinter.h"
#include "StoredSampleLogin.h"

#include "BrowserUi.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "fLogin.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "kxCommon_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxSessionManager.h"
#include "qelStringFuncs.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "widgets/TaskDialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {

class VehiclePagesFixture : public ::testing::Test {
protected:
    VehiclePagesFixture()
        : m_answerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              m_dialogs << dialog.Instruction() + dialog.Content();
              return TaskDialogResult{mrOk};
          })
    {
        // The static runs the registration once per process, though a fixture is built for every
        // test; the comma expression only gives it a bool to initialize.
        static const bool registered = (RegisterBrowserUi(), true);
        Q_UNUSED(registered);
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        MainFormSeams().ListenForVehicleRequests = false;
        MainFormSeams().FillSelectorsAtStart = false;
        TLoginForm::SetAnswerer([](TLoginForm &) {
            ADD_FAILURE() << "the stored login works";
            return 0;
        });
        StoreSampleLogin(QStringLiteral(VEHICLES_SERVER_DLL));
    }
    ~VehiclePagesFixture() override
    {
        // The window goes before the resets, so its teardown still runs with the seams it was
        // created under.
        m_form.reset();
        MainFormSeams() = {};
        ApplicationDataSeams() = {};
        TLoginForm::SetAnswerer({});
    }

    void CreateForm()
    {
        m_form = std::make_unique<TMainForm>();
        // A failed ASSERT leaves CreateForm only, so the recorders below then stay unconnected
        // while the test body goes on.
        ASSERT_TRUE(ApplicationServices()->GetSessionManager()->LoggedIn());
        QObject::connect(ApplicationServices()->GetContext(), &TkxApplicationContext::RemoteCallLogged,
                         [this](const QString &method) { m_calls << method; });
        m_listener.OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
            if (code == VehicleSelectedCode)
                m_announced << MessageObject<kxVehicle2>(code, object)->VehicleID;
            else if (code == ModelsReloadedCode)
                ++m_reloads;
        };
        ApplicationServices()->GetMessageDispatcher()->AddReceiver(&m_listener);
    }

    // Counts what reaches a page's own receiver, then lets the page handle it.
    void CountPageMessages(TkxMessageReceiver *receiver, QList<int> &codes)
    {
        // The page's handler is copied into the new one, which holds codes by reference, so the
        // list must outlive the receiver's use of it.
        auto handler = receiver->OnMessage;
        receiver->OnMessage = [handler, &codes](int code, const std::any &object, TkxMessageReceiver *sender) {
            codes << code;
            handler(code, object, sender);
        };
    }

    int SelectedVehicleId() const { return BrowserState()->GetSelectedVehicle()->VehicleID; }

    QStringList m_dialogs;
    ScopedTaskDialogAnswerer m_answerer;
    QStringList m_calls;
    QList<int> m_announced;
    int m_reloads = 0;
    TkxMessageReceiver m_listener;
    std::unique_ptr<TMainForm> m_form;
};

} // namespace korv::test
