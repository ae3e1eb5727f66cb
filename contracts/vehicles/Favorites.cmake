# The downloaded pictures' disk cache and the vehicle and category favourites.
target_sources(vehicles PRIVATE
  kxDiskCache.cpp kxDiskCache.h
  kxFavorites.cpp kxFavorites.h
  kxVehicleFavorites.cpp kxVehicleFavorites.h
  kxCategoryFavorites.cpp kxCategoryFavorites.h
)
