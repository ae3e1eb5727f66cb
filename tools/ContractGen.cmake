# The contract generator and the CMake function that runs it.
#
# korv_add_contract(<target> <definition files>... [IMPORTS <contract targets>...])
#
# Generates <Name>_Intf.h/.cpp (types, registration, interfaces, proxies and
# co-classes), <Name>_Intf_Proxy.cpp and <Name>_Intf_Invoker.h/.cpp (the
# server-side dispatch), and for a large contract more numbered units of
# each, from <Name>.contract at build time, into the binary folder, and
# builds them all as the one static library <target>. IMPORTS names the contract
# targets whose definition files the file imports; their headers and
# libraries come along. The generator names its files when CMake configures;
# a change of the definition files configures again.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KORV_CONTRACTGEN "${CMAKE_CURRENT_LIST_DIR}/contractgen/contractgen.py"
    CACHE INTERNAL "The contract generator script")
set(KORV_PYTHON "${Python3_EXECUTABLE}" CACHE INTERNAL "Python for build-time tools")

function(korv_add_contract target)
  cmake_parse_arguments(C "" "" "IMPORTS" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/contractgen/${target}")
  # The files of a target may import each other: each generated unit
  # depends on all of them.
  set(definitions)
  foreach(definition IN LISTS C_UNPARSED_ARGUMENTS)
    get_filename_component(definition "${definition}" ABSOLUTE)
    list(APPEND definitions "${definition}")
  endforeach()
  set(depends ${definitions} "${KORV_CONTRACTGEN}")
  foreach(imported IN LISTS C_IMPORTS)
    get_target_property(files ${imported} KORV_CONTRACT_FILES)
    list(APPEND depends ${files})
  endforeach()
  list(REMOVE_DUPLICATES depends)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
  set(all_outputs)
  foreach(definition IN LISTS definitions)
    execute_process(
      COMMAND "${KORV_PYTHON}" "${KORV_CONTRACTGEN}" --list "${definition}"
      OUTPUT_VARIABLE names
      ERROR_VARIABLE error
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${error}")
    endif()
    list(TRANSFORM names PREPEND "${out}/" OUTPUT_VARIABLE outputs)
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND "${KORV_PYTHON}" "${KORV_CONTRACTGEN}" "${definition}" "${out}"
      DEPENDS ${depends}
      COMMENT "Generating contract ${definition}"
      VERBATIM)
    list(APPEND all_outputs ${outputs})
  endforeach()
  add_library(${target} STATIC ${all_outputs})
  target_include_directories(${target} PUBLIC "${out}")
  target_link_libraries(${target} PUBLIC platform ${C_IMPORTS})
  set_target_properties(${target} PROPERTIES KORV_CONTRACT_FILES "${depends}")
endfunction()
