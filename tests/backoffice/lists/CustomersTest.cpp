// The customer picker, the customers page, the customer form and the
// transaction search frame against the QuickBooks stand-in's demo company,
// offscreen.

#include "CustomersFixture.h"
#include "fApplyPayments.h"
#include "fScheduledTransaction.h"
#include "fTransactionItems.h"
#include "fTransactions.h"
#include "ibqComponents.h"
#include "uQBInventoryItems.h"
#include "uScheduledTransaction.h"
#include "uTransactionLines.h"
#include "WindowWithHelp.h"
#include "widgets/DataGrid.h"
#include "widgets/GridGroupingModel.h"

#include <QPushButton>
#include <QTableView>

namespace {

// Opens "mailto:" links into a list instead of a mail program.
class TMailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    // QDesktopServices finds this slot by its name and calls it with the link, so it has to stay a
    // slot named Open that takes a QUrl.
    void Open(const QUrl &url) { Urls << url; }
};

// A new invoice for Pat Payne of one Install Labor line, saved: its id.
QString SaveLaborInvoiceForPayne(TSchedulingData &data)
{
    // Loads the item list before the lookup by list id below, whose result is used without a
    // check.
    data.PopulateInventoryItems();
    TQBInventoryItemList *items = data.GetInventoryItems();
    TScheduledTransactionFrame invoice(nullptr);
    invoice.InvoiceTypeComboBox()->setCurrentIndex(int(TTransactionType::Invoice));
    QTest::keyClicks(invoice.CustomerPopupEdit(), u"Pat Payne"_s);
    invoice.TransactionItems()->Lines()->SetLineCount(1);
    invoice.TransactionItems()->Lines()->AddItemToLine(
        0, *items->GetItem(items->IndexOfListID(QString::fromLatin1(demo::ItemInstallLabor))));
    invoice.SaveTransaction(nullptr, false);
    return invoice.TransactionId();
}

// ---- the picker ----

TEST_F(CustomersTest, LettersChooseTheirBucketsAndJobsGoUnderTheirParents)
{
    TCustomerSelectPage picker(nullptr);
    // A small letter presses the capital's button.
    picker.ShowNameLetter(u"b"_s);
    EXPECT_EQ(picker.PressedLetter(), u"B"_s);
    // Three levels: the grandchild needs a third pass.
    EXPECT_EQ(Tree(picker), (QStringList{u"Baxter Marine"_s, u"  Boat Stereo"_s, u"    Second Zone"_s,
                                         u"Bianca Brown"_s}));
    // Parents come up expanded, so jobs are in sight without a click.
    EXPECT_TRUE(picker.CustomerTreeList()->isExpanded(picker.FindNode(QString::fromLatin1(demo::CustomerBaxter))->index()));

    // A first character that is no letter, here a digit and an ampersand, leads to the shared
    // "..." bucket.
    for (const QString &text : {u"7th"_s, u"&"_s}) {
        picker.ShowNameLetter(text);
        EXPECT_EQ(picker.PressedLetter(), u"..."_s) << text.toStdString();
        EXPECT_EQ(Tree(picker), (QStringList{u"&Co Customs"_s, u"4 Wheel Outfitters"_s, u"7th Street Sound"_s}));
    }
    // The first character alone decides: "jones" presses J and does not narrow the rows, so the
    // job "Truck Remote Start" is listed as well.
    picker.ShowNameLetter(u"jones"_s);
    EXPECT_EQ(picker.PressedLetter(), u"J"_s);
    EXPECT_EQ(Tree(picker), (QStringList{u"Jill Jones"_s, u"  Truck Remote Start"_s}));

    // A letter button does the same.
    QTest::mouseClick(picker.LetterButton(u"Z"_s), Qt::LeftButton);
    EXPECT_EQ(picker.PressedLetter(), u"Z"_s);
    EXPECT_EQ(Tree(picker), (QStringList{u"Zed Inactive"_s, u"  Old Job"_s}));
    // The picker accepts input again once the fill is done.
    EXPECT_TRUE(picker.isEnabled());
    // Every fill is timed in the remote call log.
    EXPECT_TRUE(m_log.contains(u"TCustomerSelectPage.PopulateCustomers"_s));

    // A job whose parent is not in the bucket is not shown.
    TQBCustomerCache *bucket = picker.CurrentBucket();
    // Gives the job a parent id that the bucket does not hold. The change is made on the cached
    // customer itself, so the refill below, which works from the same bucket, meets it.
    for (int i = 0; i < bucket->Customers->Count(); ++i)
        if (bucket->Customers->GetItem(i)->ListID == QString::fromLatin1(demo::JobOfInactive))
            bucket->Customers->GetItem(i)->ParentListID = u"80099999-1262304000"_s;
    picker.PopulateCustomers();
    // The job is left out altogether and does not move up to the top level.
    EXPECT_EQ(Tree(picker), (QStringList{u"Zed Inactive"_s}));
}

// The rows come in name order, without regard to case, whatever order the
// bucket holds them in; the selected customer stays selected over a refill.
TEST_F(CustomersTest, TheTreeIsInNameOrderAndARefillKeepsTheSelection)
{
    TCustomerSelectPage picker(nullptr);
    picker.ShowNameLetter(u"B"_s);
    picker.SetSelectedCustomerId(QString::fromLatin1(demo::JobBaxterStereo));
    TQBCustomerCache *bucket = picker.CurrentBucket();
    // Renames two cached customers so that bucket order and name order differ: the one listed last
    // now sorts first. The list ids stay as they were.
    for (int i = 0; i < bucket->Customers->Count(); ++i) {
        TQBCustomer *customer = bucket->Customers->GetItem(i);
        if (customer->Name == u"Bianca Brown"_s)
            customer->Name = u"Able Brown"_s;
        else if (customer->Name == u"Baxter Marine"_s)
            customer->Name = u"zed Marine"_s;
    }
    picker.PopulateCustomers();
    // "Boat Stereo" still hangs under the renamed "zed Marine", since a job finds its parent by
    // list id and not by name.
    EXPECT_EQ(Tree(picker), (QStringList{u"Able Brown"_s, u"zed Marine"_s, u"  Boat Stereo"_s, u"    Second Zone"_s}));
    EXPECT_EQ(picker.GetSelectedCustomerId(), QString::fromLatin1(demo::JobBaxterStereo));
    // The refill builds new nodes, so keeping the id is not enough: the view's current row must be
    // selected as well. The row is checked under its parent, as row numbers start anew below each
    // node.
    EXPECT_TRUE(picker.CustomerTreeList()->selectionModel()->isRowSelected(
        picker.CustomerTreeList()->currentIndex().row(), picker.CustomerTreeList()->currentIndex().parent()));
    for (const QStandardItem *node : {picker.FindNode(QString::fromLatin1(demo::CustomerBaxter)),
                                      picker.FindNode(QString::fromLatin1(demo::JobBaxterStereo))})
        EXPECT_TRUE(picker.CustomerTreeList()->isExpanded(node->index()));
}

