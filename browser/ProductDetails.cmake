# The product details and the manufacturers page: what they compute.
target_sources(browser PRIVATE
  uManufacturerCard.cpp uManufacturerCard.h
  uShellLinks.cpp uShellLinks.h
)
target_link_libraries(browser PUBLIC catalog)
