#pragma once

#include "fNavigatorBase.h"
#include "qelSettings.h"
#include "uTransactionSearch.h"

#include <QDateEdit>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace korv {

class GizmoHeader;
class TCustomerSelectPage;
class TDropDownEdit;

// The type shown in the transaction search's type box.
inline const TSettingKey<QString> SelectTransactionTypeSetting{u"SelectTransactionType", QStringLiteral("Any")};

// The transactions page's side of the search: the page opened (created when
// needed) and filled from the criteria. The page registers it.
struct TTransactionSearchTarget {
    std::function<void()> OpenPage;
    std::function<void(const TTransactionSearchCriteria &criteria)> PopulateFromSearchCriteria;
};
void SetTransactionSearchTarget(TTransactionSearchTarget target);

// A date edit that may be empty: Delete clears it.
class TOptionalDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit TOptionalDateEdit(QWidget *parent = nullptr);
    bool IsEmpty() const { return date() == minimumDate(); }
    void Clear() { setDate(minimumDate()); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The frame of the "Transactions" navigation group: the search whose Find
// fills the transactions page.
class TTransactionSelectFrame : public TNavigatorBaseFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTransactionSelectFrame(QWidget *owner);
    ~TTransactionSelectFrame() override;

    void GroupActivated() override;
    void ApplySettings() override;
    void UpdateAppearance() override;

    TTransactionSearchCriteria Criteria() const;
    void FindActionExecute();
    void ResetActionExecute();

    QComboBox *TransactionTypeCombo() const { return m_typeCombo; }
    TDropDownEdit *CustomerPopupEdit() const { return m_customerEdit; }
    TCustomerSelectPage *CustomerSelect() const { return m_customerSelect; }
    TOptionalDateEdit *FromDateEdit() const { return m_fromDate; }
    TOptionalDateEdit *ToDateEdit() const { return m_toDate; }
    QLineEdit *RefNumberEdit() const { return m_refNumberEdit; }
    QLabel *RefNumberLabel() const { return m_refNumberLabel; }
    QLineEdit *FromBalanceEdit() const { return m_fromBalance; }
    QLineEdit *ToBalanceEdit() const { return m_toBalance; }
    GizmoHeader *HeaderGizmo() const { return m_header; }
    QAction *FindAction() const { return m_findAction; }
    QAction *ResetAction() const { return m_resetAction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Relabel();
    void TakeSelectedCustomer();

    QScrollArea *m_scrollBox;
    QComboBox *m_typeCombo;
    TDropDownEdit *m_customerEdit;
    TCustomerSelectPage *m_customerSelect;
    TOptionalDateEdit *m_fromDate;
    TOptionalDateEdit *m_toDate;
    QLabel *m_refNumberLabel;
    QLineEdit *m_refNumberEdit;
    QLineEdit *m_fromBalance;
    QLineEdit *m_toBalance;
    GizmoHeader *m_header;
    QAction *m_findAction;
    QAction *m_resetAction;
    QToolButton *m_findLabel;
    QToolButton *m_resetLabel;
    bool m_firstActivation = true;
};

} // namespace korv
