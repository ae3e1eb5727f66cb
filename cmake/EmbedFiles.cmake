# korv_embed_files(<target> FUNCTION <name> BASE <folder> FILES <files...>)
#
# Compiles files into <target>: a generated unit defines
#   QByteArrayView korv::testsvc::<name>(QStringView path)
# answering the bytes of a file by its path below BASE ("content.sql",
# "files/F150-Dash.png"), or an empty view for a path it does not hold.
# A changed file is compiled in again at the next build.

set(KORV_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedFilesScript.cmake" CACHE INTERNAL "")

function(korv_embed_files target)
  cmake_parse_arguments(E "" "FUNCTION;BASE" "FILES" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${E_FUNCTION}.cpp")
  set(paths)
  foreach(file IN LISTS E_FILES)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND paths "${file}")
  endforeach()
  string(REPLACE ";" "|" joined "${paths}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DFUNCTION=${E_FUNCTION}" "-DBASE=${E_BASE}"
            "-DFILES=${joined}" -P "${KORV_EMBED_SCRIPT}"
    DEPENDS ${paths} "${KORV_EMBED_SCRIPT}"
    COMMENT "Compiling in the files of ${E_FUNCTION}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
