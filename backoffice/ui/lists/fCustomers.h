#pragma once

#include "fBase.h"

namespace korv {

class TCustomerSelectPage;

// The main window's customers page: one customer picker filling the page;
// a double click edits the customer.
class TCustomersPage : public TBasePage {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomersPage(QWidget *owner);
    TCustomerSelectPage *CustomerSelect() const { return m_customerSelect; }
    void PageActivated() override;

private:
    void CustomerSelectCustomerTreeListDblClick();

    TCustomerSelectPage *m_customerSelect;
    bool m_firstActivation = true;
};

// The customers page in the page table, "Browse Customers" focusing its list.
void RegisterCustomersUi();

} // namespace korv
