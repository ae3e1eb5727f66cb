# The installation attributes with the current vehicle's values, cached as XML.
target_sources(vehicles PRIVATE
  kxAttributeStructure.cpp kxAttributeStructure.h
)
