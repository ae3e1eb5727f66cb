#pragma once

#include "fBasePrintPage.h"

namespace korv {

// A page of the printed invoice: the common blocks, the terms and the
// payment received with it.
class TInvoicePrintPage : public TBasePrintPage {
    Q_OBJECT

public:
    explicit TInvoicePrintPage(QWidget *parent = nullptr);

    void FillPayment(const TQBReceivedPayment &payment, const TibqTransaction &invoice);
    void FillNoPayment(const TibqTransaction &invoice);

protected:
    void FillExtra(const TPrintPageSource &source) override;
};

} // namespace korv
