/*
 * Shows the documents of one vehicle inside the information page by reusing the document grid with
 * its own layout keys. A category row goes to the vehicle category tree instead of the shared
 * opener, and a grid resize on the Documents tab refreshes the watermark.
 */
#include "fDocumentsInfo.h"

#include "uCategoryNodeData.h"
#include "uInfoSheetHost.h"
#include "widgets/DataGrid.h"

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
    return CreateCategorySheet<TDocumentsInfoFrame, TkxDocumentCategory>(parent);
}

void TDocumentsInfoFrame::OpenCategory(TkxDocumentCategory *category)
{
    // When no node could be opened, the frame shows the category itself and keeps the vehicle
    // filter.
    if (!OpenVehicleCategoryNode(TNodeData::Of(category)))
        ShowCategory(category, VehicleFilter());
}

bool TDocumentsInfoFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (IsGridResizeOnInfoTab(watched, event, Grid(), TInfoPage::DocumentsTab))
        UpdateWatermark();
    return TDocumentsBase::eventFilter(watched, event);
}

} // namespace korv
