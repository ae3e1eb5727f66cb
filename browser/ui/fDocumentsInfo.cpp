/*
 * Shows a vehicle's documents in the shared grid page, either as a page of its own or wrapped in
 * an information sheet. A sheet lists a category for the current vehicle, while OpenCategory tries
 * the vehicle's category node first and falls back to this frame's grid.
 */
#include "fDocumentsInfo.h"

#include "dmApplication.h"
#include "uCategoryNodeData.h"
#include "uInfoSheetHost.h"
#include "widgets/DataGrid.h"

#include <QEvent>

namespace korv {

TDocumentsInfoFrame::TDocumentsInfoFrame(QWidget *owner) : TDocumentsBase(owner)
{
    setObjectName(QStringLiteral("DocumentsInfoFrame"));
    SetGridLayout(QStringLiteral("VehicleDocuments"), QStringLiteral("document"),
                  QStringLiteral("{FB0F73F0-CD40-4CAA-BF29-90965CFD9FA9}"),
                  QStringLiteral("VehicleDocumentsViewRevision"));
}

TInfoSheetFrame *TDocumentsInfoFrame::CreateSheet(QWidget *parent)
{
    // Both casts are unchecked: they rely on the sheet handing back the frame made here and on
    // node.Data being a document category.
    return new TPageInfoSheet(new TDocumentsInfoFrame(nullptr),
                              [](TBasePage *frame, const TInfoNode &node) {
                                  static_cast<TDocumentsInfoFrame *>(frame)->ShowCategory(
                                      static_cast<TkxDocumentCategory *>(node.Data),
                                      ApplicationData()->CurrentVehicleId());
                              },
                              parent);
}

void TDocumentsInfoFrame::OpenCategory(TkxDocumentCategory *category)
{
    if (!OpenVehicleCategoryNode(TNodeData::Of(category)))
        ShowCategory(category, VehicleFilter());
}

bool TDocumentsInfoFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the base, so the grid resizes as usual.
    if (watched == Grid() && event->type() == QEvent::Resize && IsInfoTabActive(TInfoPage::DocumentsTab))
        UpdateWatermark();
    return TDocumentsBase::eventFilter(watched, event);
}

} // namespace korv
