// korv's main window with every area registered as the program registers
// them: each action it shows can be enabled, and the set-up wizard opens
// from its button.

#include "QStringPrinter.h"
#include "StoredSampleLogin.h"

#include "KorvSubsystems.h"
#include "QuickBooksStatus.h"
#include "fLogin.h"
#include "fMain.h"
#include "kxSessionManager.h"
#include "uApplicationDataSeams.h"
#include "uApplicationServices.h"
#include "widgets/PrintingSystem.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

// Actions whose enabling follows the page, the focus, the history or the
// machine rather than what is registered; each has its own tests.
const QSet<QString> ActionsWithTheirOwnRule = {
    "PrintAction",     "SearchAction",      "UndoAction",   "RedoAction",    "CutAction",
    "CopyAction",      "PasteAction",       "DeleteAction", "SelectAllAction", "RefreshAction",
    "BackAction",      "ForwardAction",     "AddFavoriteAction", "TranslateAction",
};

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

TEST_F(KorvActionsTest, EveryShownActionIsEnabledInSomeState)
{
    m_form = std::make_unique<TMainForm>();
    ASSERT_TRUE(ApplicationServices()->GetSessionManager()->LoggedIn());
    QSet<QString> shown, enabled;
    for (bool quickBooks : {false, true}) {
        SetQuickBooks(quickBooks);
        for (QAction *action : Actions()) {
            if (!action->isVisible())
                continue;
            shown << action->objectName();
            if (action->isEnabled())
                enabled << action->objectName();
        }
    }
    ASSERT_GT(shown.size(), 50);
    for (const QString &name : shown)
        EXPECT_TRUE(enabled.contains(name) || ActionsWithTheirOwnRule.contains(name)) << name.toStdString();
    // The QuickBooks actions wait for it.
    SetQuickBooks(false);
    EXPECT_FALSE(m_form->Action("QuickBooksWizardAction")->isEnabled());
    EXPECT_FALSE(m_form->Action("NewInvoiceAction")->isEnabled());
}

TEST_F(KorvActionsTest, TheSetUpWizardOpensFromItsButton)
{
    m_form = std::make_unique<TMainForm>();
    SetQuickBooks(true);
    QAction *wizard = m_form->Action("QuickBooksWizardAction");
    ASSERT_TRUE(wizard->isEnabled());
    // Whatever dialog comes up is recorded and cancelled, which the wizard
    // confirms.
    m_answer = mrYes;
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog && dialog->isVisible() && !dialog->property("korvTestSeen").toBool()) {
                dialog->setProperty("korvTestSeen", true);
                opened << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        }
    });
    closer.start(20);
    wizard->trigger();
    closer.stop();
    EXPECT_EQ(opened, QStringList{"korv::TQuickBooksWizardForm"});
}

} // namespace
} // namespace korv::test
