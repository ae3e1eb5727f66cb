/*
 * Fills a page with one customer picker and decides when it loads, takes focus and opens an edit.
 * Constructing the page already reads the customers under "A". The first activation then sets
 * focus, current row and column widths, while later activations return early and so keep the
 * user's place.
 */
#include "fCustomers.h"

#include "MainFormTables.h"
#include "fCustomerSelect.h"
#include "fMain.h"
#include "qelMiscFuncs.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace korv {

TCustomersPage::TCustomersPage(QWidget *owner) : TBasePage(owner), m_customerSelect(new TCustomerSelectPage(this))
{
    setObjectName(QStringLiteral("CustomersPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_customerSelect);
    connect(m_customerSelect, &TCustomerSelectPage::CustomerDoubleClicked, this,
            &TCustomersPage::CustomerSelectCustomerTreeListDblClick);

    // Both guards last until the constructor returns, so they cover the load below and end even if
    // it throws.
    BusyCursorScope busy;
    TActiveWindowDisabled disabled;
    m_customerSelect->ShowNameLetter(QStringLiteral("A"));
}

void TCustomersPage::PageActivated()
{
    TBasePage::PageActivated();
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    QTreeView *tree = m_customerSelect->CustomerTreeList();
    tree->setFocus();
    // An empty bucket has no row 0 to make current.
    if (m_customerSelect->Model()->rowCount() > 0)
        tree->setCurrentIndex(m_customerSelect->Model()->index(0, TCustomerSelectPage::CustomerNameColumn));
    m_customerSelect->FitColumns();
}

void TCustomersPage::CustomerSelectCustomerTreeListDblClick()
{
    // A double click can come with no customer selected; nothing is opened then.
    if (m_customerSelect->GetSelectedCustomer())
        m_customerSelect->EditSelectedCustomer();
}

void RegisterCustomersUi()
{
    RegisterPage<TCustomersPage>(QStringLiteral("Browse Customers"), 126);
    RegisterActionHandler({QStringLiteral("CustomersAction"), [](TMainForm *form) {
                               if (auto *page = qobject_cast<TCustomersPage *>(form->FindPage(&TCustomersPage::staticMetaObject)))
                                   page->CustomerSelect()->CustomerTreeList()->setFocus();
                           }});
}

} // namespace korv
