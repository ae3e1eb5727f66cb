#pragma once

// korv's main window with every area registered as the program does it,
// logged in against the test services as a server library.

#include "QStringPrinter.h"
#include "StoredSampleLogin.h"

#include "ClientHomes.h"
#include "KorvSubsystems.h"
#include "QuickBooksStatus.h"
#include "RegistryHive.h"
#include "fHome.h"
#include "fLogin.h"
#include "fMain.h"
#include "fNavigatorBase.h"
#include "fProducts.h"
#include "qelEditFuncs.h"
#include "widgets/GizmoHeader.h"
#include "widgets/DataGrid.h"
#include "widgets/GizmoPanel.h"
#include "fTransactionSelect.h"
#include "kxSessionManager.h"
#include "uApplicationDataSeams.h"
#include "qelSettings.h"
#include "uApplicationServices.h"
#include "uVehicleSelectors.h"
#include "uWebBrowserEx.h"
#include "widgets/NavigationBar.h"
#include "widgets/PrintingSystem.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonApplicationMenu.h"
#include "widgets/TaskDialog.h"
#include "widgets/WebEngineModule.h"
#include "widgets/WebView.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <thread>

namespace korv::test {
namespace {

// What the web engine needs before the application object exists, as
// korv's main does it; the engine itself is loaded only by the test that
// shows web pages.
const bool g_webEnginePrepared = (PrepareWebEngine(), true);

class KorvActionsTest : public ::testing::Test {
protected:
    KorvActionsTest()
        : m_answerer([this](const TaskDialog &) -> std::optional<TaskDialogResult> { return TaskDialogResult{m_answer}; })
    {
        static const bool registered = (RegisterKorvSubsystems(), true);
        Q_UNUSED(registered);
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        MainFormSeams().ListenForVehicleRequests = false;
        MainFormSeams().FillSelectorsAtStart = false;
        MainFormSeams().Sleep = [](int) {};
        PrintingSeams().InstalledPrinters = [] { return QStringList({"Office"}); };
        TLoginForm::SetAnswerer([](TLoginForm &) {
            ADD_FAILURE() << "the stored login works";
            return 0;
        });
        StoreSampleLogin(QStringLiteral(VEHICLES_SERVER_DLL));
    }
    ~KorvActionsTest() override
    {
        m_form.reset();
        QuickBooksStatus() = {};
        MainFormSeams() = {};
        PrintingSeams() = {};
        ApplicationDataSeams() = {};
        TLoginForm::SetAnswerer({});
    }

    // The window's actions shown and enabled with QuickBooks installed and
    // configured, or not.
    void SetQuickBooks(bool present)
    {
        QuickBooksStatus().IsQuickBooksConfigured = [present] { return present; };
        QuickBooksStatus().IsQuickBooksInstalled = [present] { return present; };
        m_form->ApplySettings();
        m_form->UpdateActions();
    }

    QList<QAction *> Actions() const
    {
        QList<QAction *> actions;
        // The window's own actions; pages and frames keep theirs lower down.
        for (QAction *action : m_form->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            if (action->objectName().endsWith(QLatin1String("Action")))
                actions << action;
        return actions;
    }

    // What every question is answered.
    int m_answer = mrOk;
    ScopedTaskDialogAnswerer m_answerer;
    std::unique_ptr<TMainForm> m_form;
};

} // namespace
} // namespace korv::test
