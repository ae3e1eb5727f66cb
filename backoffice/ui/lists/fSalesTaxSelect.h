#pragma once

#include "fSelectGridBase.h"

namespace korv {

class TQBItemSalesTax;

// The sales tax items of the company file.
class TSalesTaxSelectFrame : public TSelectGridFrame {
    Q_OBJECT

public:
    enum Column { ListIdColumn, NameColumn, DescriptionColumn, VendorNameColumn, TaxRateColumn };
    Q_INVOKABLE explicit TSalesTaxSelectFrame(QWidget *owner);
    TQBItemSalesTax *GetSelectedTax() const;
    // The selected entry's ListID, else the one waiting to be selected.
    QString GetSelectedListID() const;
    QString GetSelectedName() const;

protected:
    void FillRows() override;
};

} // namespace korv
