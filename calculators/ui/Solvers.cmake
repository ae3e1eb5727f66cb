target_sources(calculators_widgets PRIVATE
  CalculatorsUi.cpp CalculatorsUi.h
  fSolverBase.cpp fSolverBase.h
  fOhmsLawSolvers.cpp fOhmsLawSolvers.h
  fCircuitSolvers.cpp fCircuitSolvers.h
  fResistorSolver.cpp fResistorSolver.h
  fFilterSolvers.cpp fFilterSolvers.h
  fTwoWaySolvers.cpp fTwoWaySolvers.h
  fMeasurementSolvers.cpp fMeasurementSolvers.h
  fSolverList.cpp fSolverList.h
  fSolvers.cpp fSolvers.h
  fSolverCategories.cpp fSolverCategories.h
)
