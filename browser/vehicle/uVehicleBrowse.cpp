/*
 * Flattens the tree below one make into plain rows, and copies a chosen row into a vehicle object.
 * FindMake answers null for an unknown id and CollectMakeVehicles turns a null make into an empty
 * result, so the two can be chained without a check between them. The make's id and name are not
 * part of a row, so AssignBrowseRow takes them separately.
 */
#include "uVehicleBrowse.h"

#include "DateTime.h"
#include "kxCommon_Intf.h"
#include "kxVehicleList.h"
#include "qelStringFuncs.h"

namespace korv {

TVehicleBrowseRows CollectMakeVehicles(const TkxMake *make)
{
    TVehicleBrowseRows result;
    if (!make)
        return result;
    // A parsed value of 0 counts as no date and becomes a null QDate, so that DateOf is not handed
    // 0 as if it were a day.
    const auto date = [](const QString &text) {
        const TDateTime value = ParseUSDate(text);
        return value == 0 ? QDate() : DateOf(value);
    };
    const TkxModelList *models = make->GetModels();
    for (int m = 0; m < models->GetCount(); ++m) {
        const TkxModel *model = models->GetItem(m);
        const TkxYearList *years = model->GetYears();
        for (int y = 0; y < years->GetCount(); ++y) {
            const TkxYear *year = years->GetItem(y);
            const TkxBodyTypeList *bodyTypes = year->GetBodyTypes();
            for (int b = 0; b < bodyTypes->GetCount(); ++b) {
                const TkxBodyType *bodyType = bodyTypes->GetItem(b);
                const TkxTrimList *trims = bodyType->GetTrims();
                for (int t = 0; t < trims->GetCount(); ++t) {
                    const TkxTrim *trim = trims->GetItem(t);
                    const TkxChassisList *chassis = trim->GetChassis();
                    // Rows are made at this level only: a trim with two chassis gives two rows
                    // with the same model, year, body type and trim, while a trim with no chassis
                    // gives none.
                    for (int c = 0; c < chassis->GetCount(); ++c) {
                        const TkxChassis *side = chassis->GetItem(c);
                        TVehicleBrowseRow row;
                        row.VehicleId = side->VehicleId;
                        row.ModelId = model->GetModelId();
                        row.Model = model->GetName();
                        row.Year = year->GetYear();
                        row.BodyTypeId = bodyType->GetBodyTypeId();
                        row.BodyType = bodyType->GetName();
                        row.TrimLevel = trim->GetName().isEmpty() ? QStringLiteral(" ") : trim->GetName();
                        row.RightHandDrive = side->RightHandDrive;
                        row.Created = date(side->CreateDate);
                        row.Updated = date(side->UpdateDate);
                        (side->RightHandDrive ? result.HasRightHand : result.HasLeftHand) = true;
                        result.Rows << row;
                    }
                }
            }
        }
    }
    return result;
}

TkxMake *FindMake(const TkxVehicleList *tree, int makeId)
{
    if (!tree)
        return nullptr;
    const TkxMakeList *makes = tree->GetMakes();
    for (int i = 0; i < makes->GetCount(); ++i) {
        if (makes->GetItem(i)->GetMakeId() == makeId)
            return makes->GetItem(i);
    }
    return nullptr;
}

// Only the fields set here change; the row's Created and Updated dates are not carried over, and
// anything else in the vehicle keeps its earlier value.
void AssignBrowseRow(kxVehicle2 &vehicle, int makeId, const QString &makeName, const TVehicleBrowseRow &row)
{
    vehicle.GetMake()->MakeID = makeId;
    vehicle.GetMake()->Make = makeName;
    vehicle.GetModel()->ModelID = row.ModelId;
    vehicle.GetModel()->Model = row.Model;
    vehicle.Year = row.Year;
    vehicle.GetBodyType()->BodyTypeID = row.BodyTypeId;
    vehicle.GetBodyType()->BodyType = row.BodyType;
    vehicle.Trim = row.TrimLevel;
    vehicle.RightHandDrive = row.RightHandDrive;
    vehicle.VehicleID = row.VehicleId;
}

} // namespace korv
