// Every window of the back office opens at a size that shows its controls
// and captions whole, within the screen's work area. CTest runs this on
// the offscreen screen (800 by 600) and on screens of 1024 by 768, 1280 by
// 800 and 1600 by 1000 (offscreen-*.json).

#include "WindowSizesFixture.h"
#include "uTransactionLines.h"
#include "fInventorySelect.h"
#include "fTransactionItems.h"
#include "widgets/FlowPanel.h"

namespace {

// Builds one window after another from a table of factories, checks its frame against the work
// area, then turns it through its tabs and asks CutParts for anything not shown whole. A failed
// check is reported under the window's name and the run goes on with the next window.
TEST_F(WindowSizesTest, EveryWindowShowsItsContentWholeWithinTheWorkArea)
{
    // The table holds factories, not windows, so a window is made when its turn comes and is gone
    // before the next one opens. The entries that capture this need the fixture's Editor or
    // m_data.
    const struct {
        const char *Name;
        std::function<std::unique_ptr<QWidget>()> Make;
    } windows[] = {
        {"New Estimate", [this] { return Editor(u"Estimate"_s); }},
        {"New Work Order", [this] { return Editor(u"Work Order"_s); }},
        {"New Invoice", [this] { return Editor(u"Invoice"_s); }},
        {"Appointment", [this] { return Editor(u"Work Order"_s, true); }},
        {"Receive Payments", [] { return std::make_unique<TReceivePaymentsForm>(nullptr); }},
        {"Charge Credit Card", [] { return std::make_unique<TChargeCardForm>(nullptr); }},
        {"New Customer",
         [this] {
             // PrepareNew runs before the form is handed back, so the window is measured in the
             // state it has for a new customer. The returned pointer converts to the base widget's
             // pointer that the table asks for.
             auto form = std::make_unique<TCreateCustomerForm>(*m_data, nullptr);
             form->PrepareNew();
             return form;
         }},
        {"Work Order Lookup", [] { return std::make_unique<TWorkOrderLookupForm>(); }},
        {"Check Schedule", [] { return std::make_unique<TCheckScheduleForm>(); }},
        {"Technician History", [] { return std::make_unique<TInstallerReportSettingsForm>(); }},
        {"Payment History", [] { return std::make_unique<TPaymentReportSettingsForm>(); }},
        {"Transaction History", [] { return std::make_unique<TTransactionReportSettingsForm>(); }},
        {"NPD Report", [] { return std::make_unique<TNPDReportForm>(); }},
        {"Default Technicians", [] { return std::make_unique<TDefaultInstallersForm>(); }},
        {"Options", [] { return std::make_unique<TSchedulingOptionsForm>(); }},
        {"Options: QuickBooks", [] { return Options<TQuickBooksOptions>(); }},
        {"Options: Company File", [] { return QuickBooksOptions<TQuickBooksGeneralOptions>(); }},
        {"Options: Time Outs", [] { return QuickBooksOptions<TQuickBooksTimeOutOptions>(); }},
        {"Options: QuickBooks Advanced", [] { return QuickBooksOptions<TQuickBooksAdvancedOptions>(); }},
        {"Options: Install Bays", [] { return Options<TBayOptions>(); }},
        {"Options: Scheduler", [] { return Options<TSchedulerOptions>(); }},
        {"Options: Print Out", [] { return Options<TPrintOutOptions>(); }},
        {"Options: Work Time", [] { return Options<TWorkDayOptions>(); }},
        {"Options: Activity Control", [] { return Options<TActivityControl>(); }},
        {"QuickBooks Setup Wizard", [] { return std::make_unique<TQuickBooksWizardForm>(); }},
        {"Connect to QuickBooks", [] { return std::make_unique<TRemoteConnectionForm>(); }},
        {"Merchant Connection", [] { return std::make_unique<TMerchantConnectionForm>(); }},
        {"Merchant Session", [] { return std::make_unique<TMerchantSessionForm>(); }},
    };
    QScreen *screen = QGuiApplication::primaryScreen();
    // The available geometry leaves out what the desktop keeps for itself, such as a task bar, so
    // a window behind one would fail.
    const QRect work = screen->availableGeometry();
    for (const auto &entry : windows) {
        SCOPED_TRACE(entry.Name);
        std::unique_ptr<QWidget> window = entry.Make();
        window->show();
        // The second round gives work queued by the first, such as a further layout pass, a chance
        // to run before anything is measured.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The frame geometry includes the title bar and borders, where the system draws them, so
        // those must be on the screen too.
        EXPECT_TRUE(work.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        // Where the whole content fits the screen, nothing of it is cut, on
        // any tab.
        QList<QTabWidget *> tabs = window->findChildren<QTabWidget *>();
        // A tab widget counts when it is visible and shows its tab bar, that is, when a user could
        // turn its pages. Visibility is known only once the window is shown, which is why this
        // follows show().
        tabs.removeIf([](QTabWidget *t) { return !t->isVisible() || t->tabBar()->isHidden(); });
        // With no such tab widget the loop still runs once, for the window as it stands. With
        // several, the pages of the first one found are turned.
        const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
        for (int page = 0; page < pages; ++page) {
            if (!tabs.isEmpty()) {
                tabs.first()->setCurrentIndex(page);
                QCoreApplication::processEvents();
            }
            // A window without a layout has no size hint to ask for, so its own size stands for
            // its content.
            QSize content = window->size();
            if (QLayout *layout = window->layout()) {
                content = layout->totalSizeHint();
                // Wrapped text needs more height the narrower it gets, so the hint alone can be
                // too low. If the hint says 300 but the layout needs 340 at the window's present
                // width, 340 counts.
                if (layout->hasHeightForWidth())
                    content.setHeight(qMax(content.height(), layout->totalHeightForWidth(window->width())));
            }
            // Asked again on each page, after the page has been turned and its layout has settled.
            const QSize room = FitToContent(window.get())->Room();
            // Being too large in one direction is enough to skip the page, as scrolling then hides
            // part of it by design. The other pages are still checked.
            if (content.width() > room.width() || content.height() > room.height())
                continue;   // this screen is too small for it: it scrolls
            const QStringList cut = CutParts(window.get());
            EXPECT_TRUE(cut.isEmpty())
                << cut.join(u"\n"_s).toStdString() << "\n"
                << (tabs.isEmpty() ? std::string() : tabs.first()->tabText(page).toStdString()) << " at "
                << window->width() << "x" << window->height() << " on " << work.width() << "x" << work.height();
        }
        window->close();
    }
}

// The options dialog opened at its default size and then turned, by its
// panels, to a QuickBooks topic (the company file in a deep folder, the
// advanced options) shows it whole: no scroll bar, every sentence and
// control within it.
TEST_F(WindowSizesTest, TheQuickBooksTopicsFitTheOptionsDialogAsItOpened)
{
    // Each topic gets a dialog of its own, so the size left by one topic can't help or harm the
    // next.
    for (const char *topic : {"GeneralPanel", "AdvancedPanel"}) {
        SCOPED_TRACE(topic);
        TSchedulingOptionsForm form;
        form.show();
        QCoreApplication::processEvents();
        // Taken before the first click, as the size that both clicks must leave unchanged.
        const QSize opened = form.size();
        // The order matters: the topic's panel is looked up after the click on the QuickBooks
        // panel has been handled, so it can be found in the frame which that click opens.
        for (const char *panel : {"QuickBooksPanel", topic}) {
            auto *button = form.findChild<FlowPanel *>(QString::fromLatin1(panel));
            ASSERT_NE(button, nullptr) << panel;
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(form.size(), opened);
        auto *scroll = form.findChild<QScrollArea *>(u"FrameScrollArea"_s);
        ASSERT_NE(scroll, nullptr);
        // A scroll bar's maximum of 0 means that there is nothing to scroll to. A larger value is
        // the number of pixels by which the frame is too wide for the viewport.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
            << "the frame asks for " << scroll->widget()->minimumSizeHint().width() << " of "
            << scroll->viewport()->width();
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0)
            << "the frame asks for " << scroll->widget()->minimumSizeHint().height() << " of "
            << scroll->viewport()->height() << " at " << form.width() << "x" << form.height();
        // Scroll bars at rest don't prove that texts are whole, since a label can be squeezed
        // inside a frame that fits. CutParts looks for that.
        const QStringList cut = CutParts(&form);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u"\n"_s).toStdString() << "\nat " << form.width() << "x"
                                   << form.height();
    }
}

// The customer drop-down of a transaction and of Receive Payments opens as
// wide as its shown columns need, as far as the screen allows, and shows
// every column caption whole; again each time a letter's rows load into
// the open drop-down.
TEST_F(WindowSizesTest, TheCustomerDropDownShowsItsColumnsWithinTheScreen)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &entry : CustomerDropDownWindows()) {
        SCOPED_TRACE(entry.first);
        std::unique_ptr<QWidget> window = entry.second();
        window->show();
        QCoreApplication::processEvents();
        TDropDownEdit *edit = nullptr;
        // A window can hold several drop-down edits, some perhaps without a popup yet, so the one
        // wanted is known by the object name of its popup. If more than one matched, the last
        // would be taken.
        for (TDropDownEdit *candidate : window->findChildren<TDropDownEdit *>()) {
            if (candidate->PopupWidget() && candidate->PopupWidget()->objectName() == u"CustomerSelect"_s)
                edit = candidate;
        }
        ASSERT_NE(edit, nullptr);
        edit->ShowPopup();
        QCoreApplication::processEvents();
        auto *picker = qobject_cast<TCustomerSelectPage *>(edit->PopupWidget());
        ASSERT_NE(picker, nullptr);
        // The empty letter checks the drop-down as it first opens. The other letters are clicked
        // without closing it, so each one starts from the width that the rows before it left
        // behind.
        for (const QString &letter : {QString(), u"J"_s, u"B"_s, u"Z"_s}) {
            SCOPED_TRACE(letter.toStdString());
            if (!letter.isEmpty()) {
                // As a user clicks it: scrolled into view first.
                TLetterButton *button = picker->LetterButton(letter);
                // Walks from the button up through all its parents, so that scroll areas nested in
                // one another are each moved to show it.
                for (QWidget *w = button; w; w = w->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(w))
                        area->ensureWidgetVisible(button);
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
                // A letter without rows would leave the content widths below with nothing to test.
                ASSERT_GT(picker->Model()->rowCount(), 0);
            }
            // The click on a letter must not have closed the drop-down, or the geometry read next
            // would mean nothing.
            ASSERT_TRUE(edit->IsPopupVisible());
            // The picker is a page inside the popup. Its top-level window is what has a place on
            // the screen.
            const QWidget *popup = picker->window();
            EXPECT_TRUE(work.contains(popup->geometry()))
                << popup->x() << "," << popup->y() << " " << popup->width() << " min "
                << popup->minimumSizeHint().width() << " asked " << edit->PopupSize().width();
            const QTreeView *tree = picker->CustomerTreeList();
            // Two outcomes are right, depending on the screen. If the columns ask for a popup 900
            // wide, a work area of 1024 must show them without scrolling, while on one of 800 the
            // popup must be exactly 800 wide and may scroll.
            if (edit->PopupWidthFor(picker->WidthShowingColumns()) <= work.width())
                EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "the shown columns fit the screen";
            else
                EXPECT_EQ(popup->width(), work.width()) << "the drop-down takes the whole screen's width";
            const QHeaderView *header = tree->header();
            for (int column = 0; column < header->count(); ++column) {
                if (!header->isSectionHidden(column)) {
                    const std::string caption = header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
                    // The section's size hint is the width its caption needs, so a smaller section
                    // would cut the caption.
                    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << caption;
                    // The cast is needed to compile: sizeHintForColumn is public in
                    // QAbstractItemView but protected in QTreeView. The call is virtual, so the
                    // tree's own version still answers.
                    const int content = static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(column);
                    EXPECT_GE(header->sectionSize(column), content) << caption;
                }
            }
        }
        edit->HidePopup();
        window->close();
    }
}

