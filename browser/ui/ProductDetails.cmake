# The product details frame with its tabs, the manufacturers page and the
# vertical grids, contact cards and bound grids they share.
target_sources(browser_widgets PRIVATE
  fManufacturerCard.cpp fManufacturerCard.h
  fManufacturers.cpp fManufacturers.h
  fNotes.cpp fNotes.h
  fProductAccessories.cpp fProductAccessories.h
  fProductAccessoriesBase.cpp fProductAccessoriesBase.h
  fProductDetails.cpp fProductDetails.h
  fProductFeatures.cpp fProductFeatures.h
  fProductImages.cpp fProductImages.h
  fProductInformation.cpp fProductInformation.h
  fProductNotes.cpp fProductNotes.h
  fProductSummary.cpp fProductSummary.h
  fProductTechData.cpp fProductTechData.h
  uBoundGrid.cpp uBoundGrid.h
)