// An id set while the tree is empty is kept as a wish. The picker already reports the id, but has
// no customer behind it and keeps editing disabled until a fill brings in the node.
TEST_F(CustomersTest, AListIdAskedForBeforeAnyLetterIsSelectedAfterTheFirstFill)
{
    TCustomerSelectPage picker(nullptr);
    picker.SetSelectedCustomerId(QString::fromLatin1(demo::JobBaxterStereo));
    EXPECT_EQ(picker.GetSelectedCustomerId(), QString::fromLatin1(demo::JobBaxterStereo));
    EXPECT_EQ(picker.GetSelectedCustomer(), nullptr);
    EXPECT_FALSE(picker.EditAction()->isEnabled());

    picker.ShowNameLetter(u"B"_s);
    ASSERT_NE(picker.GetSelectedCustomer(), nullptr);
    // The full name joins parent and job with a colon, while the name is the job's own.
    EXPECT_EQ(picker.GetSelectedFullName(), u"Baxter Marine:Boat Stereo"_s);
    EXPECT_EQ(picker.GetSelectedName(), u"Boat Stereo"_s);
    EXPECT_TRUE(picker.EditAction()->isEnabled());

    // Without a wish the first node is selected; an unknown id changes nothing.
    picker.ShowNameLetter(u"J"_s);
    EXPECT_EQ(picker.GetSelectedFullName(), u"Jill Jones"_s);
    // No node has this id and the tree is already filled, so the selection stays on Jill Jones.
    picker.SetSelectedCustomerId(u"nobody"_s);
    EXPECT_EQ(picker.GetSelectedFullName(), u"Jill Jones"_s);
    // List ids are compared without regard to case, so the lowered id still finds the job.
    picker.SetSelectedCustomerId(QString::fromLatin1(demo::JobJonesTruck).toLower());
    EXPECT_EQ(picker.GetSelectedFullName(), u"Jill Jones:Truck Remote Start"_s);
}

TEST_F(CustomersTest, EveryColumnShownHoldsTheCustomersValue)
{
    TCustomerSelectPage picker(nullptr);
    // Some columns start hidden. All are shown here so that the width check below covers them too.
    for (int c = 0; c < TCustomerSelectPage::ColumnCount; ++c)
        picker.CustomerTreeList()->setColumnHidden(c, false);
    picker.ShowNameLetter(u"B"_s);
    picker.FitColumns();
    const QString baxter = QString::fromLatin1(demo::CustomerBaxter);
    using C = TCustomerSelectPage;
    // What the demo company holds for Baxter Marine; the card address has
    // no city, state or country in QuickBooks.
    const std::pair<int, QString> expected[] = {
        {C::CustomerIdColumn, baxter},
        {C::CustomerNameColumn, u"Baxter Marine"_s},
        {C::AccountNumberColumn, u"BX-100"_s},
        {C::BalanceColumn, u"250.00"_s},
        {C::CompanyNameColumn, u"Baxter Marine Supply"_s},
        {C::CustomerTypeIdColumn, QString::fromLatin1(demo::CustomerTypeRetail)},
        {C::CustomerTypeNameColumn, u"Retail"_s},
        {C::NotesColumn, u"Boats come in on a trailer; call before delivery."_s},
        {C::ParentIdColumn, QString()},
        {C::ParentNameColumn, QString()},
        {C::ResaleNumberColumn, u"R-7781"_s},
        {C::SalesRepIdColumn, QString::fromLatin1(demo::SalesRepTom)},
        {C::SalesRepNameColumn, u"TT"_s},
        {C::TaxCodeIdColumn, QString::fromLatin1(demo::TaxCodeTaxable)},
        {C::TaxCodeNameColumn, u"Tax"_s},
        {C::TaxItemIdColumn, QString::fromLatin1(demo::ItemSalesTax)},
        {C::TaxItemNameColumn, u"State Tax"_s},
        {C::TermsIdColumn, u"80000060-1262304000"_s},
        {C::TermsNameColumn, u"Net 30"_s},
        {C::ActiveColumn, u"True"_s},
        {C::ContactNameColumn, u"Dana Baxter"_s},
        {C::AltContactNameColumn, u"Lee Baxter"_s},
        {C::PhoneColumn, u"206-555-0140"_s},
        {C::FaxColumn, u"206-555-0141"_s},
        {C::AltPhoneColumn, u"206-555-0142"_s},
        {C::EmailColumn, u"dana@baxter.example"_s},
        {C::ShippingAddress1Column, u"Dock 4"_s},
        {C::ShippingAddress2Column, QString()},
        {C::ShippingCityColumn, u"Tacoma"_s},
        {C::ShippingStateColumn, u"WA"_s},
        {C::ShippingPostalCodeColumn, u"98402"_s},
        {C::ShippingCountryColumn, u"USA"_s},
        {C::BillingAddress1Column, u"Baxter Marine Supply"_s},
        {C::BillingAddress2Column, u"Attn: Dana Baxter"_s},
        {C::BillingCityColumn, u"Seattle"_s},
        {C::BillingStateColumn, u"WA"_s},
        {C::BillingPostalCodeColumn, u"98101"_s},
        {C::BillingCountryColumn, u"USA"_s},
        {C::CCAddress1Column, u"Pier 9"_s},
        {C::CCAddress2Column, QString()},
        {C::CCCityColumn, QString()},
        {C::CCStateColumn, QString()},
        {C::CCPostalCodeColumn, u"98101"_s},
        {C::CCCountryColumn, QString()},
        {C::CCExpMonthColumn, u"8"_s},
        {C::CCExpYearColumn, u"2031"_s},
        {C::CCNumberColumn, u"xxxxxxxxxxx0005"_s},
        {C::CCLimitColumn, u"5,000.00"_s},
        {C::NameOnCardColumn, u"Dana R Baxter"_s},
    };
    // Ties the table to the column list: a column added to the picker without a row here stops the
    // build.
    static_assert(std::size(expected) == C::ColumnCount);
    for (const auto &[column, text] : expected) {
        const QString caption = picker.Model()->headerData(column, Qt::Horizontal).toString();
        // The caption in the failure text tells which column went wrong, since the loop has one
        // assertion for them all.
        EXPECT_EQ(Cell(picker, baxter, column), text) << caption.toStdString();
        EXPECT_FALSE(picker.CustomerTreeList()->isColumnHidden(column)) << caption.toStdString();
        EXPECT_GT(picker.CustomerTreeList()->columnWidth(column), 0) << caption.toStdString();
    }

    // A job holds its own values, not its parent's; the company of another
    // letter's customer reaches its node too.
    const QString stereo = QString::fromLatin1(demo::JobBaxterStereo);
    // The job's parent name is filled in while its account number and card limit stay empty,
    // although Baxter has both. That shows nothing is inherited.
    EXPECT_EQ(Cell(picker, stereo, C::ParentNameColumn), u"Baxter Marine"_s);
    EXPECT_TRUE(Cell(picker, stereo, C::AccountNumberColumn).isEmpty());
    EXPECT_TRUE(Cell(picker, stereo, C::CCLimitColumn).isEmpty());
    picker.ShowNameLetter(u"S"_s);
    EXPECT_EQ(Cell(picker, QString::fromLatin1(demo::CustomerSmith), C::CompanyNameColumn), u"Smith & Sons"_s);
}

