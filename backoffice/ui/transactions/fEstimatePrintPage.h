#pragma once

#include "fBasePrintPage.h"

namespace korv {

// A page of the printed quote: the common blocks and the terms.
class TEstimatePrintPage : public TBasePrintPage {
    Q_OBJECT

public:
    explicit TEstimatePrintPage(QWidget *parent = nullptr) : TBasePrintPage(TPrintFormKind::Estimate, parent) {}
};

} // namespace korv
