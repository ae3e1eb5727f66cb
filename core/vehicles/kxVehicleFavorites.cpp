/*
 * Keeps favourite vehicles as integer registry values under a key built from the program title;
 * the base list handles the key, and the callbacks here convert one value each.
 */
#include "kxVehicleFavorites.h"

#include "qelRegFuncs.h"
#include "uProgramTitle.h"

namespace korv {

TkxVehicleFavoriteList::TkxVehicleFavoriteList()
{
    m_rootKey = HKEY_CURRENT_USER;
    m_keyPath = QStringLiteral("Software\\") + ProgramTitle() + QStringLiteral("\\Favorites\\");
}

int TkxVehicleFavoriteList::IndexOfVehicleId(int vehicleId) const
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (m_items.At(i)->VehicleId == vehicleId)
            return i;
    }
    return -1;
}

void TkxVehicleFavoriteList::Load()
{
    LoadValues([](TRegistry &reg, const QString &name, TkxVehicleFavorite &favorite) {
        // The default 0 doubles as the reject mark: an unreadable value fails the test below just
        // as a stored 0 does.
        favorite.VehicleId = ReadRegIntegerDef(reg, name, 0);
        return favorite.VehicleId > 0;
    });
}

void TkxVehicleFavoriteList::Save()
{
    SaveValues([](TRegistry &reg, const QString &name, const TkxVehicleFavorite &favorite) {
        reg.WriteInteger(name, favorite.VehicleId);
    });
}

} // namespace korv
