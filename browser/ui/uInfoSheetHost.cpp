/*
 * Hosts a page inside a sheet of the information page and hands it each node through the function
 * given at construction. The free functions help such hosted frames tell whether their tab is
 * active and reach the vehicle category tree.
 */
#include "uInfoSheetHost.h"

#include "fMain.h"
#include "fVehicleCategories.h"
#include "uCategoryNodeData.h"

#include <QEvent>
#include <QVBoxLayout>

namespace korv {

TPageInfoSheet::TPageInfoSheet(TBasePage *frame, TNodeShower show, QWidget *parent)
    : TInfoSheetFrame(parent), m_frame(frame), m_show(std::move(show))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The sheet becomes the frame's parent and so deletes it with itself.
    m_frame->setParent(this);
    layout->addWidget(m_frame);
}

void TPageInfoSheet::ShowNode(const TInfoNode &node)
{
    if (m_show)
        m_show(m_frame, node);
}

bool IsInfoTabActive(int tab)
{
    TMainForm *form = MainForm();
    const auto *page = form ? qobject_cast<TInfoPage *>(form->GetActivePage()) : nullptr;
    return page && page->ActiveTab() == tab;
}

bool IsGridResizeOnInfoTab(QObject *watched, QEvent *event, QObject *grid, int tab)
{
    return watched == grid && event->type() == QEvent::Resize && IsInfoTabActive(tab);
}

bool OpenVehicleCategoryNode(const TNodeData &data)
{
    TMainForm *form = MainForm();
    auto *frame = form ? qobject_cast<TVehicleCategoriesFrame *>(form->VehicleCategoriesFrame()) : nullptr;
    // The node is looked up before anything is selected, so on false the tree's selection is
    // unchanged and the caller can fall back.
    if (!frame || !frame->FindNodeByData(data))
        return false;
    frame->SelectNodeByData(data, true);
    return true;
}

} // namespace korv
