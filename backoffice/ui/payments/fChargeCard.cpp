/*
 * Shows the dialog that collects card details and hands them to its caller; no charge is made
 * here, a result of accepted only means the user pressed Charge. Run shows the dialog or passes it
 * to an installed runner, and TakeCardData then moves what was entered into a TCardChargeData. The
 * card number and verification code are cleared as they are handed over, and again on destruction,
 * so a cancelled dialog drops them too. The caller must therefore read the data while the dialog
 * object still exists.
 */
#include "fChargeCard.h"

#include "FormFitter.h"
#include "widgets/GizmoHeader.h"
#include "qelStringFuncs.h"
#include "uApplicationWindow.h"
#include "uCardNumberEdit.h"
#include "uPaymentSave.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korv {

namespace {

constexpr int ChargeCardHelpContext = 60;

// One runner shared by every dialog in the process, built empty on first use. Returned by
// reference so that SetRunner can replace it.
TChargeCardForm::TRunner &Runner()
{
    static TChargeCardForm::TRunner runner;
    return runner;
}

// Blank or non-numeric text gives 0, which FirstEmptyControl takes as "not filled in"; "07" gives
// 7.
int Number(const QLineEdit *edit)
{
    return edit->text().trimmed().toInt();
}

} // namespace

// The widgets start without a parent. They get one when the layouts holding them join the dialog's
// own layout at the end, so a new widget must be placed in a layout or given a parent to be freed
// with the dialog.
TChargeCardForm::TChargeCardForm(QWidget *owner)
    : QDialog(owner), m_name(new QLineEdit), m_card(new TCardNumberEdit), m_month(new QLineEdit),
      m_year(new QLineEdit), m_code(new QLineEdit), m_street(new QLineEdit), m_zip(new QLineEdit),
      m_charge(new QPushButton(QStringLiteral("Charge"))), m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_help(new QPushButton(QStringLiteral("Help"))), m_chargeAction(new QAction(QStringLiteral("Charge"), this))
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    setObjectName(QStringLiteral("ChargeCardForm"));
    setWindowTitle(QStringLiteral("Charge Credit Card"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    m_name->setObjectName(QStringLiteral("NameOnCardEdit"));
    m_card->setObjectName(QStringLiteral("CreditCardEdit"));
    m_month->setObjectName(QStringLiteral("MonthEdit"));
    m_year->setObjectName(QStringLiteral("YearEdit"));
    m_code->setObjectName(QStringLiteral("VeriCodeEdit"));
    m_street->setObjectName(QStringLiteral("StreetAddressEdit"));
    m_zip->setObjectName(QStringLiteral("ZipCodeEdit"));
    m_month->setValidator(new QIntValidator(0, 12, m_month));
    // No century is added: "27" is handed over as 27, "2027" as 2027.
    m_year->setValidator(new QIntValidator(0, 9999, m_year));
    m_month->setMaximumWidth(40);
    m_year->setMaximumWidth(60);
    // Digits only, kept as text: "0123" stays "0123".
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_code));
    m_code->setMaximumWidth(60);

    auto *header = new GizmoHeader(QStringLiteral("Process a Credit Card"));
    header->setObjectName(QStringLiteral("HeaderGizmo"));
    auto *intro = new QLabel(QStringLiteral("Use the controls below to enter or update credit card information. This "
                                            "will update the customer's preferred payment information as well."));
    intro->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name on Card:"), m_name);
    form->addRow(QStringLiteral("Card Number:"), m_card);
    auto *expiry = new QHBoxLayout;
    expiry->addWidget(m_month);
    expiry->addWidget(new QLabel(QStringLiteral("/")));
    expiry->addWidget(m_year);
    expiry->addStretch(1);
    form->addRow(QStringLiteral("Expiration Date:"), expiry);
    form->addRow(QStringLiteral("Verification Code:"), m_code);
    form->addRow(QStringLiteral("Street Address:"), m_street);
    form->addRow(QStringLiteral("Zip Code:"), m_zip);

    m_chargeAction->setObjectName(QStringLiteral("ChargeAction"));
    connect(m_chargeAction, &QAction::triggered, this, &TChargeCardForm::ChargeActionExecute);
    m_charge->setObjectName(QStringLiteral("ChargeButton"));
    m_charge->setDefault(true);
    // The button goes through the action, so a click and a triggered action both end in
    // ChargeActionExecute.
    connect(m_charge, &QPushButton::clicked, m_chargeAction, &QAction::trigger);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_help->setObjectName(QStringLiteral("HelpButton"));
    m_help->setToolTip(QStringLiteral("Display context sensitive help"));
    ConnectHelpButton(m_help, [] { return ChargeCardHelpContext; });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    buttons->addWidget(m_charge);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    // Has to come after the layout is filled, since the size hint is computed from it; a row added
    // later would not be counted in the height.
    setFixedHeight(sizeHint().height());
}

TChargeCardForm::~TChargeCardForm()
{
    // The child widgets are still alive here, as QWidget deletes them only after this body has
    // run.
    ClearSecrets();
}

// Setting an empty runner brings back the normal modal dialog.
void TChargeCardForm::SetRunner(TRunner runner)
{
    Runner() = std::move(runner);
}

int TChargeCardForm::Run()
{
    // The runner's return value stands in for the dialog code that exec would give.
    if (Runner())
        return Runner()(*this);
    return exec();
}

void TChargeCardForm::SetCardNumber(const QString &number)
{
    m_card->SetCardNumber(number);
}

// Street is checked before the verification code, unlike the order on the form. With name, number,
// expiry and street filled in, the focus lands on the code even if the zip is blank too. Falls
// back to the Charge button, so the result is never null and showEvent can use it unchecked.
QWidget *TChargeCardForm::FirstEmptyControl() const
{
    if (m_name->text().trimmed().isEmpty())
        return m_name;
    if (m_card->text().trimmed().isEmpty())
        return m_card;
    if (Number(m_month) == 0)
        return m_month;
    if (Number(m_year) == 0)
        return m_year;
    if (m_street->text().trimmed().isEmpty())
        return m_street;
    if (m_code->text().trimmed().isEmpty())
        return m_code;
    if (m_zip->text().trimmed().isEmpty())
        return m_zip;
    return m_charge;
}

void TChargeCardForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FirstEmptyControl()->setFocus();
}

void TChargeCardForm::ChargeActionExecute()
{
    m_card->TakeTypedNumber();
    accept();
}

// Meant to be called once per entry: it ends by clearing, so a second call would hand over an
// empty verification code. Name, expiry and address stay in their fields.
void TChargeCardForm::TakeCardData(TCardChargeData &card)
{
    // Repeated from ChargeActionExecute because a runner can return without triggering the action.
    m_card->TakeTypedNumber();
    card.NameOnCard = m_name->text().trimmed();
    card.CardNumber = m_card->TakeCardNumber();
    // Held in a named string so that it can be wiped once the code has been assigned.
    QString code = m_code->text();
    card.SecurityCode.Assign(code);
    WipeText(code);
    card.ExpirationMonth = Number(m_month);
    card.ExpirationYear = Number(m_year);
    card.StreetAddress = m_street->text().trimmed();
    card.PostalCode = m_zip->text().trimmed();
    ClearSecrets();
}

void TChargeCardForm::ClearSecrets()
{
    m_card->ClearCardNumber(true);
    m_code->setText(QString());
}

} // namespace korv