TEST_F(CustomersTest, TheCardShowsOnlyItsLastFourDigits)
{
    TCustomerSelectPage picker(nullptr);
    picker.ShowNameLetter(u"B"_s);
    EXPECT_EQ(Cell(picker, QString::fromLatin1(demo::CustomerBaxter), TCustomerSelectPage::CCNumberColumn),
              u"xxxxxxxxxxx0005"_s);
    // The column is hidden by default, but Texts reads the model, so the next check covers the
    // hidden cell as well.
    EXPECT_TRUE(picker.CustomerTreeList()->isColumnHidden(TCustomerSelectPage::CCNumberColumn));
    EXPECT_FALSE(ShowsMoreThanLastFour(Texts(&picker), BaxterCard));

    // Nor the form on that customer.
    picker.SetSelectedCustomerId(QString::fromLatin1(demo::CustomerBaxter));
    TCreateCustomerForm form(*m_data, nullptr);
    // The customer handed over belongs to the picker's selection, so the right node has to be
    // selected before the form is loaded.
    form.LoadCustomer(*picker.GetSelectedCustomer());
    EXPECT_EQ(form.CardNumberEdit()->text(), u"xxxxxxxxxxx0005"_s);
    // Entering the field is the moment at which a form might swap the mask for the full number, so
    // the texts are searched while it has the focus.
    Focus(form.CardNumberEdit(), true);
    EXPECT_FALSE(ShowsMoreThanLastFour(Texts(&form), BaxterCard));
    Focus(form.CardNumberEdit(), false);
    // Passing through the field without typing leaves the mask in place and does not count as a
    // change. Otherwise a later save could take the mask for a new card number.
    EXPECT_EQ(form.CardNumberEdit()->text(), u"xxxxxxxxxxx0005"_s);
    EXPECT_FALSE(form.IsModified());
    EXPECT_FALSE(ShowsMoreThanLastFour(Texts(&form), BaxterCard));

    // Nor the remote call log.
    EXPECT_FALSE(m_log.isEmpty());
    // The log has to hold something first, or a search of an empty list would pass without proving
    // anything.
    EXPECT_FALSE(ShowsMoreThanLastFour(m_log, BaxterCard));
    EXPECT_FALSE(ShowsMoreThanLastFour(Requests(), BaxterCard));
}

// The form's help button shows while the main window offers help and asks
// for the form's own context.
TEST_F(CustomersTest, TheFormsHelpButtonShowsItsContext)
{
    for (const bool helpShown : {false, true}) {
        TWindowWithHelp window(helpShown);
        TCreateCustomerForm form(*m_data, nullptr);
        auto *help = form.findChild<QPushButton *>(u"HelpButton"_s);
        ASSERT_NE(help, nullptr);
        // isVisibleTo answers whether the button would show if the form did, so the form need not
        // be opened.
        EXPECT_EQ(help->isVisibleTo(&form), helpShown);
        // click() works on a hidden button too, so the context 66 is checked in both rounds of the
        // loop.
        EXPECT_EQ(HelpContextsAsked([help] { help->click(); }), QList<int>({66}));
    }
}

TEST_F(CustomersTest, TwoPickersFollowAnAddedAndAChangedCustomer)
{
    // Two pickers stand on the same letter and the third on another one. The change is made
    // through the first; the second must follow it and the third must stay as it is.
    TCustomerSelectPage first(nullptr), second(nullptr), other(nullptr);
    first.ShowNameLetter(u"K"_s);
    second.ShowNameLetter(u"k"_s);
    other.ShowNameLetter(u"B"_s);
    // The K bucket starts empty, so the one row found later can only be the new customer.
    EXPECT_TRUE(Tree(first).isEmpty());

    // Stands in for running the form modally: it fills the form in, triggers OK and returns the
    // form's result, which the picker goes by as it would after a real dialog.
    TCustomerSelectPage::SetFormRunner([](TCreateCustomerForm &form) {
        form.CustomerNameEdit()->setText(u"Kim Kowalski"_s);
        Type(form.PhoneEdit(), u"5035550999"_s);
        form.OkAction()->trigger();
        return form.result();
    });
    first.NewCustomerButtonClick();
    EXPECT_EQ(Tree(first), QStringList{u"Kim Kowalski"_s});
    EXPECT_EQ(Tree(second), QStringList{u"Kim Kowalski"_s});
    // The B tree keeps its four rows: two customers, one job and the job below it.
    EXPECT_EQ(Tree(other).size(), 4);
    EXPECT_EQ(first.GetSelectedFullName(), u"Kim Kowalski"_s);
    const QString kim = first.GetSelectedCustomerId();
    // The ten typed digits 5035550999 are stored with dashes, as 503-555-0999.
    EXPECT_EQ(Cell(second, kim, TCustomerSelectPage::PhoneColumn), u"503-555-0999"_s);

    TCustomerSelectPage::SetFormRunner([](TCreateCustomerForm &form) {
        // An existing customer opens unmodified, and OK is disabled until a field changes.
        EXPECT_FALSE(form.OkAction()->isEnabled());
        Type(form.PhoneEdit(), u"5035550111"_s);
        Type(form.EmailEdit(), u"kim@example.com"_s);
        EXPECT_TRUE(form.OkAction()->isEnabled());
        form.OkAction()->trigger();
        return form.result();
    });
    // Makes sure the cell is empty beforehand. An empty cell has no item, so the edit must create
    // one and not merely change a text.
    EXPECT_TRUE(Cell(second, kim, TCustomerSelectPage::EmailColumn).isEmpty());
    first.EditActionExecute();
    EXPECT_EQ(Cell(second, kim, TCustomerSelectPage::PhoneColumn), u"503-555-0111"_s);
    EXPECT_EQ(Cell(first, kim, TCustomerSelectPage::PhoneColumn), u"503-555-0111"_s);
    // A cell empty before the change shows its new text.
    EXPECT_EQ(Cell(second, kim, TCustomerSelectPage::EmailColumn), u"kim@example.com"_s);
    // Asks the model by index as well, the way the view does, so the new item must sit in the
    // right row and column.
    EXPECT_EQ(second.Model()->data(second.FindNode(kim)->index().siblingAtColumn(TCustomerSelectPage::EmailColumn)),
              u"kim@example.com"_s);
}

// ---- the customers page ----

TEST_F(CustomersTest, TheCustomersPageShowsTheAsAndEditsOnDoubleClick)
{
    TCustomersPage page(nullptr);
    page.resize(900, 500);
    page.show();
    // The page chooses A by itself, before PageActivated is called.
    EXPECT_EQ(page.CustomerSelect()->PressedLetter(), u"A"_s);
    EXPECT_EQ(Tree(*page.CustomerSelect()), QStringList{u"Allen Audio"_s});
    page.PageActivated();
    EXPECT_EQ(page.CustomerSelect()->GetSelectedFullName(), u"Allen Audio"_s);

    int shown = 0;
    // The runner turns the form down, so the test looks at how it was opened and nothing is saved.
    TCustomerSelectPage::SetFormRunner([&shown](TCreateCustomerForm &form) {
        ++shown;
        EXPECT_EQ(form.CustomerNameEdit()->text(), u"Allen Audio"_s);
        EXPECT_EQ(form.HeaderTitle()->text(), u"Edit Customer Details"_s);
        return int(QDialog::Rejected);
    });
    QTreeView *tree = page.CustomerSelect()->CustomerTreeList();
    // Raises the signal directly on the current row, which spares the test working out a mouse
    // position.
    emit tree->doubleClicked(tree->currentIndex());
    EXPECT_EQ(shown, 1);
}

