/*
 * Lists a product's specifications, one line for each entry of its array; the text is copied, so
 * neither the product nor the array is held.
 */
#include "fProductTechData.h"

#include "kxCommon_Intf.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace korv {

TProductTechDataFrame::TProductTechDataFrame(QWidget *parent) : QFrame(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ProductTechDataFrame"));
    m_list->setObjectName(QStringLiteral("SpecificationsListBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void TProductTechDataFrame::ShowProduct(kxProduct10 *details)
{
    m_list->clear();
    // Null without a product; the loop tests it, so the list then stays empty.
    kxProductSpecArray *specs = details ? details->GetSpecs() : nullptr;
    for (int i = 0; specs && i < specs->Count(); ++i) {
        if (const kxProductSpec *spec = specs->GetItems(i))
            m_list->addItem(spec->ProductSpec);
    }
}

} // namespace korv
