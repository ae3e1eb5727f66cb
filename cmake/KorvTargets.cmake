# Shared helpers for the project's targets.

# korv_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>])
# Builds one GoogleTest executable on the common test main, which gives every
# test process its own home, registry and data folders, and registers each
# test case with CTest under the offscreen Qt platform.
function(korv_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  set(discovery_timeout 30)
  if(KORV_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    set(discovery_timeout 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korv_testmain ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT})
endfunction()
