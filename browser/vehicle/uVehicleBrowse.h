#pragma once

// What the vehicle selection pages compute from the client vehicle tree:
// the rows of a make's browse grid and the vehicle a row or a path stands
// for. Rows and box entries hold ids, never tree nodes: a make's tree is
// replaced wholesale when it is browsed, and a view that kept nodes would
// read freed memory.

#include <QDate>
#include <QList>
#include <QString>

namespace korv {

class TkxMake;
class TkxVehicleList;
class kxVehicle2;

// One chassis of a make, as the browse grid shows it.
struct TVehicleBrowseRow {
    int VehicleId = 0;
    int ModelId = 0;
    QString Model;
    int Year = 0;
    int BodyTypeId = 0;
    QString BodyType;
    // A single blank when the trim is empty, so the preview line keeps its
    // height.
    QString TrimLevel;
    bool RightHandDrive = false;
    QDate Created;
    QDate Updated;
};

struct TVehicleBrowseRows {
    QList<TVehicleBrowseRow> Rows;
    bool HasRightHand = false;
    bool HasLeftHand = false;
    bool BothSides() const { return HasRightHand && HasLeftHand; }
};

// Every chassis below the make, in tree order (models, years, body types,
// trims, chassis).
TVehicleBrowseRows CollectMakeVehicles(const TkxMake *make);

// The make of that id in the tree's make list; null when there is none.
TkxMake *FindMake(const TkxVehicleList *tree, int makeId);

// The announced vehicle of a browse row: make id and name from the make,
// the rest from the row. The trim is the row's text, a single blank for
// none.
void AssignBrowseRow(kxVehicle2 &vehicle, int makeId, const QString &makeName, const TVehicleBrowseRow &row);

} // namespace korv
