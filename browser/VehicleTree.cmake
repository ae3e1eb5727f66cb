# The vehicle category tree's logic: filters, favourite codes, messages.
target_sources(browser PRIVATE
  uIntf.h
  uVehicleTree.cpp uVehicleTree.h
)
target_link_libraries(browser PUBLIC vehicles catalog)
