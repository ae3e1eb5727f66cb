/*
 * Shows one scheduling option as a check box in an options frame: whether a fully paid work order
 * may be invoiced again. The constructor reads the option once and keeps it as the applied value,
 * IsModified compares the box with that value, and ApplyChanges writes the box back to the options
 * and makes it the new applied value.
 */
#include "fActivityControl.h"

#include "fSchedulingOptions.h"
#include "widgets/FlowPanel.h"
#include "dmScheduling.h"
#include "kxScheduling_Intf.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace korv {

TActivityControl::TActivityControl(QWidget *parent) : TOptionsBaseFrame(parent)
{
    setObjectName(QStringLiteral("ActivityControl"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddOptionsFrameHeader(
        this, QStringLiteral("Activity Control"),
        QStringLiteral("Use the controls below to customize settings concerning the various activities installers "
                       "and sales people may, or may not, be allowed, or required, to do within the program."),
        61));
    auto *future = new QLabel(
        QStringLiteral("Watch here for updated settings. Future development plans include the following, many of "
                       "which may be controled from here: password protection for price levels, preventing "
                       "scheduling over existing appointments, requiring customer information (such as email, phone "
                       "number, credit card verification code) and more."),
        this);
    future->setWordWrap(true);
    future->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(future);
    m_allowInvoice = new QCheckBox(QStringLiteral("Allow invoicing a fully paid work order."), this);
    m_allowInvoice->setObjectName(QStringLiteral("AllowInvoiceCheckBox"));
    layout->addWidget(m_allowInvoice);
    auto *note = new QLabel(QStringLiteral("By default, the program will not allow a new invoice to be created from a "
                                           "work order for which a fully paid invoice already exists. Checking this "
                                           "setting overrides this behavior."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();

    // Remembered apart from the check box, so that IsModified has something to compare with. The
    // box starts out equal to it, and a frame just opened reports no change.
    m_appliedAllowInvoice = SchedulingData()->GetOptions()->InvoicePaidWorkOrders;
    m_allowInvoice->setChecked(m_appliedAllowInvoice);
}

bool TActivityControl::IsModified() const
{
    // Compares states and does not count clicks: ticking the box and clearing it again leaves the
    // frame unmodified.
    return m_allowInvoice->isChecked() != m_appliedAllowInvoice;
}

bool TActivityControl::ApplyChanges()
{
    // The callback changes only this one field and leaves the others of the options it is given as
    // they are.
    UpdateSchedulingOptions(
        [this](kxSchedulingOptions3 &options) { options.InvoicePaidWorkOrders = m_allowInvoice->isChecked(); });
    // Without this step IsModified would go on reporting a change that has already been applied.
    m_appliedAllowInvoice = m_allowInvoice->isChecked();
    return true;
}

} // namespace korv
