/*
 * Shows two product grids of the same kind on two tabs and hides the tab whose table is empty.
 * RefreshAccessories reads the shared data module, so the tables must already hold the product to
 * show; TProductDetailsFrame loads them first.
 */
#include "fProductAccessories.h"

#include "dmDataAbstract.h"
#include "fProductAccessoriesBase.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace korv {

namespace {

// Wraps the frame in a named page without margins; the layout makes the page the frame's parent,
// and so its owner.
QWidget *Sheet(TProductAccessoriesBaseFrame *frame, const QString &name)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(name);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return sheet;
}

} // namespace

TProductAccessoriesFrame::TProductAccessoriesFrame(QWidget *parent)
    : QFrame(parent), m_pages(new QTabWidget(this)), m_accessories(new TProductAccessoriesBaseFrame),
      m_accessoryTo(new TProductAccessoriesBaseFrame)
{
    setObjectName(QStringLiteral("ProductAccessoriesFrame"));
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_accessories->setObjectName(QStringLiteral("ProductAccessories"));
    m_accessoryTo->setObjectName(QStringLiteral("AccessoryProducts"));
    m_accessoriesSheet = Sheet(m_accessories, QStringLiteral("AccessoriesSheet"));
    m_accessoryToSheet = Sheet(m_accessoryTo, QStringLiteral("AccessoryToSheet"));
    m_pages->addTab(m_accessoriesSheet, QStringLiteral("Accessories"));
    m_pages->addTab(m_accessoryToSheet, QStringLiteral("Accessory To"));
    m_pages->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
}

void TProductAccessoriesFrame::RefreshAccessories()
{
    TDataAbstractData *data = DataAbstractData();
    // Without a data module the grids and tabs stay as they are.
    if (!data)
        return;
    m_accessories->BindSource(data->SourceOf(data->ProductAccessoriesTable()));
    m_accessoryTo->BindSource(data->SourceOf(data->AccessoryProductsTable()));
    const bool accessories = !data->ProductAccessoriesTable()->IsEmpty();
    const bool accessoryTo = !data->AccessoryProductsTable()->IsEmpty();
    m_pages->setTabVisible(0, accessories);
    m_pages->setTabVisible(1, accessoryTo);
    // Leaves a hidden tab for one with rows: with no accessories but two "Accessory To" products,
    // index 1 is chosen. With both empty, TProductDetailsFrame hides the whole Accessories sheet.
    if (!m_pages->isTabVisible(m_pages->currentIndex()))
        m_pages->setCurrentIndex(accessories ? 0 : 1);
}

} // namespace korv
