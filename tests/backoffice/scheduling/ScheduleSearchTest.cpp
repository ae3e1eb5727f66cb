// The appointment search frames, the scheduler page's search bar and result
// grid, and the Scheduling group's month calendar, against the scheduling
// test service and the QuickBooks stand-in, offscreen.

#include "ScheduleSearchFixture.h"
#include "WindowWithHelp.h"

namespace {

// --- The frames -----------------------------------------------------------------------

TEST_F(ScheduleSearchTest, TheWorkOrderSearchFindsSalesOrdersFirstAndCallsTheServiceOnceWithTheirIds)
{
    TScheduleWorkOrderSearchFrame frame(nullptr);
    QLineEdit *edit = frame.GetSearchEdit();
    EXPECT_EQ(edit->text(), u"Enter Work Order Number"_s);
    EXPECT_EQ(frame.EditTextColor(), QColor(Qt::gray));
    EXPECT_FALSE(frame.CanSearch());

    // 2001, 2002 and 2003: installs 2, 4 and 1 carry their ids.
    edit->setText(u"200"_s);
    // Changed() is 1 while the edit holds something not yet searched for, and goes back to 0 once
    // Search has taken the term.
    EXPECT_EQ(frame.Changed(), 1);
    EXPECT_TRUE(frame.CanSearch());
    frame.Search();
    // Three sales orders match, yet the count is 1: their ids go to the service together, not in a
    // call per order.
    EXPECT_EQ(CallCount(m_calls, u"SearchForScheduledInstalls5"_s), 1);
    EXPECT_EQ(InstallIds(*frame.GetResults()), (QList<int>{1, 2, 4}));
    EXPECT_EQ(frame.GetSearchTerm(), u"200"_s);
    EXPECT_EQ(frame.EditTextColor(), QColor(Qt::blue));
    EXPECT_EQ(frame.Changed(), 0);

    // No sales order: no service call, red, no term; the old results go.
    edit->setText(u"9999"_s);
    frame.Search();
    // The count runs from the start of the test, so a 1 here means the second search made no call
    // of its own.
    EXPECT_EQ(CallCount(m_calls, u"SearchForScheduledInstalls5"_s), 1);
    EXPECT_EQ(frame.GetResults()->Count(), 0);
    EXPECT_FALSE(frame.HasSearchTerm());
    EXPECT_EQ(frame.EditTextColor(), QColor(Qt::red));

    frame.ClearSearch();
    // The prompt after a clear is longer than the one the frame starts with.
    EXPECT_EQ(edit->text(), u"Enter Work Order Number to Search"_s);
    EXPECT_EQ(frame.EditTextColor(), QColor(Qt::gray));
    EXPECT_EQ(frame.Changed(), 0);
}

// Asks FindSalesOrderIds directly first, then makes the sales order query fail under a search
// frame to see what state the exception leaves behind.
TEST_F(ScheduleSearchTest, SalesOrdersComeInQuickBooksOrderAndOtherQuickBooksErrorsPropagate)
{
    const QString connection = m_data->GetConnectionString();
    // The lists are compared unsorted, so the ids must come back in exactly this order.
    EXPECT_EQ(FindSalesOrderIds(connection, u"200"_s),
              QStringList({u"10002-1262304000"_s, u"10003-1262304000"_s, u"10004-1262304000"_s}));
    // An empty number with a customer name searches by customer alone. The request is XML, so the
    // ampersand has to be escaped on its way to match this name.
    EXPECT_EQ(FindSalesOrderIds(connection, QString(), u"Smith & Sons"_s), QStringList({u"10004-1262304000"_s}));
    // No match is an empty list, not an exception; a caller can tell it from a failing QuickBooks.
    EXPECT_TRUE(FindSalesOrderIds(connection, u"nothing like it"_s).isEmpty());

    // Sales order queries get the error reply; for other requests the lambda returns an empty
    // array.
    m_intercept = [](const testsvc::TQBStandInRequest &request) {
        return request.Text.contains(u"SalesOrderQueryRq"_s) ? QByteArray("ERROR 600\nNot installed.") : QByteArray();
    };
    TScheduleWorkOrderSearchFrame frame(nullptr);
    frame.GetSearchEdit()->setText(u" 2001 "_s);
    EXPECT_ANY_THROW(frame.Search());
    // The term was taken before the failure.
    EXPECT_EQ(frame.GetSearchTerm(), u"2001"_s);
    EXPECT_EQ(frame.Changed(), 0);
    // The exception passes through the busy cursor's scope, which must undo itself on the way out,
    // or the wait cursor would stay.
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST_F(ScheduleSearchTest, TextAndVinSearchesKeepTheTrimmedTermAndKeysActOnKeyUp)
{
    TScheduleTextSearchFrame text(nullptr);
    text.show();
    text.activateWindow();
    // Activation arrives through the event loop, and the focus and key steps below depend on it,
    // so the test stops here if it fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&text));
    QLineEdit *edit = text.GetSearchEdit();
    edit->setFocus();
    // Entering the edit takes the prompt away.
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClicks(edit, u"  remote "_s);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(text.GetSearchTerm(), u"remote"_s);
    // 45304: the installer report month's remote start.
    EXPECT_EQ(InstallIds(*text.GetResults()), (QList<int>{1, 3, 39001, 39004, 45304}));
    // Esc clears the search, but the edit still has the focus and so stays empty instead of
    // showing the prompt.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(text.HasSearchTerm());
    EXPECT_TRUE(edit->text().isEmpty());

    TScheduleVinSearchFrame vin(nullptr);
    vin.GetSearchEdit()->setText(u"JHMCP26809C039003"_s);
    vin.Search();
    EXPECT_EQ(InstallIds(*vin.GetResults()), QList<int>{39003});
    vin.ClearSearch();
    // This frame was never shown and its edit has no focus, so clearing brings the prompt back,
    // unlike the text frame above.
    EXPECT_EQ(vin.GetSearchEdit()->text(), u"Enter VIN# to Search"_s);
}

TEST_F(ScheduleSearchTest, TheCustomerSearchSearchesTheChosenCustomersSalesOrders)
{
    // Set before the frame is made, so the frame gets the fake whenever it asks for its picker.
    SetScheduleCustomerPickerFactory([](QWidget *parent) { return std::make_unique<TFakePicker>(parent); });
    TScheduleCustomerSearchFrame frame(nullptr);
    frame.show();
    EXPECT_EQ(frame.GetSearchEdit()->text(), u"Select Customer to Search"_s);

    // Nobody chosen: nothing is searched.
    frame.Search();
    // The prompt standing in the edit must not be taken for a customer's name.
    EXPECT_EQ(CallCount(m_calls, u"SearchForScheduledInstalls5"_s), 0);
    EXPECT_EQ(frame.EditTextColor(), QColor(Qt::red));

    frame.OpenDropDown();
    EXPECT_EQ(TFakePicker::Expanded, 1);
    TFakePicker::Chosen = u"Smith & Sons"_s;
    // The fake never reports a choice by itself, so the test makes the call that a real picker
    // makes when the user chooses.
    frame.CustomerSelect()->OnChosen();
    EXPECT_FALSE(frame.DropDown()->isVisible());
    EXPECT_EQ(frame.GetSearchEdit()->text(), u"Smith & Sons"_s);
    EXPECT_EQ(frame.Changed(), 1);
    frame.Search();
    // Smith & Sons has the one sales order 10004-1262304000, that of work order 2003, and install
    // 1 carries its id.
    EXPECT_EQ(InstallIds(*frame.GetResults()), QList<int>{1});
}

// The program's customer picker in the drop-down: Enter chooses, Esc only
// closes.
TEST_F(ScheduleSearchTest, TheCustomerPickerChoosesWithEnterAndEscCloses)
{
    RegisterScheduleCustomerPicker();
    TScheduleCustomerSearchFrame frame(nullptr);
    frame.show();
    // The cast shows that the registered factory made the program's own picker; a null would
    // otherwise be used on the next line.
    auto *picker = dynamic_cast<TScheduleCustomerPicker *>(frame.CustomerSelect());
    ASSERT_NE(picker, nullptr);
    QTreeView *tree = picker->Page()->CustomerTreeList();

    QTest::mouseClick(frame.findChild<QToolButton *>(u"DropDownButton"_s), Qt::LeftButton);
    ASSERT_TRUE(frame.DropDown()->isVisible());
    // Focus changes queued by the opening are delivered here; a drop-down that closes when it
    // loses the focus would vanish now and not at the click.
    QApplication::processEvents();
    EXPECT_TRUE(frame.DropDown()->isVisible()) << "after the events";
    picker->Page()->ShowNameLetter(u"S"_s);
    EXPECT_TRUE(frame.DropDown()->isVisible()) << "after the fill";
    picker->Page()->SetSelectedCustomerId(QString::fromLatin1(korv::testsvc::qbdemo::CustomerSmith));
    // Smith is already selected in the tree, so the prompt below shows that Esc drops the
    // selection instead of choosing it.
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(frame.DropDown()->isVisible());
    EXPECT_EQ(frame.GetSearchEdit()->text(), u"Select Customer to Search"_s);

    frame.OpenDropDown();
    // Nothing is selected again after reopening: the picker has kept Smith from before the Esc.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(frame.DropDown()->isVisible());
    EXPECT_EQ(frame.GetSearchEdit()->text(), u"Smith & Sons"_s);
    frame.Search();
    EXPECT_EQ(InstallIds(*frame.GetResults()), QList<int>{1});
}

// --- The page's search bar --------------------------------------------------------------

TEST_F(ScheduleSearchTest, TheSearchKindFollowsTheSettingAndWhatCanBeSearched)
{
    // Without the customer picker the customer search is not offered.
    EXPECT_TRUE(m_data->IsQuickBooksConfigured());
    // The kinds are numbers, the same as in the ScheduleSearch setting: 0 is the customer search,
    // 1 the work order search, 2 the VIN search and 3 the text search.
    EXPECT_EQ(Page().GetSearchFrame()->Kind(), 2);
    EXPECT_FALSE(Page().SearchOptionsFrame()->IsOptionOffered(TScheduleSearchOptionsFrame::CustomerOption));
    EXPECT_TRUE(Page().SearchOptionsFrame()->OptionButton(TScheduleSearchOptionsFrame::VINNumberOption)->isChecked());
    // The next Page() call has to build a new page, because the offered options and the first
    // search frame are settled while it is built.
    m_page.reset();

    SetScheduleCustomerPickerFactory([](QWidget *parent) { return std::make_unique<TFakePicker>(parent); });
    // With -1 stored no kind is fixed, and the customer search comes first now that a picker
    // exists.
    Settings().SetInteger(u"ScheduleSearch"_s, -1);
    EXPECT_EQ(Page().GetSearchFrame()->Kind(), 0);
    m_page.reset();

    // Without QuickBooks a stored work order search becomes the VIN search.
    Settings().SetInteger(u"ScheduleSearch"_s, 1);
    Unconfigure();
    EXPECT_EQ(Page().GetSearchFrame()->Kind(), 2);
    // The replacement is written back, so the setting no longer names a search that cannot be run.
    EXPECT_EQ(Settings().GetInteger(u"ScheduleSearch"_s, -1), 2);
    // Only the VIN and text options, at the top, the frame 128 pixels lower.
    TScheduleSearchOptionsFrame &options = *Page().SearchOptionsFrame();
    // The options stand 64 pixels apart, as 16 and 80 below show; the customer and work order
    // options are gone, and 2 * 64 = 128.
    EXPECT_EQ(options.height(), 300 - 128);
    EXPECT_EQ(options.OptionButton(TScheduleSearchOptionsFrame::VINNumberOption)->y(), 16);
    EXPECT_EQ(options.OptionButton(TScheduleSearchOptionsFrame::TextOption)->y(), 80);
    EXPECT_FALSE(options.IsOptionOffered(TScheduleSearchOptionsFrame::WorkOrderOption));
    EXPECT_TRUE(options.OptionLabel(TScheduleSearchOptionsFrame::WorkOrderOption)->isHidden());
}

TEST_F(ScheduleSearchTest, AdvancedShowsTheOptionsUnderItsButtonAndAnOptionReplacesTheFrame)
{
    TSchedulePage &page = Page();
    // The bar: the frame, Search and Advanced right-aligned 4 pixels apart.
    QPointer<TScheduleSearchBaseFrame> first = page.GetSearchFrame();
    // QRect::right() is the last pixel inside, x + width - 1, so a gap of 4 shows as a difference
    // of 5. With Advanced at x = 500, Search ends at 495 and pixels 496 to 499 are free.
    EXPECT_EQ(page.AdvancedButton()->geometry().right(), page.SearchPanel()->width() - 5);
    EXPECT_EQ(page.SearchButton()->geometry().right(), page.AdvancedButton()->x() - 5);
    EXPECT_EQ(first->geometry().right(), page.SearchButton()->x() - 5);
    EXPECT_EQ(page.SearchPanel()->height(), first->GetEditHeight() + 8);

    page.AdvancedAction()->trigger();
    TScheduleSearchOptionsFrame &options = *page.SearchOptionsFrame();
    ASSERT_TRUE(options.isVisible());
    // Mapped to the page because the options frame is placed in the page's coordinates.
    // bottomRight() is still inside the button, hence the extra pixel for the top of the frame.
    const QPoint corner = page.AdvancedButton()->mapTo(&page, page.AdvancedButton()->rect().bottomRight());
    EXPECT_EQ(options.geometry().right(), corner.x());
    EXPECT_EQ(options.y(), corner.y() + 1);
    QTest::mouseClick(options.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    // The close button has to uncheck the action as well: triggering a checkable action toggles
    // it, so one left checked would need two triggers to open the options again.
    EXPECT_FALSE(page.AdvancedAction()->isChecked());

    page.AdvancedAction()->trigger();
    QTest::mouseClick(options.OptionButton(TScheduleSearchOptionsFrame::TextOption), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    EXPECT_FALSE(page.AdvancedAction()->isChecked());
    EXPECT_EQ(page.GetSearchFrame()->Kind(), 3);
    // The QPointer turns null when the old frame is destroyed. Together with the count of one
    // below, this shows that the frame was replaced and not merely hidden behind the new one.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Settings().GetInteger(u"ScheduleSearch"_s, -1), 3);
    EXPECT_EQ(page.findChildren<TScheduleSearchBaseFrame *>().size(), 1);
}

TEST_F(ScheduleSearchTest, OneHitGoesToItsAppointmentAndEnterWithoutAChangeDoesNothing)
{
    TSchedulePage &page = Page();
    QLineEdit *edit = page.GetSearchFrame()->GetSearchEdit();
    edit->setFocus();
    // The edit has been entered but nothing typed, so there is no change to search for and Enter
    // must not reach the service.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(CallCount(m_calls, u"SearchForScheduledInstalls5"_s), 0);
    EXPECT_FALSE(page.SearchAction()->isEnabled());

    // Install 5 starts five days after the anchor.
    SearchFor(u"4S4BRDKC5D3200005"_s);
    EXPECT_EQ(CallCount(m_calls, u"SearchForScheduledInstalls5"_s), 1);
    EXPECT_FALSE(page.SearchGrid()->isVisible());
    EXPECT_TRUE(page.Scheduler()->isVisible());
    // March 15 plus five days: the scheduler has moved to March 20, away from the day Page()
    // selected.
    EXPECT_EQ(page.Scheduler()->SelectedDays().first(), Anchor.addDays(5));
    ASSERT_EQ(page.Scheduler()->SelectedEventIds().size(), 1);
    // The scheduler selects by its storage's own event id, so the install is recognised by the
    // event's InstallId field.
    const TSchedulerEvent *event = m_data->SchedulerStorage().FindEvent(page.Scheduler()->SelectedEventIds().first());
    EXPECT_EQ(event->CustomField(u"InstallId"_s).toInt(), 5);
    // The search is done with: the prompt is back.
    EXPECT_FALSE(page.GetSearchFrame()->HasSearchTerm());
    EXPECT_EQ(page.SearchAction()->text(), u"Search"_s);
}

TEST_F(ScheduleSearchTest, GoingToAnAppointmentScrollsItsTimeAndItsBayIntoView)
{
    // All three settings are stored before Page(), since the page takes them over while it is
    // built.
    Settings().SetInteger(u"ScheduleSearch"_s, 2);
    Settings().SetBoolean(u"LimitBays"_s, true);
    Settings().SetInteger(u"BaysPerPage"_s, 1);
    TSchedulePage &page = Page();
    // Too low to show the whole day, and one bay per page: with the first row at the top and bay 1
    // shown, the afternoon appointment in bay 3 needs scrolling both ways. The events are
    // processed so that the new size holds before the row is set.
    page.resize(1000, 420);
    QCoreApplication::processEvents();
    TScheduler &scheduler = *page.Scheduler();
    scheduler.SetFirstVisibleRow(0);
    ASSERT_EQ(scheduler.VisibleResourceIds(), QList<int>{1});

    // The headrests: the day before the anchor, 14:00 to 16:00, in the audio bay.
    SearchFor(u"JTEBU5JR0A5039005"_s);
    EXPECT_EQ(scheduler.SelectedDays().first(), Anchor.addDays(-1));
    ASSERT_EQ(scheduler.SelectedEventIds().size(), 1);
    const qint64 id = scheduler.SelectedEventIds().first();
    EXPECT_EQ(m_data->SchedulerStorage().FindEvent(id)->CustomField(u"InstallId"_s).toInt(), 39005);
    EXPECT_EQ(scheduler.VisibleResourceIds(), QList<int>{3});
    // An event can have several rectangles, and one fully shown is enough. A point 3 pixels inside
    // its top and another 3 pixels inside its bottom must both hit the event, so one cut off at
    // either end does not count.
    bool inView = false;
    for (const QRect &r : scheduler.EventRects(id))
        inView = inView
                 || (scheduler.HitTest(r.topLeft() + QPoint(3, 3)).eventId == id
                     && scheduler.HitTest(r.bottomLeft() + QPoint(3, -3)).eventId == id);
    EXPECT_TRUE(inView);
}

TEST_F(ScheduleSearchTest, SeveralHitsFillTheGridAndADoubleClickOnASortedRowGoesToItsAppointment)
{
    TSchedulePage &page = Page();
    // Done before the search fills the grid, as the label and state texts checked below are the
    // shop's own captions.
    m_data->ApplyOptionCaptions();
    // The start of a VIN is enough, and three installs share this one. More than one hit opens the
    // grid instead of going to an appointment.
    SearchFor(u"1FTRW"_s);
    ASSERT_TRUE(page.SearchGrid()->isVisible());
    EXPECT_FALSE(page.Scheduler()->isVisible());
    QStandardItemModel &model = *page.SearchModel();
    ASSERT_EQ(model.rowCount(), 3);   // installs 1, 4 and 39004
    EXPECT_EQ(page.SearchGrid()->View()->currentIndex().row(), 0);
    EXPECT_EQ(page.SearchAction()->text(), u"Cancel"_s);
    EXPECT_EQ(page.SearchAction()->toolTip(), u"Cancel Search"_s);

    // Finds a row by its subject, so the checks do not depend on the order of the results. Ids 1
    // and 4 have their own subjects, any other id means 39004, and -1 says the row is missing.
    const auto row = [&](int installId) {
        const QStringList subjects = {u"Remote start - Smith F-150"_s, u"Alarm check"_s, u"Remote start - Smith truck"_s};
        const int index = installId == 1 ? 0 : installId == 4 ? 1 : 2;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.item(r, TSchedulePage::SubjectColumn)->text() == subjects[index])
                return r;
        return -1;
    };
    const int first = row(1);
    ASSERT_GE(first, 0);
    EXPECT_EQ(model.item(first, TSchedulePage::BaysColumn)->text(), u"Bay 1"_s);
    EXPECT_EQ(model.item(first, TSchedulePage::InstallersColumn)->text(), u"Tom Tech"_s);
    EXPECT_EQ(model.item(first, TSchedulePage::StartColumn)->text(), u"9:00 AM"_s);
    EXPECT_EQ(model.item(first, TSchedulePage::LabelColumn)->text(), u"Audio"_s);
    EXPECT_EQ(model.item(first, TSchedulePage::StateColumn)->text(), u"Booked"_s);
    EXPECT_EQ(model.item(first, TSchedulePage::ChassisColumn)->text(), u"LEFT HAND DRIVE"_s);
    // Colour 0 is no label's; state 1 is the tentative text.
    EXPECT_TRUE(model.item(row(4), TSchedulePage::LabelColumn)->text().isEmpty());
    EXPECT_EQ(model.item(row(39004), TSchedulePage::StateColumn)->text(), u"Pencilled in"_s);
    // The label column is filled but hidden, which is why the texts above are read from the model
    // and not from the view.
    EXPECT_FALSE(page.SearchGrid()->IsColumnVisible(TSchedulePage::LabelColumn));
    EXPECT_EQ(page.SearchGrid()->PreviewColumn(), TSchedulePage::DescriptionColumn);

    // Sorted by subject descending, the first row is the truck.
    page.SearchGrid()->SortByColumn(TSchedulePage::SubjectColumn, Qt::DescendingOrder);
    // The view's model is the sorted one, so its row 0 is the row on top of the screen, which need
    // not be row 0 of SearchModel().
    QTableView *view = page.SearchGrid()->View();
    const QModelIndex top = view->model()->index(0, TSchedulePage::SubjectColumn);
    EXPECT_EQ(top.data().toString(), u"Remote start - Smith truck"_s);
    // Hands over an index of the sorted model, as a real double click does. The page has to map it
    // back to its own row; using the row number as it stands could open another appointment.
    emit view->doubleClicked(top);
    EXPECT_TRUE(page.Scheduler()->isVisible());
    EXPECT_FALSE(page.SearchGrid()->isVisible());
    ASSERT_EQ(page.Scheduler()->SelectedEventIds().size(), 1);
    EXPECT_EQ(m_data->SchedulerStorage()
                  .FindEvent(page.Scheduler()->SelectedEventIds().first())
                  ->CustomField(u"InstallId"_s)
                  .toInt(),
              39004);
}

TEST_F(ScheduleSearchTest, CancelAndEscLeaveTheResultsForTheScheduler)
{
    Settings().SetInteger(u"ScheduleSearch"_s, 3);
    TSchedulePage &page = Page();
    SearchFor(u"remote"_s);
    // The text search finds several appointments for this word, so the grid is up and there is
    // something to cancel.
    ASSERT_TRUE(page.SearchGrid()->isVisible());
    // Esc in the edit with the term shown runs Cancel.
    QTest::keyClick(page.GetSearchFrame()->GetSearchEdit(), Qt::Key_Escape);
    EXPECT_TRUE(page.Scheduler()->isVisible());
    EXPECT_FALSE(page.SearchGrid()->isVisible());
    EXPECT_FALSE(page.GetSearchFrame()->HasSearchTerm());

    SearchFor(u"remote"_s);
    ASSERT_TRUE(page.SearchGrid()->isVisible());
    page.CancelSearch();
    EXPECT_TRUE(page.Scheduler()->isVisible());
    EXPECT_EQ(page.GetSearchFrame()->GetSearchEdit()->text(), u"Enter Appointment Text to Search"_s);

    // Nothing found: the scheduler stays, the edit turns red and the bar
    // says it in words until the term is typed again.
    page.window()->show();
    SearchFor(u"no such text"_s);
    EXPECT_TRUE(page.Scheduler()->isVisible());
    EXPECT_EQ(page.GetSearchFrame()->EditTextColor(), QColor(Qt::red));
    EXPECT_EQ(page.SearchAction()->text(), u"Search"_s);
    QLabel *nothing = page.NothingFoundLabel();
    ASSERT_NE(nothing, nullptr);
    EXPECT_TRUE(nothing->isVisible());
    EXPECT_EQ(nothing->text(), u"No appointments found for \"no such text\""_s);
    // The label may end where the search frame begins, but no further.
    EXPECT_LE(nothing->geometry().right(), page.GetSearchFrame()->x()) << "beside the term, not over it";
    QTest::keyClick(page.GetSearchFrame()->GetSearchEdit(), Qt::Key_X);
    EXPECT_FALSE(nothing->isVisible());
}

// From the customer search's edit Tab goes to Search and on to Advanced,
// and back; the edit's arrow is no stop of its own: Alt+Down opens the list.
TEST_F(ScheduleSearchTest, TabGoesFromTheCustomerSearchToSearchAndAdvanced)
{
    // Registered before the page is built; with a picker at hand and no other kind stored, the
    // page starts with the customer search.
    RegisterScheduleCustomerPicker();
    TSchedulePage &page = Page();
    page.window()->resize(1100, 700);
    page.window()->show();
    // Without an active window QApplication::focusWidget() is null, and the key presses below
    // would have no target.
    QApplication::setActiveWindow(page.window());
    auto *frame = dynamic_cast<TScheduleCustomerSearchFrame *>(page.GetSearchFrame());
    ASSERT_NE(frame, nullptr);
    QLineEdit *edit = frame->GetSearchEdit();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, u"Smith"_s);
    // Tab skips a disabled button, so the typed name must have enabled Search before the order can
    // be checked.
    ASSERT_TRUE(page.SearchButton()->isEnabled());
    // Sends the key to whichever widget has the focus at that moment and returns the one that has
    // it afterwards, so each call goes on from where the last one ended.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(press(Qt::Key_Tab), page.SearchButton());
    EXPECT_EQ(press(Qt::Key_Tab), page.AdvancedButton());
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), page.SearchButton());
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), edit);
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(frame->DropDown()->isVisible());
}

