// korv's main window with every area registered as the program registers
// them: each action it shows can be enabled, the set-up wizard opens from
// its button, and the window answers while a slow home page loads.

#include "KorvActionsFixture.h"
#include "EventHTTPServer.h"

namespace korv::test {
namespace {

// Actions whose enabling follows the page, the focus, the history or the
// machine rather than what is registered; each has its own tests.
const QSet<QString> ActionsWithTheirOwnRule = {
    "PrintAction",     "SearchAction",      "UndoAction",   "RedoAction",    "CutAction",
    "CopyAction",      "PasteAction",       "DeleteAction", "SelectAllAction", "RefreshAction",
    "BackAction",      "ForwardAction",     "AddFavoriteAction", "TranslateAction",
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

// Of the navigation groups' frames, only the vehicle tree and the favourites
// (filled at start) are made with the window; the others when first opened
// or looked up, and then with the stored settings like the rest.
TEST_F(KorvActionsTest, NavigationFramesAreMadeWhenFirstNeeded)
{
    m_form = std::make_unique<TMainForm>();
    SetQuickBooks(true);
    NavigationBar *bar = m_form->GetNavigationBar();
    const auto made = [bar] {
        QStringList names;
        for (NavigationGroup *group : bar->Groups())
            if (TMainForm::MadeGroupFrame(group))
                names << group->objectName();
        return names;
    };
    EXPECT_EQ(made(), QStringList({"VehiclesGroup", "FavoritesGroup"}));
    EXPECT_TRUE(m_form->Group("InvoicesGroup")->FramePending());

    SelectTransactionTypeSetting.Set(*ApplicationServices()->GetSettings(), QStringLiteral("Invoice"));
    TNavigatorBaseFrame *transactions = TMainForm::GroupFrame(m_form->Group("InvoicesGroup"));
    ASSERT_NE(transactions, nullptr);
    auto *type = transactions->findChild<QComboBox *>("TransactionTypeCombo");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentText(), "Invoice");

    QTest::mouseClick(bar->findChild<QToolButton *>("ProductsGroupButton"), Qt::LeftButton);
    EXPECT_EQ(bar->ActiveGroup(), m_form->Group("ProductsGroup"));
    EXPECT_TRUE(made().contains("ProductsGroup"));
    EXPECT_FALSE(made().contains("PaymentsGroup"));
}

// No ribbon tab widens the window past its screen: on a narrow screen the
// groups reduce and the window keeps to the screen's width.
TEST_F(KorvActionsTest, EveryRibbonTabKeepsTheWindowOnItsScreen)
{
    m_form = std::make_unique<TMainForm>();
    SetQuickBooks(true);
    m_form->show();
    QCoreApplication::processEvents();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    Ribbon *ribbon = m_form->GetRibbon();
    for (RibbonTab *tab : ribbon->Tabs()) {
        SCOPED_TRACE(tab->Caption().toStdString());
        ribbon->SetCurrentTab(tab);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_LE(m_form->minimumSizeHint().width(), work.width());
        EXPECT_LE(m_form->width(), work.width());
    }
}

// In the maximized window every ribbon button shows its caption whole, on
// every tab: a tab short of room gives its buttons two-line captions or
// smaller shapes rather than cutting their text.
TEST_F(KorvActionsTest, EveryRibbonButtonShowsItsCaptionWhole)
{
    m_form = std::make_unique<TMainForm>();
    SetQuickBooks(true);
    m_form->showMaximized();
    QCoreApplication::processEvents();
    Ribbon *ribbon = m_form->GetRibbon();
    for (RibbonTab *tab : ribbon->Tabs()) {
        SCOPED_TRACE(tab->Caption().toStdString());
        ribbon->SetCurrentTab(tab);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        for (RibbonGroup *group : tab->Groups()) {
            for (QToolButton *button : group->Buttons()) {
                if (!button->isVisible() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    continue;
                // A tool button narrower than its size hint elides its text.
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << group->Caption().toStdString() << ": " << button->text().toStdString() << " in "
                    << ribbon->width();
            }
        }
    }
}

// The ribbon's Translate button acts as its shortcut does: with a product's
// row focused, a click shows the translate panel with the focused cell's
// text in it. Closing the panel gives the focus back to the row, so the
// button stays ready; and while another program is active the button keeps
// to the row, so the click that brings korv back translates it.
TEST_F(KorvActionsTest, TheRibbonsTranslateButtonTranslatesTheFocusedCell)
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    m_form->Action("ViewProductsAction")->trigger();
    QAbstractItemView *grid = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *page = m_form->findChild<TProductsPage *>();
            grid = page ? page->ProductsGrid()->View() : nullptr;
            return grid && grid->isVisible() && grid->model()->rowCount() > 0;
        },
        10000));
    QToolButton *translate = m_form->GetRibbon()->findChild<QToolButton *>("TranslateActionButton");
    ASSERT_NE(translate, nullptr);
    m_form->GetRibbon()->SetCurrentTab(m_form->GetRibbon()->Tabs().first());
    GizmoPanel *panel = m_form->TranslatePanel();
    ASSERT_TRUE(panel->isHidden());
    const QRect row = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 2000));
    const QString cell = grid->currentIndex().data().toString();
    ASSERT_FALSE(cell.isEmpty());
    const auto translateByClick = [&] {
        QTest::mouseMove(translate);
        QTest::mouseClick(translate, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isHidden(); }, 2000));
        EXPECT_EQ(GetControlText(m_form->TranslateFrame()->PhraseBox()), cell);
        QTest::mouseClick(panel->Header()->CloseButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isHidden(); }, 2000));
    };
    for (const char *round : {"first click", "after closing the panel"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return translate->isVisible() && translate->isEnabled(); }, 2000));
        ASSERT_NO_FATAL_FAILURE(translateByClick());
    }

    SCOPED_TRACE("clicked while another program is active");
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::focusWidget(); }, 2000));
    m_form->UpdateActions();
    EXPECT_TRUE(translate->isEnabled());
    // The click activates the window and is then delivered, before the
    // window's next look at its actions.
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(grid->hasFocus());
    ASSERT_NO_FATAL_FAILURE(translateByClick());
}

