#pragma once

#include <QDateTime>

namespace korv {

// A date and time as days since 30 December 1899 (the fraction is the time
// of day), the representation the stored files and the wire use.
using TDateTime = double;

// Local date and time <-> TDateTime. An invalid QDateTime gives 0.
TDateTime ToDateTime(const QDateTime &value);
QDateTime FromDateTime(TDateTime value);

TDateTime ToDate(const QDate &value);
QDate DateOf(TDateTime value);
QTime TimeOfDay(TDateTime value);

TDateTime Now();

} // namespace korv
