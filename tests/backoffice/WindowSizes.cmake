# Every back-office window opens showing its content whole, within the work
# area: on the offscreen screen and on two more screen sizes.
korv_add_test(test_backoffice_window_sizes
  SOURCES SchedulingFixture.h WindowSizesTest.cpp
  LIBS backoffice_widgets testsvc_quickbooks testsvc_catalog testsvc Qt6::Test
  TIMEOUT 180)
target_include_directories(test_backoffice_window_sizes PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
foreach(screen 1280x800 1600x1000)
  gtest_discover_tests(test_backoffice_window_sizes
    DISCOVERY_MODE PRE_TEST
    TEST_SUFFIX ".${screen}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/offscreen-${screen}.json"
    TIMEOUT 180)
endforeach()
