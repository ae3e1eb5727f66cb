/*
 * Adapts the shared product grid to a tab of the vehicle information page, with a stored layout of
 * its own and category rows that lead to the vehicle category tree.
 */
#include "fProductsInfo.h"

#include "uCategoryNodeData.h"
#include "uInfoSheetHost.h"
#include "widgets/DataGrid.h"

namespace korv {

TProductsInfoFrame::TProductsInfoFrame(QWidget *owner) : TProductsBase(owner)
{
    setObjectName(QStringLiteral("ProductsInfoFrame"));
    SetGridLayout(QStringLiteral("VehicleProducts"), QStringLiteral("product"),
                  QStringLiteral("{29BA7C7A-4935-44F7-BB1A-D1B7055D9656}"),
                  QStringLiteral("VehicleProductsViewRevision"));
}

TInfoSheetFrame *TProductsInfoFrame::CreateSheet(QWidget *parent)
{
    return CreateCategorySheet<TProductsInfoFrame, TkxProductCategory>(parent);
}

void TProductsInfoFrame::OpenCategory(TkxProductCategory *category)
{
    // Without the tree, or a node in it for this category, the grid lists the category itself
    // under the same vehicle filter.
    if (!OpenVehicleCategoryNode(TNodeData::Of(category)))
        ShowCategory(category, VehicleFilter());
}

bool TProductsInfoFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The base class tests whether this frame is the active page, which fails while the
    // information page hosting it is.
    if (IsGridResizeOnInfoTab(watched, event, Grid(), TInfoPage::ProductsTab))
        UpdateWatermark();
    return TProductsBase::eventFilter(watched, event);
}

} // namespace korv
