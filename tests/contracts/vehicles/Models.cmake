# Tests of the vehicle tree and the attribute structure: hand-built arrays, a
# scripted vehicle service behind an HTTP host in the test process, and the
# test vehicle service over the sample content as a server library.
korv_add_test(test_vehicle_models
  SOURCES VehiclesTestEnvironment.cpp VehicleModelsTestSupport.h
    VehicleTreeTest.cpp AttributeStructureTest.cpp VehicleModelsServiceTest.cpp
    DiskCacheTest.cpp FavoritesTest.cpp DocumentStructureTest.cpp
  LIBS vehicles testsvc)
add_dependencies(test_vehicle_models VehiclesServer)
# HTTPServicePeer.h and QStringPrinter.h.
target_include_directories(test_vehicle_models PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
target_compile_definitions(test_vehicle_models PRIVATE VEHICLES_SERVER_DLL="$<TARGET_FILE:VehiclesServer>")

# Local copies of documents and their download, with the download dialog.
korv_add_test(test_document_paths
  SOURCES DocumentPathsTest.cpp
  LIBS core_widgets PkgConfig::HTTPLIB)
target_include_directories(test_document_paths PRIVATE ${PROJECT_SOURCE_DIR}/tests/core)
