# The product details frame and the manufacturers page, offscreen, against
# the test services of the data module's tests as a server library; the
# contact card and link rules without a window.
korv_add_test(test_browser_productdetails
  SOURCES ManufacturersPageTest.cpp ProductDetailsTest.cpp ProductDetailsTestSupport.h
  LIBS browser_widgets testsvc testsvc_accounts Qt6::Test
  TIMEOUT 120)
target_include_directories(test_browser_productdetails PRIVATE ${PROJECT_SOURCE_DIR}/tests/core
  ${PROJECT_SOURCE_DIR}/tests/platform/widgets)
add_dependencies(test_browser_productdetails VehicleDataServer)
target_compile_definitions(test_browser_productdetails PRIVATE
  PRODUCT_DETAILS_SERVER_DLL="$<TARGET_FILE:VehicleDataServer>")

korv_add_test(test_browser_productcards
  SOURCES ManufacturerCardTest.cpp
  LIBS browser)
