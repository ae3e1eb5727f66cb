# The vehicle selection and information pages: rows of the browse grid,
# the vehicle's warnings and the tree selection the information page shows.
target_sources(browser PRIVATE
  uVehicleBrowse.cpp uVehicleBrowse.h
  uVehicleInfo.cpp uVehicleInfo.h
)
target_link_libraries(browser PUBLIC vehicles)
