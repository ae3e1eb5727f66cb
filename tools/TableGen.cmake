# The table generator and the CMake function that runs it.
#
# korv_add_tables(<target> <definition file>)
#
# Generates <Name>.h/.cpp (the tables' field definitions) and the typed
# units <Table>Client_Intf.h/.cpp of the tables marked `typed` from
# <Name>.tables at build time, into the binary folder, and builds them as the
# static library <target> on the data-table layer of `platform`.

set(KORV_TABLEGEN "${CMAKE_CURRENT_LIST_DIR}/tablegen/tablegen.py" CACHE INTERNAL "The table generator script")

function(korv_add_tables target definition)
  get_filename_component(definition "${definition}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/tablegen/${target}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${definition}" "${KORV_TABLEGEN}")
  execute_process(
    COMMAND "${KORV_PYTHON}" "${KORV_TABLEGEN}" --list "${definition}"
    OUTPUT_VARIABLE names
    ERROR_VARIABLE error
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${error}")
  endif()
  list(TRANSFORM names PREPEND "${out}/" OUTPUT_VARIABLE outputs)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${KORV_PYTHON}" "${KORV_TABLEGEN}" "${definition}" "${out}"
    DEPENDS "${definition}" "${KORV_TABLEGEN}"
    COMMENT "Generating tables ${definition}"
    VERBATIM)
  add_library(${target} STATIC ${outputs})
  target_include_directories(${target} PUBLIC "${out}")
  target_link_libraries(${target} PUBLIC platform)
  korv_logic_target(${target})
endfunction()
