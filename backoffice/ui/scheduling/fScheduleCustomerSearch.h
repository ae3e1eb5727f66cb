#pragma once

#include "fScheduleSearchBase.h"

#include <functional>
#include <memory>

class QToolButton;

namespace korv {

// The customer picker that the customer search drops down; the customers'
// windows provide it. It calls OnChosen for a click on a customer or Enter
// on the focused one and OnCancel for Esc.
class IScheduleCustomerPicker {
public:
    virtual ~IScheduleCustomerPicker() = default;
    virtual QWidget *Widget() = 0;
    virtual void ExpandAll() = 0;
    virtual bool HasSelectedCustomer() = 0;
    virtual QString SelectedFullName() = 0;
    // Follows the edit's text: selects the customer whose full name it is
    // (without regard to case) and answers that full name; empty when the
    // text names no customer.
    virtual QString SelectCustomerNamed(const QString &text) = 0;
    std::function<void()> OnChosen;
    std::function<void()> OnCancel;
};
using TScheduleCustomerPickerFactory = std::function<std::unique_ptr<IScheduleCustomerPicker>(QWidget *parent)>;
// Until a picker is registered the customer search is not offered.
void SetScheduleCustomerPickerFactory(TScheduleCustomerPickerFactory factory);
bool HasScheduleCustomerPicker();

// Searches the appointments of the sales orders of the QuickBooks customer
// the edit names, typed or chosen in a drop-down picker; a name that is no
// customer's finds nothing and says so.
class TScheduleCustomerSearchFrame : public TScheduleSearchBaseFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TScheduleCustomerSearchFrame(QWidget *owner);
    ~TScheduleCustomerSearchFrame() override;

    QString GetPrompt() const override { return QStringLiteral("Select Customer to Search"); }
    QLineEdit *GetSearchEdit() const override { return m_edit; }
    int Kind() const override { return 0; }
    void Search() override;
    void ClearSearch() override;

    IScheduleCustomerPicker *CustomerSelect() const { return m_picker.get(); }
    QWidget *DropDown() const { return m_dropDown; }
    void OpenDropDown();
    void CloseDropDown();

protected:
    void RunSearch() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CustomerChosen();

    QLineEdit *m_edit;
    QToolButton *m_button;
    QWidget *m_dropDown;
    std::unique_ptr<IScheduleCustomerPicker> m_picker;
};

} // namespace korv
