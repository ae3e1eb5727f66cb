#pragma once

#include "fProductsBase.h"

namespace korv {

// The product browse page of the main window, always over the catalogue:
// the product category frame shows its categories here.
class TProductsPage : public TProductsBase {
    Q_OBJECT

public:
    static constexpr int HelpContext = 14;

    Q_INVOKABLE explicit TProductsPage(QWidget *owner);
};

} // namespace korv