// The columns reach the list's right edge, however wide the page is.
TEST_F(CustomersTest, TheCustomerListFillsItsWidth)
{
    TCustomersPage page(nullptr);
    page.resize(2400, 500);
    page.show();
    // Lets pending layout and resize events run, as the widths are read right after.
    QCoreApplication::processEvents();
    QTreeView *tree = page.CustomerSelect()->CustomerTreeList();
    int columns = 0;
    // Adds up the visible sections only. The sum may exceed the viewport, in which case the list
    // scrolls, but it must not fall short of it.
    for (int c = 0; c < tree->header()->count(); ++c)
        columns += tree->header()->isSectionHidden(c) ? 0 : tree->header()->sectionSize(c);
    EXPECT_GE(columns, tree->viewport()->width());
}

// On a short screen every letter, "Z" and "..." too, shows whole in the
// letter column, with room for its text.
TEST_F(CustomersTest, EveryLetterShowsOnAShortPage)
{
    TCustomersPage page(nullptr);
    page.resize(900, 480);
    page.show();
    QCoreApplication::processEvents();
    TCustomerSelectPage *select = page.CustomerSelect();
    for (const char *caption : {"A", "M", "Z", "..."}) {
        SCOPED_TRACE(caption);
        TLetterButton *button = select->LetterButton(QString::fromLatin1(caption));
        ASSERT_NE(button, nullptr);
        // The button sits in a content widget, which sits in the viewport of the letter column.
        QWidget *viewport = button->parentWidget()->parentWidget();
        // The rectangle is moved into viewport coordinates, so a button scrolled partly out of
        // sight fails the contains check.
        const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << "+" << shown.height() << " in "
                                                      << viewport->height();
        EXPECT_GE(button->height(), button->fontMetrics().height());
    }
}

// ---- the customer form ----

TEST_F(CustomersTest, NamesFromTheLastName)
{
    {
        TCreateCustomerForm form(*m_data, nullptr);
        // Replaces the question with a fixed answer: format 1 is last name first, and false means
        // it is not to be remembered. The setting therefore still reads -1, its value while
        // nothing is stored.
        form.FormatPrompt = [] { return TCreateCustomerForm::TFormatAnswer{1, false}; };
        form.LastNameEdit()->setText(u"Jones"_s);
        form.LastNameEditPropertiesValidate();
        // The comma is set even when there is no first name to follow it.
        EXPECT_EQ(form.CustomerNameEdit()->text(), u"Jones,"_s);
        EXPECT_EQ(form.ContactEdit()->text(), u"Jones"_s);
        EXPECT_EQ(form.BillingAddressMemo()->toPlainText(), u"Jones\n"_s);
        EXPECT_EQ(NameFormatSetting.Get(Settings()), -1);
        EXPECT_TRUE(form.OkAction()->isEnabled());
    }
    {
        // The question itself: closed without a choice it means last-name-first
        // and stores nothing.
        m_answers.push_back(TaskDialogResult{mrCancel, -1, -1, false});
        TCreateCustomerForm form(*m_data, nullptr);
        form.FirstNameEdit()->setText(u"Jill"_s);
        form.LastNameEdit()->setText(u"Jones"_s);
        // Runs the field's validation by hand, since setText neither moves the focus nor
        // validates.
        form.LastNameEditPropertiesValidate();
        EXPECT_EQ(form.CustomerNameEdit()->text(), u"Jones, Jill"_s);
        EXPECT_EQ(form.ContactEdit()->text(), u"Jill Jones"_s);
        // This is the first dialog noted, because the block above answered through FormatPrompt
        // and never reached TaskDialog.
        EXPECT_EQ(m_dialogs.value(0), u"Formatting customer names: How would you like this customer name formatted?"_s);
        EXPECT_EQ(NameFormatSetting.Get(Settings()), -1);
    }
    {
        // Choice 0 is first name first, and the true at the end asks to remember it, so 0 is
        // stored this time.
        m_answers.push_back(TaskDialogResult{mrYes, 0, -1, true});
        TCreateCustomerForm form(*m_data, nullptr);
        form.FirstNameEdit()->setText(u"Jill"_s);
        form.LastNameEdit()->setText(u"Jones"_s);
        form.LastNameEditPropertiesValidate();
        EXPECT_EQ(form.CustomerNameEdit()->text(), u"Jill Jones"_s);
        EXPECT_EQ(NameFormatSetting.Get(Settings()), 0);
    }
    // Remembered: no question.
    TCreateCustomerForm form(*m_data, nullptr);
    form.LastNameEdit()->setText(u"Smith"_s);
    form.LastNameEditPropertiesValidate();
    // Still the two questions from the blocks above: the stored 0 answered for this form.
    EXPECT_EQ(m_dialogs.size(), 2);
    // With first name first and no first name, the last name stands alone, without a comma.
    EXPECT_EQ(form.CustomerNameEdit()->text(), u"Smith"_s);
}

TEST_F(CustomersTest, QuickBooksRefusalsKeepTheFormOpen)
{
    TCreateCustomerForm form(*m_data, nullptr);
    form.show();
    // Starts on another tab so that the refusal has to bring the user back to tab 0, where the
    // name field is.
    form.PageControl()->setCurrentIndex(2);
    Type(form.CompanyNameEdit(), u"No Name Inc"_s);
    form.OkAction()->trigger();
    EXPECT_EQ(m_dialogs.value(0), u"You must specify a customer name."_s);
    EXPECT_EQ(form.PageControl()->currentIndex(), 0);
    EXPECT_EQ(form.focusWidget(), form.CustomerNameEdit());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.IsModified());

    // This name is taken in the demo company, so the second refusal comes from a name that is
    // present but not unique.
    Type(form.CustomerNameEdit(), u"Jill Jones"_s);
    form.OkAction()->trigger();
    EXPECT_EQ(m_dialogs.value(1), u"The customer \"Jill Jones\" already exists in QuickBooks."_s);
    EXPECT_TRUE(form.isVisible());
    // The form must not count as accepted, or its caller would go on as if the customer had been
    // saved.
    EXPECT_NE(form.result(), int(QDialog::Accepted));

    // Cancel with changes asks; "Cancel" keeps the form, "Don't Save" closes it.
    m_answers.push_back(TaskDialogResult{mrCancel, 2, -1, false});
    // The queued mrCancel answers the question about unsaved changes, so the form stays open with
    // its input.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    m_answers.push_back(TaskDialogResult{mrNo, 1, -1, false});
    // mrNo lets the changes go: the form closes, and its result is Rejected.
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
}

