# The vehicle selection and browse pages and the vehicle information page.
target_sources(browser_widgets PRIVATE
  fBrowse.cpp fBrowse.h
  fInfo.cpp fInfo.h
  fSelect.cpp fSelect.h
  fWarnings.cpp fWarnings.h
  uVehiclePageHelpers.cpp uVehiclePageHelpers.h
)
