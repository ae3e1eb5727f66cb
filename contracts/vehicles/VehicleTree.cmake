# The vehicle tree behind every vehicle picker, filled level by level from
# the vehicle service or grouped from flat vehicle rows.
target_sources(vehicles PRIVATE
  kxVehicleList.cpp kxVehicleList.h
  uAnswerArrays.h
)
