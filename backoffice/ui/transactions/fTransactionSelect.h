#pragma once

#include "fNavigatorBase.h"
#include "qelSettings.h"
#include "uTransactionSearch.h"
#include "widgets/TypedDateEdit.h"

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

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

// A typed date edit that may be empty: Delete clears it, and so does
// typing it empty. Its calendar opens at today while it is empty.
class TOptionalDateEdit : public TTypedDateEdit {
    Q_OBJECT

public:
    explicit TOptionalDateEdit(QWidget *parent = nullptr);
    bool IsEmpty() const { return date() == minimumDate(); }
    void Clear() { setDate(minimumDate()); }

protected:
    bool AllowsEmpty() const override { return true; }
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The criteria panel of a navigation group's search: customer, date span,
// reference number and amount span, with Find and Reset below. Enter
// released in the reference number starts Find once; the group's first
// activation finds too. Opens with the last seven days.
class TSearchCriteriaFrame : public TNavigatorBaseFrame {
    Q_OBJECT

public:
    void GroupActivated() override;
    void UpdateAppearance() override;

    virtual void FindActionExecute() = 0;
    // Clears every criterion.
    virtual void ResetActionExecute();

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
    // `openAtTextLetter`: the customer drop-down opens at its text's letter.
    TSearchCriteriaFrame(QWidget *owner, const QString &caption, const QString &findText, bool openAtTextLetter);

    // The page the search fills, opened (created when needed).
    virtual void OpenResultsPage() = 0;
    // Holds the criteria box; rows may go above it.
    QVBoxLayout *BodyLayout() const { return m_bodyLayout; }
    // An amount edit's value in either the user's or the C locale; none
    // while empty or not a number.
    static std::optional<double> AmountOf(const QLineEdit *edit);
    // The customer a search asks for: empty, or the full name of the
    // customer the field's text names; none when it names no customer.
    std::optional<QString> SearchedCustomerName() const;
    // Tells why a search for a name that is no customer's found nothing.
    void SayNoCustomerNamed();
    // Takes the dates typed into the span; false, after saying why, when
    // one names no date: then nothing is searched.
    bool TakeTypedDates();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDropDownEdit *m_customerEdit;
    TCustomerSelectPage *m_customerSelect;
    TOptionalDateEdit *m_fromDate;
    TOptionalDateEdit *m_toDate;
    QLabel *m_refNumberLabel;
    QLineEdit *m_refNumberEdit;
    QLineEdit *m_fromBalance;
    QLineEdit *m_toBalance;
    QVBoxLayout *m_bodyLayout;
    GizmoHeader *m_header;
    QAction *m_findAction;
    QAction *m_resetAction;
    QToolButton *m_findLabel;
    QToolButton *m_resetLabel;
    bool m_firstActivation = true;
};

// The frame of the "Transactions" navigation group: the search whose Find
// fills the transactions page.
class TTransactionSelectFrame : public TSearchCriteriaFrame {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTransactionSelectFrame(QWidget *owner);
    ~TTransactionSelectFrame() override;

    void ApplySettings() override;

    TTransactionSearchCriteria Criteria() const;
    void FindActionExecute() override;
    void ResetActionExecute() override;

    QComboBox *TransactionTypeCombo() const { return m_typeCombo; }

protected:
    void OpenResultsPage() override;

private:
    void Relabel();

    QComboBox *m_typeCombo;
};

} // namespace korv
