/*
 * Sets up a real TMainForm for tests and records what it does. The constructor replaces
 * process-wide hooks and stores a login before any window exists, CreateForm builds the window and
 * attaches the recorders, and the destructor puts the hooks back. A test calls CreateForm first,
 * because the helpers that read or change the selectors go through m_form, which is null until
 * then. Dialog texts, remote calls and announced vehicle ids pile up in lists that the tests
 * compare and clear between steps.
 */
#pragma once

// The main window with its vehicle selector bar against the test vehicle
// service over the sample content (a server library), logged in as the
// sample user.

#include "QStringPrinter.h"
#include "StoredSampleLogin.h"

#include "BrowserUi.h"
#include "MachineSettings.h"
#include "PrivateMessage.h"
#include "Registry.h"
#include "SampleAccounts.h"
#include "dmApplication.h"
#include "fLogin.h"
#include "fMain.h"
#include "kxApplicationContext.h"
#include "kxCommon_Intf.h"
#include "kxMessageDispatcher.h"
#include "kxSessionManager.h"
#include "kxVehicleList.h"
#include "qelHistory.h"
#include "qelStringFuncs.h"
#include "uVehicleSelectors.h"
#include "uVehicleState.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonApplicationMenu.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

class SelectorBarTest : public ::testing::Test {
protected:
    SelectorBarTest()
        : m_answerer([this](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
              m_dialogs << dialog.Instruction() + dialog.Content();
              // Each task dialog is answered with OK at once, so none waits for a user; its text
              // is kept for the test to check.
              return TaskDialogResult{mrOk};
          })
    {
        // The vehicles shown are the browser's state.
        RegisterBrowserStateUi();
        ApplicationDataSeams().CheckInternetConnection = [] { return true; };
        MainFormSeams().ListenForVehicleRequests = false;
        TLoginForm::SetAnswerer([](TLoginForm &) {
            ADD_FAILURE() << "the stored login works";
            return 0;
        });
        StoreSampleLogin(QStringLiteral(VEHICLES_SERVER_DLL));
    }
    ~SelectorBarTest() override
    {
        // The window goes first, while the replaced hooks still hold; otherwise its closing could
        // run against the defaults.
        m_form.reset();
        MainFormSeams() = {};
        ApplicationDataSeams() = {};
        TLoginForm::SetAnswerer({});
    }

    // The window with its first fill left to the test, which counts the
    // calls and the announcements from there on.
    void CreateForm(bool fillAtStart = false)
    {
        MainFormSeams().FillSelectorsAtStart = fillAtStart;
        m_form = std::make_unique<TMainForm>();
        ASSERT_TRUE(ApplicationData()->GetSessionManager()->LoggedIn());
        // Connected after the window is built, so remote calls made during its construction are
        // not in m_calls.
        QObject::connect(ApplicationData()->GetContext(), &TkxApplicationContext::RemoteCallLogged,
                         [this](const QString &method) { m_calls << method; });
        m_listener.OnMessage = [this](int code, const std::any &object, TkxMessageReceiver *) {
            // The listener hears the test's own dispatches of this code too, not just the
            // window's.
            if (code == VehicleSelectedCode)
                m_announced << MessageObject<kxVehicle2>(code, object)->VehicleID;
        };
        ApplicationData()->GetMessageDispatcher()->AddReceiver(&m_listener);
    }

    TSelectorLevel *Level(int level) const { return m_form->Selectors()->Selector(level); }
    QStringList Texts() const
    {
        QStringList texts;
        for (int level = 0; level < TVehicleSelectors::LevelCount; ++level)
            texts << Level(level)->Text();
        return texts;
    }
    QStringList Entries(int level) const
    {
        QStringList entries;
        for (int i = 0; i < Level(level)->Count(); ++i)
            entries << Level(level)->EntryCaption(i);
        return entries;
    }
    // As the user picks an entry from the ribbon's box.
    void Choose(int level, const QString &caption)
    {
        QComboBox *box = Level(level)->Boxes().first();
        const int index = box->findText(caption);
        // findText() gives -1 for a missing caption; stopping here keeps that from clearing the
        // box.
        ASSERT_GE(index, 0) << qPrintable(caption);
        box->setCurrentIndex(index);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is
        // emitted by hand.
        emit box->activated(index);
    }

    // Declared before m_answerer, whose callback writes to it, so that it is destroyed after it.
    QStringList m_dialogs;
    ScopedTaskDialogAnswerer m_answerer;
    QStringList m_calls;
    QList<int> m_announced;
    TkxMessageReceiver m_listener;
    std::unique_ptr<TMainForm> m_form;
};

} // namespace
} // namespace korv::test
