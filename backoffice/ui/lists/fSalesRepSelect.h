#pragma once

#include "fSelectGridBase.h"

namespace korv {

class TQBSalesRep;

// The sales reps of the company file.
class TSalesRepSelectFrame : public TSelectGridFrame {
    Q_OBJECT

public:
    enum Column { ListIdColumn, InitialsColumn, FullNameColumn };
    Q_INVOKABLE explicit TSalesRepSelectFrame(QWidget *owner);
    TQBSalesRep *GetSelectedRep() const;
    QString GetSelectedInitial() const;

protected:
    void FillRows() override;
};

} // namespace korv
