#pragma once

#include "fSelectGridBase.h"

namespace korv {

class TQBSalesTaxCode;

// The sales tax codes of the company file (the cached list; its host
// refills it when stale).
class TTaxCodeSelectFrame : public TSelectGridFrame {
    Q_OBJECT

public:
    enum Column { ListIdColumn, NameColumn, DescriptionColumn, IsTaxableColumn };
    Q_INVOKABLE explicit TTaxCodeSelectFrame(QWidget *owner);
    TQBSalesTaxCode *GetSelectedCode() const;
    QString GetSelectedName() const;

protected:
    void FillRows() override;
};

} // namespace korv
