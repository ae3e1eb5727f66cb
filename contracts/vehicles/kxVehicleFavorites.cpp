/*
 * Keeps vehicle favorites as registry integers, with the caption as value name and the vehicle id
 * as data, under a key that contains the program title.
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

// Gives the first match when an id occurs twice, and -1 when there is none.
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
    Clear();
    TRegistry reg(m_rootKey);
    if (!OpenFavoritesKey(reg, m_keyPath))
        return;
    const QStringList names = reg.GetValueNames();
    for (const QString &name : names) {
        const int vehicleId = ReadRegIntegerDef(reg, name, 0);
        // The default of 0 falls under this test too, so a value that reads as 0 or below gives no
        // favorite.
        if (vehicleId <= 0)
            continue;
        TkxVehicleFavorite *favorite = Add();
        favorite->Caption = name;
        favorite->VehicleId = vehicleId;
    }
}

void TkxVehicleFavoriteList::Save()
{
    SaveFavoritesKey(m_rootKey, m_keyPath, [this](TRegistry &reg) {
        QStringList written;
        for (int i = 0; i < m_items.Count(); ++i) {
            // Two entries with one caption would otherwise share a registry value, and the later
            // id would replace the earlier.
            written.append(UniqueFavoriteCaption(written, m_items.At(i)->Caption));
            reg.WriteInteger(written.last(), m_items.At(i)->VehicleId);
        }
    });
}

} // namespace korv
