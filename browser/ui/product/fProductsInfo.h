#pragma once

#include "fProductsBase.h"

namespace korv {

class TInfoSheetFrame;

// The Products tab of the vehicle information page: the products matched
// to the current vehicle; a category row opens its node in the vehicle
// category tree.
class TProductsInfoFrame : public TProductsBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TProductsInfoFrame(QWidget *owner);

    // The information page's sheet holding a new frame.
    static TInfoSheetFrame *CreateSheet(QWidget *parent);

protected:
    void OpenCategory(TkxProductCategory *category) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace korv