TEST_F(CustomersTest, ANewCustomersOpeningBalanceAndTypedCard)
{
    TCreateCustomerForm form(*m_data, nullptr);
    // Puts the form into its state for a new customer, in which the balance field takes an opening
    // balance and its label says so.
    form.PrepareNew();
    EXPECT_EQ(form.BalanceLabel()->text(), u"Opening Balance:"_s);
    Type(form.CustomerNameEdit(), u"Nora North"_s);
    Type(form.OpeningBalanceEdit(), u"250.75"_s);
    form.AsOfDateEdit()->setDate(QDate(2010, 1, 15));
    // Empties the name on the card, so that the name found there below must have come from the
    // first and last name.
    Type(form.CardNameEdit(), QString());
    form.FirstNameEdit()->setText(u"Nora"_s);
    form.LastNameEdit()->setText(u"North"_s);
    Focus(form.CardNumberEdit(), true);
    QTest::keyClicks(form.CardNumberEdit(), u"4111111111111111"_s);
    // While the field has the focus the typed digits stay readable, so that they can be checked.
    EXPECT_EQ(form.CardNumberEdit()->text(), u"4111111111111111"_s);
    Focus(form.CardNumberEdit(), false);
    // Leaving the field masks the number: sixteen digits become twelve "x" and 1111.
    EXPECT_EQ(form.CardNumberEdit()->text(), u"xxxxxxxxxxxx1111"_s);
    EXPECT_EQ(form.CardNameEdit()->text(), u"Nora North"_s);
    form.MonthEdit()->setValue(4);
    // A one-digit year counts from 2000, so 7 is stored as 2007, as checked below.
    form.YearEdit()->setValue(7);
    // On failure the words of the noted dialogs are printed, since they give the reason for the
    // refusal.
    ASSERT_TRUE(form.Save()) << m_dialogs.join(u'|').toStdString();

    const QString listId = form.QBCustomer().Property(u"CustomerId"_s);
    const auto stored = Stored(listId);
    // The typed 250.75 arrives as 25075 cents.
    EXPECT_EQ(stored->Cents(u"Balance"_s), 25075);
    // The whole number is stored although the field shows the mask, so the form keeps the digits
    // apart from the field's text.
    EXPECT_EQ(stored->Property(u"CreditCardNumber"_s), u"4111111111111111"_s);
    EXPECT_EQ(stored->Property(u"CreditCardExpYear"_s), u"2007"_s);
    // A successful save resets the change state, which disables OK again.
    EXPECT_FALSE(form.IsModified());
    EXPECT_FALSE(form.OkAction()->isEnabled());
    EXPECT_FALSE(ShowsMoreThanLastFour(Texts(&form), u"4111111111111111"_s));
    EXPECT_FALSE(ShowsMoreThanLastFour(m_log, u"4111111111111111"_s));

    // Closing drops the card data the form held.
    form.accept();
    EXPECT_TRUE(form.QBCustomer().Property(u"CreditCardNumber"_s).isEmpty());
}

