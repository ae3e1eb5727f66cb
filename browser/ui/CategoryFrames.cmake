# The navigation-bar category frames: the base with its favourite folders,
# the install, product, document and community frames and the vehicle
# favourites.
target_sources(browser_widgets PRIVATE
  fCatalogCategories.cpp fCatalogCategories.h
  fInstallCategories.cpp fInstallCategories.h
  fVehicleFavorites.cpp fVehicleFavorites.h
  uBrowserFrames.cpp uBrowserFrames.h
)