// The line grid's item drop-down shows its columns whole, as wide as the
// screen allows, and stays on the screen: under a line near the screen's
// bottom it opens upward or shorter.
TEST_F(WindowSizesTest, TheItemDropDownShowsItsColumnsWithinTheScreen)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    std::unique_ptr<QWidget> editor = Editor(u"Invoice"_s);
    editor->show();
    QCoreApplication::processEvents();
    auto *items = editor->findChild<TTransactionItemsFrame *>();
    ASSERT_NE(items, nullptr);
    // The editor's grid at the top of the screen, then near its bottom.
    for (const int lift : {0, 1}) {
        SCOPED_TRACE(lift ? "near the bottom" : "at the top");
        // Read anew in each pass, because the pass before moved the editor.
        const QPoint grid = items->mapToGlobal(QPoint(0, 0));
        // Moves the editor by the distance between where the grid is and where it should be. With
        // a work area from 0 to 599 and the grid at 200, the first pass moves by -160 to put the
        // grid at 40, and from there the second moves by 499 to put it at 539. The editor itself
        // may then reach past the screen, as only its drop-down is checked.
        editor->move(editor->pos() + QPoint(0, lift ? work.bottom() - 60 - grid.y() : work.top() - grid.y() + 40));
        QCoreApplication::processEvents();
        // The cell is focused first, so the drop-down opens under the item name of the first line.
        items->FocusLine(0, TTransactionLineModel::ItemNameColumn);
        items->OpenItemDropDown();
        QCoreApplication::processEvents();
        ASSERT_NE(items->DropDown(), nullptr);
        const QWidget *popup = items->DropDown();
        EXPECT_TRUE(work.contains(popup->geometry()))
            << popup->x() << "," << popup->y() << " " << popup->width() << "x" << popup->height();
        QTreeView *tree = items->InventorySelect()->InventoryTreeList();
        const QHeaderView *header = tree->header();
        for (int column = 0; column < header->count(); ++column) {
            // The description column is exempt from the width checks and may be narrower than its
            // text.
            if (header->isSectionHidden(column) || column == TInventorySelectPage::DescriptionColumn)
                continue;
            const std::string caption = header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << caption;
            EXPECT_GE(header->sectionSize(column), static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(column))
                << caption;
        }
        // A drop-down that already takes the full width has no more room to give, so it may scroll
        // sideways. A narrower one has no reason to.
        if (popup->width() < work.width()) {
            EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "the shown columns fit";
        }
        // Closed before the next pass moves the editor, so the drop-down is placed afresh for the
        // new position.
        items->CloseDropDown();
    }
}

// A window opens at least as wide as it was made to be: the charge dialog
// fitted to its content alone came out narrower and elided its title.
TEST_F(WindowSizesTest, TheChargeDialogKeepsItsLeastWidth)
{
    TChargeCardForm charge(nullptr);
    // Read before the dialog is shown, so it is the width the dialog was made with, whatever
    // showing it does.
    const int least = charge.minimumWidth();
    charge.show();
    QCoreApplication::processEvents();
    const int room = QGuiApplication::primaryScreen()->availableGeometry().width();
    // On a screen narrower than the least width, the dialog need only fill the screen.
    EXPECT_GE(charge.width(), qMin(least, room));
    // Compares against the title measured in the dialog's own font, which catches a dialog too
    // narrow for its caption even if its least width were set too low.
    EXPECT_GE(charge.width(), charge.fontMetrics().horizontalAdvance(charge.windowTitle()));
}

} // namespace
