#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QPushButton;

namespace korv {

class TCardNumberEdit;
struct TCardChargeData;

// "Charge Credit Card": the card data confirmed before a charge. The card
// number is held behind its masked box; the verification code is text, so
// a leading zero stays.
class TChargeCardForm : public QDialog {
    Q_OBJECT

public:
    explicit TChargeCardForm(QWidget *owner);
    ~TChargeCardForm() override;

    // Shows the number masked and holds it.
    void SetCardNumber(const QString &number);
    // Moves the entries into the charge data: the held number and the code
    // leave the dialog, which keeps the number masked only.
    void TakeCardData(TCardChargeData &card);
    // Lets go of the number and the code.
    void ClearSecrets();
    // The first empty box, else the "Charge" button.
    QWidget *FirstEmptyControl() const;
    void ChargeActionExecute();

    QLineEdit *NameOnCardEdit() const { return m_name; }
    TCardNumberEdit *CreditCardEdit() const { return m_card; }
    QLineEdit *MonthEdit() const { return m_month; }
    QLineEdit *YearEdit() const { return m_year; }
    QLineEdit *VeriCodeEdit() const { return m_code; }
    QLineEdit *StreetAddressEdit() const { return m_street; }
    QLineEdit *ZipCodeEdit() const { return m_zip; }
    QPushButton *ChargeButton() const { return m_charge; }
    QPushButton *CancelButton() const { return m_cancel; }

    // How the dialog is run; by default modally. Tests answer it.
    using TRunner = std::function<int(TChargeCardForm &form)>;
    static void SetRunner(TRunner runner);
    int Run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_name;
    TCardNumberEdit *m_card;
    QLineEdit *m_month;
    QLineEdit *m_year;
    QLineEdit *m_code;
    QLineEdit *m_street;
    QLineEdit *m_zip;
    QPushButton *m_charge;
    QPushButton *m_cancel;
    QPushButton *m_help;
    QAction *m_chargeAction;
};

} // namespace korv
