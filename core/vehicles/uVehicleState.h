#pragma once

// What the main window and the areas other than the browser need of the
// vehicle being browsed. The browser's vehicle state implements it; the data
// module makes it with the factory the browser registers and hands it to the
// application context, so that code below the browser reaches it without
// depending on that area.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace korv {

class TkxApplicationContext;
class TkxManufacturerList;
class TkxVehicleFavoriteList;
class kxVehicle;
class kxVehicle2;

// A vehicle shown lately: description and vehicle id.
struct TRecentVehicle {
    QString Description;
    int VehicleId = -1;
};

// "<year> <make> <model> <body type>[ <trim>]".
QString FormatVehicleDescription(kxVehicle *vehicle);

class IVehicleState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The last 20 vehicles shown, oldest first.
    static constexpr int MaxRecentVehicles = 20;

    // The vehicle shown (filled by its values' load) and the one picked in
    // the selector (a copy of the shown one after every change).
    virtual int CurrentVehicleId() const = 0;
    virtual kxVehicle2 *GetCurrentVehicle() = 0;
    virtual kxVehicle2 *GetSelectedVehicle() = 0;
    // The one road to showing a vehicle; service errors pass on.
    virtual void ShowVehicle(int vehicleId) = 0;
    // A vehicle by a company's own number.
    virtual void ShowCompanyVehicle(int companyId, int vehicleNumber) = 0;
    // A vehicle id that another program asked for, which
    // may name no vehicle at all.
    virtual void ShowRequestedVehicle(int vehicleId) = 0;
    virtual const QList<TRecentVehicle> &RecentVehicles() const = 0;
    // Loaded from the registry on first use.
    virtual TkxVehicleFavoriteList *GetVehicleFavorites() = 0;
    // Adds a favourite for the vehicle, named by the user (proposed: `name`);
    // true when one was added.
    virtual bool AddFavorite(int vehicleId, const QString &name) = 0;

    // The data settings step and the shutdown: the recent vehicles are read
    // and written with the program's other data settings.
    virtual void LoadRecentVehicles() = 0;
    virtual void SaveRecentVehicles() = 0;

signals:
    // The vehicle category frame's hooks: showing a vehicle asks for the tree
    // to be built once the vehicle is current (before its values load), then
    // for the vehicle branches to be rebuilt (vehicleShown true); a change of
    // the blank-values flag asks for the rebuild alone.
    void VehicleTreeBuildRequested();
    void VehicleTreeRefreshRequested(bool vehicleShown);
    // A favourite was added (the favourites frame adds and selects its node).
    void FavoriteAdded(int index);
};

// Makes the vehicle state for the context; the catalogue's manufacturers
// are the data module's, shared with the options dialog.
using TVehicleStateFactory =
    std::function<std::unique_ptr<IVehicleState>(TkxApplicationContext &, TkxManufacturerList &)>;
void SetVehicleStateFactory(TVehicleStateFactory factory);
const TVehicleStateFactory &VehicleStateFactory();

// The application context's vehicle state, or null without one.
IVehicleState *VehicleState();

} // namespace korv
