#pragma once

#include "kxFavorites.h"

namespace korv {

class TkxVehicleFavorite {
public:
    QString Caption;
    int VehicleId = 0;
    void SetCaption(const QString &caption) { Caption = caption; }
    void SetVehicleId(int vehicleId) { VehicleId = vehicleId; }
};

// Favourite vehicles, one REG_DWORD value per favourite (name = caption,
// data = vehicle id) in one key below HKEY_CURRENT_USER.
class TkxVehicleFavoriteList : public TkxFavoriteList<TkxVehicleFavorite> {
public:
    TkxVehicleFavoriteList();
    // The first position holding the vehicle, or -1.
    int IndexOfVehicleId(int vehicleId) const;
    // Values that are no REG_DWORD or not above 0 are skipped.
    void Load();
    void Save();
};

} // namespace korv