// A card without an expiry month or year (0) shows empty boxes, not zeros.
TEST_F(CustomersTest, AnExpiryNotGivenShowsBlank)
{
    TCreateCustomerForm form(*m_data, nullptr);
    form.PrepareNew();
    for (QSpinBox *box : {form.MonthEdit(), form.YearEdit()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A real value comes first. It shows that the box does display numbers, and it makes the 0
        // that follows a true change of value.
        box->setValue(4);
        EXPECT_EQ(box->text(), u"4"_s);
        box->setValue(0);
        EXPECT_TRUE(box->text().trimmed().isEmpty()) << box->text().toStdString();
    }
}

TEST_F(CustomersTest, EditingKeepsTheCityAndUntouchedReferences)
{
    TCustomerSelectPage picker(nullptr);
    picker.ShowNameLetter(u"B"_s);
    picker.SetSelectedCustomerId(QString::fromLatin1(demo::CustomerBaxter));
    TCreateCustomerForm form(*m_data, nullptr);
    form.LoadCustomer(*picker.GetSelectedCustomer());
    EXPECT_FALSE(form.OkAction()->isEnabled());
    EXPECT_EQ(form.BalanceLabel()->text(), u"Balance"_s);
    // The balance of an existing customer can be looked at but not typed over, and its "as of"
    // date is disabled too.
    EXPECT_TRUE(form.OpeningBalanceEdit()->isReadOnly());
    EXPECT_EQ(form.OpeningBalanceEdit()->text(), u"250.00"_s);
    EXPECT_FALSE(form.AsOfDateEdit()->isEnabled());
    EXPECT_EQ(form.BillingAddressMemo()->toPlainText(),
              u"Baxter Marine Supply\nAttn: Dana Baxter\nPier 9\nSeattle, WA 98101\nUSA"_s);
    EXPECT_EQ(form.PaymentMethodComboBox()->currentText(), u"Visa"_s);
    EXPECT_EQ(form.PriceLevelComboBox()->currentText(), u"Dealer 10% off"_s);
    EXPECT_EQ(form.SalesTaxPopupEdit()->text(), u"State Tax"_s);

    // The fax number is the one field touched, so whatever else differs after the save was lost or
    // altered by the form.
    Type(form.FaxEdit(), u"2065550142"_s);
    ASSERT_TRUE(form.Save()) << m_dialogs.join(u'|').toStdString();
    const auto stored = Stored(QString::fromLatin1(demo::CustomerBaxter));
    // The form shows the address as lines of free text, so city and country must come back out of
    // "Seattle, WA 98101" and "USA" as fields of their own.
    const TQBAddressFields billing = AddressFromXml(stored->Property(u"BillingAddress"_s));
    EXPECT_EQ(billing.City, u"Seattle"_s);
    EXPECT_EQ(billing.Country, u"USA"_s);
    // The form showed the masked number, and saving must not write that mask over the stored card.
    EXPECT_EQ(stored->Property(u"CreditCardNumber"_s), BaxterCard);
    EXPECT_EQ(stored->Property(u"CustomerTypeName"_s), u"Retail"_s);
    EXPECT_EQ(stored->Property(u"SalesRepName"_s), u"TT"_s);
    EXPECT_EQ(stored->Property(u"PriceLevelName"_s), u"Dealer 10% off"_s);

    // Loads the customer again from the picker after the save, so an address that changed on its
    // way through the form and back would show here.
    TCreateCustomerForm again(*m_data, nullptr);
    again.LoadCustomer(*picker.GetSelectedCustomer());
    EXPECT_EQ(again.BillingAddressMemo()->toPlainText(),
              u"Baxter Marine Supply\nAttn: Dana Baxter\nPier 9\nSeattle, WA 98101\nUSA"_s);
}

// The tax code and tax item lists answer the keys; a typed name takes the
// entry it names or is refused in words before anything is sent; the ship
// method is a list to look at, never sent.
TEST_F(CustomersTest, TheTaxListsWorkByKeysAndATypedNameIsTakenOrRefused)
{
    TCustomerSelectPage picker(nullptr);
    picker.ShowNameLetter(u"Q"_s);
    picker.SetSelectedCustomerId(QString::fromLatin1(demo::CustomerQuinn));
    TCreateCustomerForm form(*m_data, nullptr);
    form.LoadCustomer(*picker.GetSelectedCustomer());
    // The tax fields must be on the visible tab, as a widget on a hidden one cannot take the
    // keyboard focus.
    form.PageControl()->setCurrentIndex(2);
    form.show();
    // Popups and keyboard focus need a window that is really up, so the test waits for it before
    // it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Alt+Down, Down, Enter takes the next row; Alt+Down, Escape closes.
    TDropDownEdit *taxCode = form.TaxCodePopupEdit();
    taxCode->setFocus();
    QTest::keyClick(taxCode, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(taxCode->IsPopupVisible());
    ASSERT_TRUE(QApplication::focusWidget());
    // Read before the Down key moves on, so that the entry taken can be shown to be a different
    // one.
    const QString first = form.TaxCodeSelect()->FocusedChoice();
    // Keys go to whichever widget has the focus, since opening the popup moves the focus into its
    // list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(taxCode->IsPopupVisible());
    EXPECT_FALSE(taxCode->text().isEmpty());
    EXPECT_NE(taxCode->text(), first);
    TDropDownEdit *taxItem = form.SalesTaxPopupEdit();
    taxItem->setFocus();
    QTest::keyClick(taxItem, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(taxItem->IsPopupVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(taxItem->IsPopupVisible());
    // Escape closes the list without taking the entry it stood on.
    EXPECT_TRUE(taxItem->text().isEmpty());

    // A group is no sales tax item: refused, nothing sent.
    Type(taxCode, u"tax"_s);
    Type(taxItem, u"Combined Tax"_s);
    form.ShipMethodComboBox()->Choose(u"UPS"_s);
    m_log.clear();
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(m_dialogs.size(), 1);
    EXPECT_TRUE(m_dialogs.first().contains(u"no sales tax item named \"Combined Tax\""_s))
        << m_dialogs.first().toStdString();
    EXPECT_TRUE(form.IsModified());
    // The focus lands on the field that has to be corrected.
    EXPECT_EQ(QApplication::focusWidget(), taxItem);
    // The valid tax code was not stored either, so a refusal leaves no half-saved customer behind.
    EXPECT_TRUE(Stored(QString::fromLatin1(demo::CustomerQuinn))->Property(u"TaxCodeName"_s).isEmpty());

    // Case and runs of blanks do not count.
    Type(taxItem, u"  state   TAX "_s);
    ASSERT_TRUE(form.Save()) << m_dialogs.join(u'|').toStdString();
    EXPECT_EQ(taxCode->text(), u"Tax"_s);
    EXPECT_EQ(taxItem->text(), u"State Tax"_s);
    const auto stored = Stored(QString::fromLatin1(demo::CustomerQuinn));
    EXPECT_EQ(stored->Property(u"TaxCodeName"_s), u"Tax"_s);
    EXPECT_EQ(stored->Property(u"TaxItemName"_s), u"State Tax"_s);
    EXPECT_TRUE(stored->Property(u"ShipMethodName"_s).isEmpty());
    // Searches the raw answer as well, so a ship method stored under some other property would be
    // noticed.
    EXPECT_FALSE(stored->QBResponseAggregate().contains(u"ShipMethod"_s));

    TCreateCustomerForm again(*m_data, nullptr);
    again.LoadCustomer(*picker.GetSelectedCustomer());
    EXPECT_EQ(again.TaxCodePopupEdit()->text(), u"Tax"_s);
    EXPECT_EQ(again.SalesTaxPopupEdit()->text(), u"State Tax"_s);
    EXPECT_TRUE(again.ShipMethodComboBox()->currentText().isEmpty());
}

TEST_F(CustomersTest, TheFormRefusesASixthAddressLine)
{
    TCustomerSelectPage picker(nullptr);
    picker.ShowNameLetter(u"C"_s);
    // No customer is picked by hand here: the fill selects the first node of the C bucket, and the
    // form loads that one.
    TCreateCustomerForm form(*m_data, nullptr);
    form.LoadCustomer(*picker.GetSelectedCustomer());
    // Six street lines, then the city line and the country. The first six are one more than the
    // five that are kept.
    form.BillingAddressMemo()->setPlainText(u"1\n2\n3\n4\n5\n6\nToronto, ON M5H 2M9\nCanada"_s);
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(m_dialogs.size(), 1);
    EXPECT_TRUE(m_dialogs.first().contains(u"keeps only 5"_s)) << m_dialogs.first().toStdString();
    // The refused text stays in the form as an unsaved change, so nothing typed is lost.
    EXPECT_TRUE(form.IsModified());
}

TEST_F(CustomersTest, WithoutQbXml41ThePriceLevelBoxIsEmptyAndDisabled)
{
    // The version is lowered before MakeData sets the data up again, so the form works with a
    // company that goes no higher than 3.0.
    testsvc::TQBStandIn::SetHighestVersion(m_file, u"3.0"_s);
    MakeData(false);
    TCreateCustomerForm form(*m_data, nullptr);
    form.PrepareNew();
    EXPECT_FALSE(form.PriceLevelComboBox()->isEnabled());
    EXPECT_TRUE(form.PriceLevelComboBox()->currentText().isEmpty());
}

TEST_F(CustomersTest, TheEmailLinkIsAMailtoLink)
{
    TMailCatcher catcher;
    QDesktopServices::setUrlHandler(u"mailto"_s, &catcher, "Open");
    TCreateCustomerForm form(*m_data, nullptr);
    // The address holds a blank, an apostrophe and a plus sign, each of which has to be escaped in
    // the link, while the "@" stays as it is.
    form.EmailEdit()->setText(u"dana o'neil+shop@baxter.example"_s);
    form.OpenEmail();
    // Unregistered before the first ASSERT, which would leave the function and let the handler
    // outlive the catcher.
    QDesktopServices::unsetUrlHandler(u"mailto"_s);
    ASSERT_EQ(catcher.Urls.size(), 1);
    // Blank, apostrophe and plus become %20, %27 and %2B.
    EXPECT_EQ(catcher.Urls.first().toString(QUrl::FullyEncoded), u"mailto:dana%20o%27neil%2Bshop@baxter.example"_s);
}

// ---- balances follow saves ----

// A saved invoice raises the customer's balance and a saved payment lowers
// it on the customers page at once, also after switching letters, without
// a refresh of the QuickBooks data.
TEST_F(CustomersTest, TheCustomersPageFollowsASavedInvoiceAndPayment)
{
    const QString payne = QString::fromLatin1(demo::CustomerPayne);
    const auto balanceInQuickBooks = [this, &payne] { return BalanceInQuickBooks(payne); };
    TCustomersPage page(nullptr);
    TCustomerSelectPage &picker = *page.CustomerSelect();
    picker.ShowNameLetter(u"P"_s);
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), u"130.00"_s);

    SaveLaborInvoiceForPayne(*m_data);
    const QString invoiced = balanceInQuickBooks();
    // Guards the comparisons below: if the invoice had not changed the balance, an outdated cell
    // would pass them.
    ASSERT_NE(invoiced, u"130.00"_s);
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), invoiced);
    // Leaving the letter and coming back fills the tree anew from the bucket, so the cached
    // customer must hold the new balance and not just the visible cell.
    picker.ShowNameLetter(u"A"_s);
    picker.ShowNameLetter(u"P"_s);
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), invoiced);

    TApplyPaymentsFrame payment(nullptr);
    payment.SelectCustomer(payne, u"Pat Payne"_s);
    payment.AmountEdit()->setText(u"25"_s);
    // setText does not raise editingFinished, so it is emitted here for the frame to take the
    // amount over.
    emit payment.AmountEdit()->editingFinished();
    m_answers.push_back(TaskDialogResult{mrNone, -1, -1, false});   // no receipt
    ASSERT_TRUE(payment.ApplyActionExecute());
    // Read again after the payment, so the cell is compared with the company's own figure and not
    // with one worked out here.
    const QString paid = balanceInQuickBooks();
    ASSERT_NE(paid, invoiced);
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), paid);
}

