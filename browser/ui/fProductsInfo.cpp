/*
 * Shows a vehicle's products in the shared grid page, either as a page of its own or wrapped in an
 * information sheet. A sheet lists a category for the current vehicle, while OpenCategory tries
 * the vehicle's category node first and falls back to this frame's grid.
 */
#include "fProductsInfo.h"

#include "dmApplication.h"
#include "uCategoryNodeData.h"
#include "uInfoSheetHost.h"
#include "widgets/DataGrid.h"

#include <QEvent>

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
    // Both casts are unchecked: they rely on the sheet handing back the frame made here and on
    // node.Data being a product category.
    return new TPageInfoSheet(new TProductsInfoFrame(nullptr),
                              [](TBasePage *frame, const TInfoNode &node) {
                                  static_cast<TProductsInfoFrame *>(frame)->ShowCategory(
                                      static_cast<TkxProductCategory *>(node.Data),
                                      ApplicationData()->CurrentVehicleId());
                              },
                              parent);
}

void TProductsInfoFrame::OpenCategory(TkxProductCategory *category)
{
    if (!OpenVehicleCategoryNode(TNodeData::Of(category)))
        ShowCategory(category, VehicleFilter());
}

bool TProductsInfoFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes matter while the Products tab is active; the base still gets the event.
    if (watched == Grid() && event->type() == QEvent::Resize && IsInfoTabActive(TInfoPage::ProductsTab))
        UpdateWatermark();
    return TProductsBase::eventFilter(watched, event);
}

} // namespace korv
