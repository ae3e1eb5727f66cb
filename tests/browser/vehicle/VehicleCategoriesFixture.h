/*
 * Builds the main window on the test service library with a stored login and gives tests short
 * ways to its trees, favourites and folders. The constructor sets the process-wide seams and the
 * settings before Start creates the form, which must come up logged in. Start may be called again
 * as a restart: it replaces the form and sets m_frame and m_data anew, so nodes and frames taken
 * from the earlier form must not be used after it.
 */
#pragma once

// The main window with its Vehicles group on the test services (a server
// library), logged in with the stored sample login.
#include "QStringPrinter.h"

#include "BrowserUi.h"
#include "SafePath.h"
#include "SampleAccounts.h"
#include "StartupChecks.h"
#include "qelSettings.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uServiceLocation.h"
#include "dmDataAbstract.h"
#include "fLogin.h"
#include "fInfo.h"
#include "fForumPost.h"
#include "fMain.h"
#include "fSelect.h"
#include "fVehicleCategories.h"
#include "kxAttributeStructure.h"
#include "kxCategoryFavorites.h"
#include "kxCommon_Intf.h"
#include "kxForumStructure.h"
#include "kxMessageDispatcher.h"
#include "kxSessionManager.h"
#include "kxApplicationContext.h"
#include "uInstallChange.h"
#include "uForumPost.h"
#include "uIntf.h"
#include "uVehicleSelectors.h"
#include "widgets/GizmoHeader.h"
#include "widgets/NavigationBar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace korv {
namespace {

using namespace Qt::Literals::StringLiterals;

// Googletest makes a new object for each test, so each one gets a new window, while the seams are
// shared by the whole process.
class VehicleCategoriesTest : public ::testing::Test {
protected:
    VehicleCategoriesTest()
    {
        // A static local is initialised once, so the registration runs a single time however many
        // tests construct the fixture.
        static const bool registered = [] {
            RegisterBrowserUi();
            return true;
        }();
        (void)registered;
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        StartupCheckSeams().CheckForUpdates = [] {};
        MainFormSeams().ListenForVehicleRequests = false;
        MainFormSeams().FillSelectorsAtStart = false;
        MainFormSeams().Sleep = [](int) {};
        // Runs only when the login form asks for an answer, which the stored login should make
        // needless, so being called at all fails the test.
        TLoginForm::SetAnswerer([](TLoginForm &) {
            ADD_FAILURE() << "the stored login works";
            return 0;
        });
        {
            // The inner scope ends this settings object before Start builds the form.
            TqelSettings settings;
            settings.SetRootKey(HKEY_CURRENT_USER);
            settings.SetKeyPath(QString::fromUtf16(ProgramKey));
            settings.SetBoolean(u"DefaultService"_s, false);
            settings.SetString(u"ServiceLoc"_s, QStringLiteral(VEHICLE_TREE_SERVER_DLL));
            StoreLastLogin(settings, QString::fromUtf16(testsvc::SampleUserName),
                           QString::fromUtf16(testsvc::SamplePassword));
        }
        Start();
    }
    ~VehicleCategoriesTest() override
    {
        // The form goes first, while the seams it was built with are still in place.
        m_form.reset();
        MainFormSeams() = {};
        ApplicationDataSeams() = {};
        TLoginForm::SetAnswerer({});
    }

    // The assertions need a function that returns void, so they stand here and not in the
    // constructor.
    void Start()
    {
        // Without this the old window would live until the new one was complete, as the assignment
        // destroys it only afterwards.
        m_form.reset();
        m_form = std::make_unique<TMainForm>();
        m_frame = qobject_cast<TVehicleCategoriesFrame *>(m_form->VehicleCategoriesFrame());
        ASSERT_TRUE(m_frame);
        m_data = ApplicationServices();
        ASSERT_TRUE(m_data->GetSessionManager()->LoggedIn());
    }
    void Show(int vehicleId) { BrowserState()->ShowVehicle(vehicleId); }
    TCategoryTree *Tree() const { return m_frame->CategoryTree(); }
    TCategoryTree *Common() const { return m_frame->CommonInstallsTree(); }
    // The node a value designates, through a favourite of that value.
    TCategoryNode *Designated(const QString &value)
    {
        // Only the path is set, so the lookup rests on the code alone, such as "AC;26010". Null
        // means that no node matches.
        TkxCategoryFavorite favorite;
        favorite.SetCategoryPath(value);
        return m_frame->FindFavoriteNode(&favorite);
    }
    // Drops the selected node of `source` on the favourites tree.
    void DropOnFavorites(TCategoryTree *source)
    {
        // Both events only point to this data, so it has to outlive them.
        std::unique_ptr<QMimeData> mime(source->CreateDragData());
        QWidget *target = m_frame->FavoritesTree()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
    }
    // Built from the title of the shown vehicle, so call it after Show. It ends in a slash, ready
    // for a project's name.
    QString InstallsFolder() { return m_data->GetInstallsFolder() + SafeFolderName(BrowserState()->GetVehicleTitle()) + u'/'; }

    std::unique_ptr<TMainForm> m_form;
    TVehicleCategoriesFrame *m_frame = nullptr;
    IApplicationServices *m_data = nullptr;
};

} // namespace
} // namespace korv