// The customers page keeps following saves after a refresh of the
// QuickBooks data has thrown the customer cache away.
TEST_F(CustomersTest, TheCustomersPageFollowsAPaymentSavedAfterARefresh)
{
    const QString payne = QString::fromLatin1(demo::CustomerPayne);
    TCustomersPage page(nullptr);
    TCustomerSelectPage &picker = *page.CustomerSelect();
    picker.ShowNameLetter(u"P"_s);
    ASSERT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), u"130.00"_s);
    // Throws the cached customers away while the page still shows rows made from them.
    m_data->RecycleQBData();
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), u"130.00"_s) << "the page shows what it showed";

    TApplyPaymentsFrame payment(nullptr);
    payment.SelectCustomer(payne, u"Pat Payne"_s);
    payment.AmountEdit()->setText(u"37.50"_s);
    emit payment.AmountEdit()->editingFinished();
    m_answers.push_back(TaskDialogResult{mrNone, -1, -1, false});   // no receipt
    ASSERT_TRUE(payment.ApplyActionExecute());
    // 130.00 less the payment of 37.50.
    ASSERT_EQ(BalanceInQuickBooks(payne), u"92.50"_s);
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), u"92.50"_s);
    // Choosing the letter again fills the tree from a newly loaded bucket, which must agree with
    // the cell that was updated in place.
    picker.ShowNameLetter(u"P"_s);
    EXPECT_EQ(Cell(picker, payne, TCustomerSelectPage::BalanceColumn), u"92.50"_s);
}

// A saved invoice moved to another customer leaves both customers' balances
// as QuickBooks holds them on the customer lists, and the open transaction
// lists show it under its new customer, its group open, or no longer where
// their criteria name the old one.
TEST_F(CustomersTest, AnInvoiceMovedToAnotherCustomerMovesOnEveryList)
{
    const QString payne = QString::fromLatin1(demo::CustomerPayne);
    const QString nopay = QString::fromLatin1(demo::CustomerNopay);
    const QString invoiceId = QString::fromLatin1(demo::InvoicePayne80);
    TCustomersPage page(nullptr);
    TCustomerSelectPage &pickerP = *page.CustomerSelect();
    pickerP.ShowNameLetter(u"P"_s);
    TCustomerSelectPage pickerN(nullptr);
    pickerN.ShowNameLetter(u"N"_s);
    ASSERT_EQ(Cell(pickerP, payne, TCustomerSelectPage::BalanceColumn), u"130.00"_s);
    ASSERT_EQ(Cell(pickerN, nopay, TCustomerSelectPage::BalanceColumn), u"0.00"_s);

    // Empty criteria leave nothing out, so this list holds the invoice before and after the move,
    // while the one for Pat Payne must lose it.
    TTransactionsPage everyone(nullptr);
    everyone.PopulateFromSearchCriteria(TTransactionSearchCriteria());
    TTransactionSearchCriteria payneOnly;
    payneOnly.CustomerName = u"Pat Payne"_s;
    TTransactionsPage payneList(nullptr);
    payneList.PopulateFromSearchCriteria(payneOnly);
    ASSERT_GE(everyone.FindTransactionRow(invoiceId), 0);
    ASSERT_GE(payneList.FindTransactionRow(invoiceId), 0);
    // Counted beforehand, so that the check at the end can show exactly one row gone.
    const int payneRows = payneList.InvoiceModel()->rowCount();

    TScheduledTransactionFrame invoice(nullptr);
    invoice.PopulateFromInvoiceId(invoiceId);
    ASSERT_EQ(invoice.CustomerPopupEdit()->text(), u"Pat Payne"_s);
    // Selects the old name so that the typed one replaces it and is not added to it.
    invoice.CustomerPopupEdit()->selectAll();
    QTest::keyClicks(invoice.CustomerPopupEdit(), u"Nora Nopay"_s);
    invoice.SaveTransaction(nullptr, false);

    // The invoice is for 80.00: Payne goes from 130.00 to 50.00 and Nopay from 0.00 to 80.00.
    ASSERT_EQ(BalanceInQuickBooks(payne), u"50.00"_s);
    ASSERT_EQ(BalanceInQuickBooks(nopay), u"80.00"_s);
    EXPECT_EQ(Cell(pickerP, payne, TCustomerSelectPage::BalanceColumn), u"50.00"_s);
    EXPECT_EQ(Cell(pickerN, nopay, TCustomerSelectPage::BalanceColumn), u"80.00"_s);

    const int row = everyone.FindTransactionRow(invoiceId);
    ASSERT_GE(row, 0);
    EXPECT_EQ(everyone.InvoiceModel()->index(row, TTransactionsPage::CustomerNameColumn).data().toString(), u"Nora Nopay"_s);
    // The id has to follow along with the name, or the row would show one customer and refer to
    // another.
    EXPECT_EQ(everyone.InvoiceModel()->index(row, TTransactionsPage::CustomerIdColumn).data().toString(), nopay);
    QAbstractItemModel *shown = everyone.InvoiceGrid()->View()->model();
    int shownAt = -1;
    // The grid's view has group headings among its rows, so view rows and source rows are numbered
    // differently. The loop looks for the view row that stands for the invoice; it finds none if
    // the group is closed.
    for (int r = 0; r < shown->rowCount(); ++r)
        if (everyone.InvoiceGrid()->SourceRow(r) == row)
            shownAt = r;
    // More than 0, because the group's heading takes at least one row above the invoice.
    ASSERT_GT(shownAt, 0) << "her new group is open";
    // The invoice is the only one in the group, as the (1) says, so the heading is the row
    // directly above.
    EXPECT_EQ(shown->index(shownAt - 1, 0).data(GridGroupingModel::GroupTextRole).toString(),
              u"Customer: Nora Nopay (1)"_s);
    EXPECT_EQ(payneList.FindTransactionRow(invoiceId), -1);
    EXPECT_EQ(payneList.InvoiceModel()->rowCount(), payneRows - 1);
}

