# Tests of the vehicle tree and the attribute structure: hand-built arrays,
# a scripted vehicle service behind an HTTP host in the test process.
korv_add_test(test_vehicle_models
  SOURCES VehiclesTestEnvironment.cpp VehicleTreeTest.cpp AttributeStructureTest.cpp
  LIBS vehicles testsvc)
# HTTPServicePeer.h and QStringPrinter.h.
target_include_directories(test_vehicle_models PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
