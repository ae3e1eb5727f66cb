/*
 * Turns a node of the category tree into a folder for the base frame: a root node lists the
 * current vehicle's projects, a deeper one opens a single project. The sheet wraps the frame and
 * forwards each node to it.
 */
#include "fInstallsInfo.h"

#include "fMain.h"
#include "fVehicleCategories.h"
#include "uApplicationServices.h"
#include "uBrowserState.h"
#include "uCustomInstalls.h"

#include <QVBoxLayout>

namespace korv {

TInstallsInfoFrame::TInstallsInfoFrame(QWidget *owner) : TInstallsBase(owner)
{
    setObjectName(QStringLiteral("InstallsInfoFrame"));
}

QString TInstallsInfoFrame::CurrentVehicleFolder()
{
    // Both the services and the browser state are needed; if either is null the result is empty,
    // and ShowNode then falls back to the list.
    IApplicationServices *data = ApplicationServices();
    TBrowserState *state = BrowserState();
    return data && state ? VehicleInstallsFolder(data->GetInstallsFolder(), state->GetVehicleTitle()) : QString();
}

void TInstallsInfoFrame::ShowNode(const TInfoNode &node)
{
    // No separator is added in the join below, so the folder must end in "/": "Cars/Audi/" and a
    // last entry "Doors" give "Cars/Audi/Doors".
    const QString vehicleFolder = CurrentVehicleFolder();
    // The "My Installs" node is a root; its children are the projects.
    if (node.Path.size() <= 1 || vehicleFolder.isEmpty())
        ShowProjects(vehicleFolder);
    else
        ShowProject(vehicleFolder + node.Path.last());
}

TInstallsInfoSheet::TInstallsInfoSheet(QWidget *parent) : TInfoSheetFrame(parent), m_frame(new TInstallsInfoFrame(this))
{
    setObjectName(QStringLiteral("InstallsInfoSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    if (TMainForm *form = MainForm())
        m_frame->SetCategoriesFrame(qobject_cast<TVehicleCategoriesFrame *>(form->VehicleCategoriesFrame()));
}

void TInstallsInfoSheet::ShowNode(const TInfoNode &node)
{
    m_frame->ShowNode(node);
}

} // namespace korv
