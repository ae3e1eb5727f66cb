#pragma once

// Helpers of the vehicle model tests.

#include "kxVehicleList.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace korv::test {

// The message of what the action raised, or "" when it raised nothing.
inline QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// Every trim below a model list with its chassis, one line each:
// "model/year/body/trim:vehicle side ...", a side being "L" or "R".
inline QStringList Branches(const TkxModelList &models)
{
    QStringList lines;
    for (int m = 0; m < models.GetCount(); ++m) {
        const TkxModel *model = models.GetItem(m);
        for (int y = 0; y < model->GetYears()->GetCount(); ++y) {
            const TkxYear *year = model->GetYears()->GetItem(y);
            for (int b = 0; b < year->GetBodyTypes()->GetCount(); ++b) {
                const TkxBodyType *bodyType = year->GetBodyTypes()->GetItem(b);
                for (int t = 0; t < bodyType->GetTrims()->GetCount(); ++t) {
                    const TkxTrim *trim = bodyType->GetTrims()->GetItem(t);
                    QStringList chassis;
                    for (int c = 0; c < trim->GetChassis()->GetCount(); ++c) {
                        const TkxChassis *one = trim->GetChassis()->GetItem(c);
                        chassis << QStringLiteral("%1%2").arg(one->VehicleId).arg(QChar(one->RightHandDrive ? u'R' : u'L'));
                    }
                    lines << QStringLiteral("%1/%2/%3/%4:%5")
                                 .arg(model->GetModelId())
                                 .arg(year->GetYear())
                                 .arg(bodyType->GetBodyTypeId())
                                 .arg(trim->GetName(), chassis.join(u' '));
                }
            }
        }
    }
    return lines;
}

} // namespace korv::test