// The focused Search and Advanced buttons answer Enter as they answer Space.
TEST_F(ScheduleSearchTest, EnterOnTheFocusedSearchOrAdvancedButtonPressesIt)
{
    TSchedulePage &page = Page();
    page.window()->resize(1100, 700);
    page.window()->show();
    QApplication::setActiveWindow(page.window());
    QLineEdit *edit = page.GetSearchFrame()->GetSearchEdit();
    edit->setFocus(Qt::TabFocusReason);
    // Selected first, so that the typed text replaces whatever the edit holds.
    edit->selectAll();
    QTest::keyClicks(edit, u"no such text"_s);
    QTest::keyClick(edit, Qt::Key_Tab);
    // The key below is sent straight to the button; without this check it would pass even if Tab
    // had gone elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), page.SearchButton());
    QTest::keyClick(page.SearchButton(), Qt::Key_Return);
    EXPECT_TRUE(page.NothingFoundLabel()->isVisible());
    page.AdvancedButton()->setFocus(Qt::TabFocusReason);
    // Key_Enter is the number pad's key and Key_Return the main one. Qt tells them apart, so each
    // is tried on one of the two buttons.
    QTest::keyClick(page.AdvancedButton(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(page.SearchOptionsFrame()->isVisible());
}

// --- The month calendar ----------------------------------------------------------------

TEST_F(ScheduleSearchTest, TheMonthsFrameDrivesThePageAndFollowsTheStartOfWeek)
{
    m_data->LoadSchedulingOptions(true);
    TScheduleMonthsFrame frame(nullptr);
    frame.resize(220, 500);
    frame.show();
    EXPECT_EQ(frame.ReportAction()->text(), u"       Technician History"_s);
    EXPECT_EQ(frame.ReportAction()->toolTip(), u"Report on technician activity"_s);
    EXPECT_FALSE(frame.ReportAction()->isEnabled()) << "until the reports register their command";
    EXPECT_EQ(frame.NewLabel()->text(), u"       New Appointment"_s);

    // The sample shop starts its week on Monday.
    frame.ApplySettings();
    // Qt counts the days of the week from 1 for Monday to 7 for Sunday.
    EXPECT_EQ(frame.Navigator()->FirstDayOfWeek(), 1);
    // Changes the loaded options in place; the frame takes the new value at the next
    // ApplySettings().
    m_data->GetOptions()->StartOfWeek = swSunday;
    frame.ApplySettings();
    EXPECT_EQ(frame.Navigator()->FirstDayOfWeek(), 7);
    m_data->GetOptions()->StartOfWeek = swSystem;
    frame.ApplySettings();
    EXPECT_EQ(frame.Navigator()->FirstDayOfWeek(), int(QLocale().firstDayOfWeek()));

    Settings().SetInteger(u"ScheduleSearch"_s, 3);
    TSchedulePage &page = Page();
    SearchFor(u"remote"_s);
    ASSERT_TRUE(page.SearchGrid()->isVisible());
    // Linked while the grid is still open, so that the refresh below has a search to cancel.
    frame.LinkPage(&page);
    EXPECT_EQ(frame.Navigator()->Scheduler(), page.Scheduler());

    // Days selected in two months: a forced load of the earliest one's
    // month, fresh or not, and the search is cancelled.
    frame.Navigator()->SetFirstShownMonth(QDate(2011, 1, 1));
    // Four days over two months, January 30 to February 2; the earliest day decides which month is
    // loaded.
    frame.Navigator()->SetSelection(QDate(2011, 1, 30), QDate(2011, 2, 2));
    // Drops the calls made so far, so the count below belongs to the two refreshes.
    m_calls.clear();
    frame.RefreshGroup();
    frame.RefreshGroup();
    // The second refresh follows at once, when January is still fresh in the cache. An unforced
    // load would make no call then, leaving the count at 1.
    EXPECT_EQ(CallCount(m_calls, u"GetScheduledInstalls5"_s), 2);
    bool january = false;
    TkxCachedScheduleList &months = m_data->GetScheduleCacher()->Schedules();
    // The order of the cached months is not relied on, so the whole list is searched for January
    // 2011.
    for (int i = 0; i < months.GetCount(); ++i)
        january = january || (months.GetItem(i)->Month() == 1 && months.GetItem(i)->Year() == 2011);
    EXPECT_TRUE(january);
    EXPECT_TRUE(page.Scheduler()->isVisible());
    EXPECT_FALSE(page.SearchGrid()->isVisible());
}

} // namespace

// The conflict check's help button shows while the main window offers help
// and asks for the form's own context.
TEST_F(ScheduleSearchTest, TheConflictChecksHelpButtonShowsItsContext)
{
    // Window and form are made anew in each pass, the window first, so the form finds the help
    // setting of its own pass.
    for (const bool helpShown : {false, true}) {
        TWindowWithHelp window(helpShown);
        TCheckScheduleForm form;
        QPushButton *help = form.findChild<QPushButton *>(u"HelpButton"_s);
        ASSERT_NE(help, nullptr);
        // The form is never shown, so isVisible() would be false in both passes; isVisibleTo()
        // tells whether the button would show along with the form.
        EXPECT_EQ(help->isVisibleTo(&form), helpShown);
        // click() also works on a hidden button, so the context is checked in both passes.
        EXPECT_EQ(HelpContextsAsked([help] { help->click(); }), QList<int>({61}));
    }
}

// On the page the empty edit clears the search when it loses the focus: the
// picker taking the focus must leave the drop-down open.
TEST_F(ScheduleSearchTest, ThePagesCustomerDropDownStaysOpenWithTheFocusInIt)
{
    RegisterScheduleCustomerPicker();
    TSchedulePage &page = Page();
    page.window()->resize(1100, 700);
    page.window()->show();
    // The page's window has to be active for the focus to really move from the edit to the picker,
    // which is the moment under test.
    page.window()->activateWindow();
    QApplication::processEvents();
    auto *frame = dynamic_cast<TScheduleCustomerSearchFrame *>(page.GetSearchFrame());
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame->findChild<QToolButton *>(u"DropDownButton"_s), Qt::LeftButton);
    EXPECT_TRUE(frame->DropDown()->isVisible());
    // Five rounds of 50 ms, about a quarter of a second, give late focus events and short timers
    // the chance to close the drop-down, which a check right after the click would miss.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    EXPECT_TRUE(frame->DropDown()->isVisible()) << "later";
}
