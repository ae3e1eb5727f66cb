# The contract generator and the CMake function that runs it.
#
# korv_add_contract(<target> <definition file> [IMPORTS <contract targets>...])
#
# Generates <Name>_Intf.h/.cpp (types, registration, interfaces, proxies and
# co-classes), <Name>_Intf_Proxy.cpp and <Name>_Intf_Invoker.h/.cpp (the
# server-side dispatch) from <Name>.contract at build time, into the binary
# folder, and builds them as the static library <target>. IMPORTS names the
# contract targets whose definition files the file imports; their headers
# and libraries come along.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KORV_CONTRACTGEN "${CMAKE_CURRENT_LIST_DIR}/contractgen/contractgen.py"
    CACHE INTERNAL "The contract generator script")
set(KORV_PYTHON "${Python3_EXECUTABLE}" CACHE INTERNAL "Python for build-time tools")

function(korv_add_contract target definition)
  cmake_parse_arguments(C "" "" "IMPORTS" ${ARGN})
  get_filename_component(definition "${definition}" ABSOLUTE)
  get_filename_component(name "${definition}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/contractgen/${target}")
  set(outputs
    "${out}/${name}_Intf.h" "${out}/${name}_Intf.cpp" "${out}/${name}_Intf_Proxy.cpp"
    "${out}/${name}_Intf_Invoker.h" "${out}/${name}_Intf_Invoker.cpp")
  set(depends "${definition}" "${KORV_CONTRACTGEN}")
  foreach(imported IN LISTS C_IMPORTS)
    get_target_property(files ${imported} KORV_CONTRACT_FILES)
    list(APPEND depends ${files})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${KORV_PYTHON}" "${KORV_CONTRACTGEN}" "${definition}" "${out}"
    DEPENDS ${depends}
    COMMENT "Generating contract ${name}"
    VERBATIM)
  add_library(${target} STATIC ${outputs})
  target_include_directories(${target} PUBLIC "${out}")
  target_link_libraries(${target} PUBLIC platform ${C_IMPORTS})
  list(REMOVE_DUPLICATES depends)
  set_target_properties(${target} PROPERTIES KORV_CONTRACT_FILES "${depends}")
endfunction()
