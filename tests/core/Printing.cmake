# Tests of the printing layer and the data module's printing settings and
# report output (PDF output checked with poppler's pdftotext when present).
korv_add_test(test_core_printing
  SOURCES PrintingTest.cpp
  LIBS core_widgets
  TIMEOUT 60)
