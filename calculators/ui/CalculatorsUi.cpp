#include "CalculatorsUi.h"

#include "MainFormTables.h"
#include "fSolvers.h"

namespace korv {

void RegisterCalculatorsUi()
{
    RegisterPage<TSolversPage>(QStringLiteral("Problem Solvers"), 82);
}

} // namespace korv
