# The attribute grid and the tabular wiring groups: what they compute.
target_sources(browser PRIVATE
  uAttributeRows.cpp uAttributeRows.h
)
