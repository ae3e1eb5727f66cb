#include "fReceivePayments.h"

#include "FormFitter.h"
#include "fApplyPayments.h"
#include "qelMiscFuncs.h"
#include "uDisabledBeep.h"
#include "uGridViews.h"
#include "widgets/TaskDialog.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korv {

TReceivePaymentsForm::TReceivePaymentsForm(QWidget *owner) : QDialog(owner), m_frame(nullptr)
{
    // Opens at a size that shows its whole content.
    FitToContent(this);
    BusyCursorScope busy;
    setObjectName(QStringLiteral("ReceivePaymentsForm"));
    setWindowTitle(QStringLiteral("Receive Payments"));
    m_frame = new TApplyPaymentsFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(m_frame);
    // Enter applies. The frame's Apply is default only as the frame's own (it
    // was made so outside any window); set again here, the window keeps it
    // as its default and gives it back after another button had the focus.
    QPushButton *apply = m_frame->OkButton();
    apply->setDefault(false);
    apply->setDefault(true);
    resize(583, 580);
    setMinimumSize(583, 580);
    // A press while a customer loads only beeps.
    new TDisabledBeep(this);
    ApplyEditStyles(this);
    connect(m_frame->CancelButton(), &QPushButton::clicked, this, &TReceivePaymentsForm::CancelButtonClick);
    // The window waits, disabled, while a chosen customer loads.
    m_frame->OnCustomerChanged = [this] {
        setEnabled(false);
        BusyCursorScope loading;
        struct Enable {
            QWidget *window;
            ~Enable() { window->setEnabled(true); }
        } enable{this};
        m_frame->CustomerPopupEditPropertiesEditValueChanged();
    };
    // Charges that may lack their payment are offered once the window shows.
    QTimer::singleShot(0, m_frame, [frame = m_frame] { frame->OfferOpenCharges(); });
}

void TReceivePaymentsForm::CancelButtonClick()
{
    done(QDialog::Accepted);
}

void TReceivePaymentsForm::done(int result)
{
    if (m_frame->ConfirmClose() == mrCancel)
        return;
    QDialog::done(result);
}

void ShowReceivePayments(QWidget *owner)
{
    TReceivePaymentsForm form(owner);
    form.exec();
}

} // namespace korv
