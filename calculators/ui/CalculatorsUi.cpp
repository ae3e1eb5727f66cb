/*
 * Registers the solver page and its navigation group, giving the group its frame as a meta-object
 * rather than a finished widget.
 */
#include "CalculatorsUi.h"

#include "MainFormTables.h"
#include "fSolverCategories.h"
#include "fSolvers.h"

namespace korv {

void RegisterCalculatorsUi()
{
    RegisterPage<TSolversPage>(QStringLiteral("Problem Solvers"), 82);
    RegisterNavigationGroup({1000, QStringLiteral("SolversGroup"), QStringLiteral("Installer Toolbox"), 82,
                             &TSolverCategoriesFrame::staticMetaObject, {}});
}

} // namespace korv