TEST_F(KorvActionsTest, TheWindowAnswersWhileASlowHomePageLoads)
{
    ASSERT_TRUE(g_webEnginePrepared);
    // The content host holds the client home pages for four seconds.
    testsvc::THTTPRoutes routes;
    testsvc::InstallClientHomes(routes, std::chrono::seconds(4));
    testsvc::TEventHTTPServer http(std::move(routes), {}, 1024 * 1024);
    const int port = http.Start("127.0.0.1", 0);
    const QStringList korvKey = {"Software", "Quellton, Inc.", "KORV"};
    RegistryHive *machine = RegistryHive::ForRoot(HKEY_LOCAL_MACHINE);
    const RegValue contentHost = *machine->Value(korvKey, "ContentHost");
    machine->SetValue(korvKey, RegValue::FromString("ContentHost", QStringLiteral("127.0.0.1:%1").arg(port)));
    const WebViewFactory previous = SetWebViewFactory({});
    const auto restore = qScopeGuard([&] {
        m_form.reset();
        SetWebViewFactory(previous);
        machine->SetValue(korvKey, contentHost);
        http.Stop();
    });
    UseWebEngineModule(QStringLiteral(KORV_WEBENGINE_MODULE));
    MainFormSeams().FillSelectorsAtStart = true;

    m_form = std::make_unique<TMainForm>();
    m_form->show();
    auto *home = m_form->findChild<THomePage *>();
    ASSERT_NE(home, nullptr);
    TWebBrowserEx *browser = home->WebBrowser();
    // The engine starts behind the placeholder once the window is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->ExistingView() != nullptr; }, 10000));
    EXPECT_TRUE(browser->ShowsPlaceholder());

    // Meanwhile the ribbon, its selector bar (on the Installation tab) and
    // the navigation bar answer.
    QTabBar *tabs = m_form->GetRibbon()->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    int installation = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(u'&') == QLatin1String("Installation"))
            installation = i;
    }
    ASSERT_GE(installation, 0);
    ASSERT_NE(tabs->currentIndex(), installation);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(installation).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_form->GetRibbon()->CurrentIndex() == installation; }, 1000));

    QComboBox *makes = nullptr;
    for (TSelectorLevel *level : m_form->findChildren<TSelectorLevel *>()) {
        for (QComboBox *box : level->Boxes()) {
            if (!makes && box->isVisible() && box->isEnabled() && box->count() > 1)
                makes = box;
        }
    }
    ASSERT_NE(makes, nullptr);
    const int chosen = makes->currentIndex() + 1;
    makes->setFocus();
    QTest::keyClick(makes, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return makes->currentIndex() == chosen; }, 1000));

    auto *scheduling = m_form->GetNavigationBar()->findChild<QToolButton *>("SchedulingGroupButton");
    ASSERT_NE(scheduling, nullptr);
    QTest::mouseClick(scheduling, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_form->GetNavigationBar()->ActiveGroup() == m_form->Group("SchedulingGroup"); }, 1000));

    EXPECT_TRUE(browser->ShowsPlaceholder()) << "the page was not held up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser->ShowsPlaceholder(); }, 30000));
}

} // namespace
} // namespace korv::test
