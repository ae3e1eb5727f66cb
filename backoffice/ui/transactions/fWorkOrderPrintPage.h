#pragma once

#include "fBasePrintPage.h"

namespace korv {

// A page of the printed work order: the common blocks, the vehicle check-in
// box and the customer's signature line.
class TWorkOrderPrintPage : public TBasePrintPage {
    Q_OBJECT

public:
    explicit TWorkOrderPrintPage(QWidget *parent = nullptr);

protected:
    void FillExtra(const TPrintPageSource &source) override;

private:
    void BuildCheckIn();
};

} // namespace korv
