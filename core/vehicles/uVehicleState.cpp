/*
 * Formats a vehicle's description and gives access to the registered state factory and to the
 * application context's vehicle state.
 */
#include "uVehicleState.h"

#include "kxApplicationContext.h"
#include "kxCommon_Intf.h"

#include <utility>

namespace korv {

namespace {

TVehicleStateFactory &Factory()
{
    static TVehicleStateFactory factory;
    return factory;
}

} // namespace

QString FormatVehicleDescription(kxVehicle *vehicle)
{
    // The three names are filled in by one arg call, so a "%3" inside a make's name is not taken
    // for a placeholder.
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(vehicle->Year)
                       .arg(vehicle->GetMake()->Make, vehicle->GetModel()->Model, vehicle->GetBodyType()->BodyType);
    // Skipping an empty trim avoids a trailing blank.
    if (!vehicle->Trim.isEmpty())
        text += u' ' + vehicle->Trim;
    return text;
}

void SetVehicleStateFactory(TVehicleStateFactory factory)
{
    Factory() = std::move(factory);
}

const TVehicleStateFactory &VehicleStateFactory()
{
    return Factory();
}

IVehicleState *VehicleState()
{
    TkxApplicationContext *context = ApplicationContext();
    return context ? context->GetVehicleState() : nullptr;
}

} // namespace korv
