# The vehicle category tree: its logic, and the frame in the main window
# against the test services (the data module tests' server library).
korv_add_test(test_browser_vehicletree
  SOURCES VehicleTreeTest.cpp
  LIBS browser)
