/*
 * Builds a frame that holds one grid and binds it, on request, to four fields of the data module's
 * feature values table. The constructor leaves the grid unbound, so there is nothing to show until
 * RefreshFeatures runs, and the frame keeps no rows of its own.
 */
#include "fProductFeatures.h"

#include "GridViewDefaults.h"
#include "dmDataAbstract.h"
#include "qelMiscFuncs.h"
#include "uBoundGrid.h"
#include "uGridViews.h"
#include "widgets/DataGrid.h"

#include <QVBoxLayout>

namespace korv {

TProductFeaturesFrame::TProductFeaturesFrame(QWidget *parent) : QFrame(parent), m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("ProductFeaturesFrame"));
    m_grid->setObjectName(QStringLiteral("ProductFeatureValuesView"));
    ApplyGridViewDefaults(m_grid, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void TProductFeaturesFrame::RefreshFeatures()
{
    BusyCursorScope busy;
    TDataAbstractData *data = DataAbstractData();
    if (!data)
        return;
    // The early return stands before this line, since a return between the two setUpdatesEnabled
    // calls would leave the grid frozen.
    m_grid->setUpdatesEnabled(false);
    BindGridFields(m_grid, data->SourceOf(data->ProductFeatureValuesTable()),
                   {{QStringLiteral("ProductFeatureId"), QStringLiteral("Product Feature Id")},
                    {QStringLiteral("ProductId"), QString()},
                    {QStringLiteral("ProductFeature"), QString()},
                    {QStringLiteral("value"), QStringLiteral("Value")}});
    m_grid->setUpdatesEnabled(true);
    FocusFirstDataRow(m_grid);
}

} // namespace korv
