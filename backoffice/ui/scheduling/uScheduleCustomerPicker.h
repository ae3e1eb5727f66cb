#pragma once

#include "fScheduleCustomerSearch.h"

namespace korv {

class TCustomerSelectPage;

// The schedule's customer search picks its customer with the program's
// customer picker: a double click or Enter chooses, Esc cancels.
class TScheduleCustomerPicker : public QObject, public IScheduleCustomerPicker {
public:
    explicit TScheduleCustomerPicker(QWidget *parent);

    QWidget *Widget() override;
    void ExpandAll() override;
    bool HasSelectedCustomer() override;
    QString SelectedFullName() override;
    QString SelectCustomerNamed(const QString &text) override;

    TCustomerSelectPage *Page() const { return m_page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TCustomerSelectPage *m_page;
};

// Offers the customer kind of the schedule search.
void RegisterScheduleCustomerPicker();

} // namespace korv
