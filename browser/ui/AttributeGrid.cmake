# The information page's attribute grid (sheet 0) and tabular wiring groups
# (sheet 5), with the report links they print with.
target_sources(browser_widgets PRIVATE
  fAttributeInfo.cpp fAttributeInfo.h
  fTabularGroup.cpp fTabularGroup.h
  fTabularInfo.cpp fTabularInfo.h
  uInfoSheets.cpp uInfoSheets.h
)
