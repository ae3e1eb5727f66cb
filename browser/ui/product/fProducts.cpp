/*
 * Sets up the product browse page by giving TProductsBase its object name, grid layout keys and
 * navigation group; filling, searching and previewing come from the base.
 */
#include "fProducts.h"

namespace korv {

TProductsPage::TProductsPage(QWidget *owner) : TProductsBase(owner)
{
    setObjectName(QStringLiteral("ProductsPage"));
    SetGridLayout(QStringLiteral("Products"), QStringLiteral("product"),
                  QStringLiteral("{D40D8DF0-07FC-4FCC-A2F8-7C01B1120AEB}"), QStringLiteral("ProductsViewRevision"));
    SetNavigationGroup(QStringLiteral("ProductsGroup"));
}

} // namespace korv
