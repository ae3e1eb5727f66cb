# The Vehicles group's frame: the shown vehicle's category tree.
target_sources(browser_widgets PRIVATE
  fVehicleCategories.cpp fVehicleCategories.h
)
