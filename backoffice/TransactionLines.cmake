# The transaction lines: the line model, the scan detector, group prices.
target_sources(backoffice PRIVATE
  uItemGroupPrice.cpp uItemGroupPrice.h
  uScanDetector.cpp uScanDetector.h
  uTransactionLines.cpp uTransactionLines.h
)