// A new invoice joins, at once, each open transaction list whose search
// would find it, under its customer's open group; a list whose criteria
// leave it out, or that no search filled, stays as it was.
TEST_F(CustomersTest, ANewInvoiceJoinsTheListsWhoseSearchFindsIt)
{
    // Type 0 searches all kinds, 1 estimates and 3 invoices, as the table below uses them.
    const auto criteria = [](const QString &customer, int type) {
        TTransactionSearchCriteria c;
        c.CustomerName = customer;
        c.Type = type;
        return c;
    };
    struct List {
        const char *name;
        TTransactionSearchCriteria criteria;
        bool joins;
    };
    // Two searches that find the new invoice and three that miss it, each for one reason: the
    // customer, the type or the date.
    const List lists[] = {
        {"everyone", criteria(QString(), 0), true},
        {"invoices of Pat Payne", criteria(u"Pat Payne"_s, 3), true},
        {"Nora Nopay", criteria(u"Nora Nopay"_s, 0), false},
        {"estimates", criteria(QString(), 1), false},
        {"before 2000", [] {
             TTransactionSearchCriteria c;
             c.ToDate = ToDate(QDate(1999, 12, 31));
             return c;
         }(), false},
    };
    // Held by pointer because a widget can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<TTransactionsPage>> pages;
    std::vector<int> rowsBefore;
    for (const List &list : lists) {
        pages.push_back(std::make_unique<TTransactionsPage>(nullptr));
        pages.back()->PopulateFromSearchCriteria(list.criteria);
        rowsBefore.push_back(pages.back()->InvoiceModel()->rowCount());
    }
    // Never given any criteria. That differs from empty criteria, which find everything: this list
    // must stay empty.
    TTransactionsPage unsearched(nullptr);

    // Saved after the pages are filled, so a row that appears has come through the notice of the
    // save and not through the search.
    const QString invoiceId = SaveLaborInvoiceForPayne(*m_data);
    ASSERT_FALSE(invoiceId.isEmpty());

    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(lists[i].name);
        TTransactionsPage &page = *pages[i];
        const int row = page.FindTransactionRow(invoiceId);
        EXPECT_EQ(row >= 0, lists[i].joins);
        // The row count shows that the invoice joined once and that no other row came or went.
        EXPECT_EQ(page.InvoiceModel()->rowCount(), rowsBefore[i] + (lists[i].joins ? 1 : 0));
        if (row < 0)
            continue;
        EXPECT_EQ(page.InvoiceModel()->index(row, TTransactionsPage::CustomerNameColumn).data().toString(), u"Pat Payne"_s);
        // ViewRow gives a row of 0 or more when the source row is on view, which it would not be
        // in a closed group.
        EXPECT_GE(page.InvoiceGrid()->ViewRow(row), 0) << "shown in its open group";
    }
    EXPECT_EQ(unsearched.InvoiceModel()->rowCount(), 0);
}

// With no mail program (none offscreen) the link says so and shows the
// address to copy.
TEST_F(CustomersTest, TheEmailLinkWithoutAMailProgramShowsWhatToCopy)
{
    QStringList texts;
    // Takes the place of the fixture's answerer for this test and notes the content alone, without
    // an instruction in front, so the whole message can be compared.
    ScopedTaskDialogAnswerer answerer([&texts](const TaskDialog &dialog) -> std::optional<TaskDialogResult> {
        texts << dialog.Content();
        return TaskDialogResult{mrOk};
    });
    TCreateCustomerForm form(*m_data, nullptr);
    form.EmailEdit()->setText(u"dana@baxter.example"_s);
    form.OpenEmail();
    EXPECT_EQ(texts, QStringList(u"No e-mail program could be started. Copy this address into one: "
                                 "dana@baxter.example"_s));
}

// ---- the transaction search ----

TEST_F(CustomersTest, TheTransactionSearchHandsItsCriteriaOn)
{
    QList<TTransactionSearchCriteria> received;
    int opened = 0;
    // Two callbacks: one opens the transactions page, the other receives the criteria. Both refer
    // to locals of this test, so the target is emptied again at the end.
    SetTransactionSearchTarget({[&opened] { ++opened; },
                                [&received](const TTransactionSearchCriteria &criteria) { received << criteria; }});
    {
        // The inner block ends the frame's life before the stored type is read below.
        TTransactionSelectFrame frame(nullptr);
        frame.ApplySettings();
        EXPECT_EQ(frame.TransactionTypeCombo()->currentText(), u"Any"_s);
        frame.TransactionTypeCombo()->setCurrentText(u"Work Order"_s);
        // The chosen type renames the number label and the Find action as well.
        EXPECT_EQ(frame.RefNumberLabel()->text(), u"Work Order #:"_s);
        EXPECT_EQ(frame.FindAction()->text(), u"       Find Work Orders"_s);
        EXPECT_FALSE(frame.FromDateEdit()->IsEmpty());

        // The first activation starts a search by itself, with the default start date of seven
        // days ago. The second one finds that done and sends no further criteria.
        frame.GroupActivated();
        EXPECT_EQ(opened, 2);
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received.first().Type, 2);
        EXPECT_EQ(DateOf(received.first().FromDate), QDate::currentDate().addDays(-7));
        frame.GroupActivated();
        EXPECT_EQ(received.size(), 1);

        // The customer from the picker in the drop-down.
        QTest::keyClick(frame.CustomerPopupEdit(), Qt::Key_J);
        EXPECT_EQ(frame.CustomerSelect()->PressedLetter(), u"J"_s);
        frame.CustomerSelect()->SetSelectedCustomerId(QString::fromLatin1(demo::JobJonesTruck));
        // Return in the tree takes the selected customer over into the field, with its full name.
        QTest::keyClick(frame.CustomerSelect()->CustomerTreeList(), Qt::Key_Return);
        EXPECT_EQ(frame.CustomerPopupEdit()->text(), u"Jill Jones:Truck Remote Start"_s);
        // A customer taken from the list counts as an edit, just as typed text does.
        EXPECT_TRUE(frame.CustomerPopupEdit()->IsEditModified());

        frame.RefNumberEdit()->setText(u"2001"_s);
        frame.FromBalanceEdit()->setText(u"10"_s);
        frame.ToBalanceEdit()->setText(u"200.5"_s);
        // An emptied date is handed on as 0, meaning no limit at that end.
        frame.ToDateEdit()->Clear();
        // Enter starts Find once and never reaches the field.
        QTest::keyClick(frame.RefNumberEdit(), Qt::Key_Return);
        // One search more than before, so Enter did not start it twice.
        ASSERT_EQ(received.size(), 2);
        const TTransactionSearchCriteria &criteria = received.last();
        // The texts arrive converted: "10" and "200.5" as the numbers 10.0 and 200.5, the customer
        // as the full name.
        EXPECT_EQ(criteria.CustomerName, u"Jill Jones:Truck Remote Start"_s);
        EXPECT_EQ(criteria.RefNumber, u"2001"_s);
        EXPECT_EQ(criteria.FromAmount, 10.0);
        EXPECT_EQ(criteria.ToAmount, 200.5);
        EXPECT_EQ(criteria.ToDate, 0);

        // Reset empties the six criteria and sets "Any".
        frame.ResetAction()->trigger();
        EXPECT_EQ(frame.HeaderGizmo()->Caption(), u"Browse Transactions"_s);
        EXPECT_EQ(frame.RefNumberLabel()->text(), u"Reference #:"_s);
        // Equal to freshly made criteria, so the start date is gone too and does not fall back to
        // seven days ago.
        EXPECT_EQ(frame.Criteria(), TTransactionSearchCriteria());
        // Chosen after the reset, so the value read below cannot be left over from "Work Order".
        frame.TransactionTypeCombo()->setCurrentText(u"Invoice"_s);
    }
    // The type is kept for the next start.
    EXPECT_EQ(SelectTransactionTypeSetting.Get(Settings()), u"Invoice"_s);
    // Drops the callbacks before `opened` and `received` go out of scope, as the target is shared
    // and would outlive them.
    SetTransactionSearchTarget({});
}

} // namespace

#include "CustomersTest.moc"
