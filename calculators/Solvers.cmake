target_sources(calculators PRIVATE
  uSolverFormat.cpp uSolverFormat.h
  uSolverFormulas.cpp uSolverFormulas.h
  uSolverTree.cpp uSolverTree.h
)
