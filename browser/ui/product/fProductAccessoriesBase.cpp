/*
 * Shows a table of related products in a grid that fills the frame. BindSource can be called again
 * for each product; it binds the source's fields and then focuses the first row.
 */
#include "fProductAccessoriesBase.h"

#include "GridViewDefaults.h"
#include "qelMiscFuncs.h"
#include "uBoundGrid.h"
#include "uGridViews.h"
#include "widgets/DataGrid.h"

#include <QVBoxLayout>

namespace korv {

TProductAccessoriesBaseFrame::TProductAccessoriesBaseFrame(QWidget *parent) : QFrame(parent), m_grid(new DataGrid(this))
{
    m_grid->setObjectName(QStringLiteral("ProductView"));
    ApplyGridViewDefaults(m_grid, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void TProductAccessoriesBaseFrame::BindSource(TDADataSource *source)
{
    BusyCursorScope busy;
    // Holds painting back while the columns are bound, so that the grid is redrawn once at the
    // end.
    m_grid->setUpdatesEnabled(false);
    // Both accessory tables are bound through this one field list, so a field added here concerns
    // both grids.
    BindGridFields(m_grid, source,
                   {{QStringLiteral("RecID"), QString()},
                    {QStringLiteral("ProductId"), QString()},
                    {QStringLiteral("AccessoryId"), QString()},
                    {QStringLiteral("PartNumber"), QStringLiteral("Part Number")},
                    {QStringLiteral("Manufacturer"), QString()},
                    {QStringLiteral("Description"), QString()},
                    {QStringLiteral("Required"), QString()},
                    {QStringLiteral("CreateDate"), QString()},
                    {QStringLiteral("UpdateDate"), QString()}},
                   QStringLiteral("Description"));
    m_grid->setUpdatesEnabled(true);
    FocusFirstDataRow(m_grid);
}

} // namespace korv
