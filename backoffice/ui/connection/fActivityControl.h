#pragma once

#include "fOptionsBase.h"

class QCheckBox;

namespace korv {

// Rules on what installers and sales people may do; for now whether a paid
// work order may be invoiced again.
class TActivityControl : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TActivityControl(QWidget *parent = nullptr);

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 90; }

    QCheckBox *AllowInvoiceCheckBox() const { return m_allowInvoice; }

private:
    QCheckBox *m_allowInvoice = nullptr;
    bool m_appliedAllowInvoice = false;
};

} // namespace korv
