/*
 * Declares the navigator frame that gathers payment criteria and starts the search. Criteria turns
 * the current contents of the controls into a search object, FindActionExecute hands that to the
 * payments page, and ResetActionExecute empties the controls without searching. The accessors give
 * out the frame's own widgets and actions, which must not be deleted by the caller.
 */
#pragma once

#include "fNavigatorBase.h"
#include "uPaymentSearch.h"

#include <functional>

class QAction;
class QLineEdit;
class QToolButton;

namespace korv {

class GizmoHeader;
class TCustomerSelectPage;
class TDropDownEdit;
class TOptionalDateEdit;
class TPaymentsPage;

// "Browse Payments" in the "Payments" group: the criteria whose Find fills
// the payments page.
class TPaymentSelectFrame : public TNavigatorBaseFrame {
    Q_OBJECT

public:
    // Invokable, so that the frame can be created through its meta-object, without naming the
    // class.
    Q_INVOKABLE explicit TPaymentSelectFrame(QWidget *owner);

    void GroupActivated() override;
    void UpdateAppearance() override;

    TPaymentSearchCriteria Criteria() const;
    void FindActionExecute();
    void ResetActionExecute();

    // The page Find fills, opened when needed; by default the main window's.
    using TPageProvider = std::function<TPaymentsPage *()>;
    // Static: one provider serves all frames, so a replacement stays in force until another is
    // set.
    static void SetPageProvider(TPageProvider provider);

    TDropDownEdit *CustomerPopupEdit() const { return m_customerEdit; }
    TCustomerSelectPage *CustomerSelect() const { return m_customerSelect; }
    TOptionalDateEdit *FromDateEdit() const { return m_fromDate; }
    TOptionalDateEdit *ToDateEdit() const { return m_toDate; }
    QLineEdit *RefNumberEdit() const { return m_refNumberEdit; }
    QLineEdit *FromBalanceEdit() const { return m_fromBalance; }
    QLineEdit *ToBalanceEdit() const { return m_toBalance; }
    QAction *FindAction() const { return m_findAction; }
    QAction *ResetAction() const { return m_resetAction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDropDownEdit *m_customerEdit;
    TCustomerSelectPage *m_customerSelect;
    TOptionalDateEdit *m_fromDate;
    TOptionalDateEdit *m_toDate;
    QLineEdit *m_refNumberEdit;
    QLineEdit *m_fromBalance;
    QLineEdit *m_toBalance;
    GizmoHeader *m_header;
    QAction *m_findAction;
    QAction *m_resetAction;
    // These two have no initial value and are set late in the constructor; UpdateAppearance must
    // not run before that.
    QToolButton *m_findLabel;
    QToolButton *m_resetLabel;
    bool m_firstActivation = true;
};

} // namespace korv
