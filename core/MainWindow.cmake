# Constants, countries and the XML component check of the start-up.
target_sources(core PRIVATE
  uConstants.h
  qelCountries.cpp qelCountries.h
  uMSXMLReg.cpp uMSXMLReg.h
)
# The main window's private messages: the throttled wiring-table re-layout
# and the vehicle requests of other programs.
target_sources(core PRIVATE
  uResizeThrottle.cpp uResizeThrottle.h
  uVehicleRequests.cpp uVehicleRequests.h
)
