#pragma once

// The settings of the list reports: customer, amount range and date span
// (today, this month or the user's), worded by the report's nouns. The
// payment and transaction reports add Export; the transaction report the
// type of transaction.

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korv {

class GizmoHeader;
class TCustomerSelectPage;
class TReportSpanChoices;
class TDropDownEdit;

class TListReportSettingsForm : public QDialog {
    Q_OBJECT

public:
    // today: the day the spans are reckoned from.
    explicit TListReportSettingsForm(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    ~TListReportSettingsForm() override;

    // Store the noun and word the form's texts anew.
    void SetSingularNoun(const QString &noun);
    void SetPluralNoun(const QString &noun);

    void TodayRadioButtonClick();
    void ThisMonthRadioButtonClick();
    void CustomRadioButtonClick();
    void PngBitBtn2Click();
    void HelpButtonClick();

    GizmoHeader *TitlePanel() const { return m_title; }
    TDropDownEdit *CustomerPopupEdit() const { return m_customerEdit; }
    TCustomerSelectPage *CustomerSelect() const { return m_customerSelect; }
    QLineEdit *FromBalanceEdit() const { return m_fromBalance; }
    QLineEdit *ToBalanceEdit() const { return m_toBalance; }
    QGroupBox *DateGroupBox() const { return m_dateGroup; }
    QRadioButton *TodayRadioButton() const;
    QRadioButton *ThisMonthRadioButton() const;
    QRadioButton *CustomRadioButton() const;
    QLabel *TodayLabel() const;
    QLabel *ThisMonthLabel() const;
    QLabel *CustomLabel() const;
    QDateEdit *FromEdit() const;
    QDateEdit *ToEdit() const;
    QLabel *DescLabel() const { return m_desc; }
    QPushButton *ReportButton() const { return m_report; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *ChartButton() const { return m_chart; }
    QPushButton *HelpButton() const { return m_help; }

    // The amount edits' values; none while empty (or not a number).
    static std::optional<double> AmountOf(const QLineEdit *edit);
    // The customer a report is made for: empty, or the full name of the
    // customer the field's text names. A text that names no customer is
    // refused with a message: none.
    std::optional<QString> ReportCustomerName();
    // Takes the dates typed into the span; false, after saying why, when
    // one names no date.
    bool TakeTypedDates();

protected:
    // The help context of the form that derives (none of its own here).
    int m_helpContext = 0;
    // A button beside Report and Cancel.
    QPushButton *AddButton(const char *name, const QString &text);
    // A labelled row above the amounts.
    void InsertRow(const QString &label, QWidget *field);

private:
    void Relabel();

    QDate m_todayDate;
    QString m_singular = QStringLiteral("list");
    QString m_plural = QStringLiteral("list items");
    GizmoHeader *m_title = nullptr;
    TDropDownEdit *m_customerEdit = nullptr;
    TCustomerSelectPage *m_customerSelect = nullptr;
    QLineEdit *m_fromBalance = nullptr;
    QLineEdit *m_toBalance = nullptr;
    QGroupBox *m_dateGroup = nullptr;
    std::unique_ptr<TReportSpanChoices> m_span;
    QLabel *m_desc = nullptr;
    QFormLayout *m_fields = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_report = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_chart = nullptr;
    QPushButton *m_help = nullptr;
};

// "Payment Reporting": the received payments, printed or exported.
class TPaymentReportSettingsForm : public TListReportSettingsForm {
    Q_OBJECT

public:
    explicit TPaymentReportSettingsForm(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    void PngBitBtn1Click();
    void PngBitBtn4Click();
    QPushButton *ExportButton() const { return m_export; }

private:
    void RunReport(bool exportToFile);
    QPushButton *m_export;
};

// "Transaction Reporting": estimates, work orders and invoices, printed or
// exported.
class TTransactionReportSettingsForm : public TListReportSettingsForm {
    Q_OBJECT

public:
    explicit TTransactionReportSettingsForm(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    void PngBitBtn1Click();
    void PngBitBtn4Click();
    QComboBox *TransactionTypeCombo() const { return m_typeCombo; }
    QPushButton *ExportButton() const { return m_export; }

private:
    void RunReport(bool exportToFile);
    QComboBox *m_typeCombo;
    QPushButton *m_export;
};

} // namespace korv
