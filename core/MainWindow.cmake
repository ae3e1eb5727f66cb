# Constants, countries and the XML component check of the start-up.
target_sources(core PRIVATE
  uConstants.h
  qelCountries.cpp qelCountries.h
  uMSXMLReg.cpp uMSXMLReg.h
)
