# tolvo_shell_asset_pack(TARGET <library> FUNCTION <name> MOUNTS "/=<folder>" "/isolation/=<folder>" ...
#                        [DEPENDS <generated files>...])
# Packs the folders' files, gzip-compressed with the hashes of each HTML page's inline scripts, into a static
# library that defines tolvo::shell::AssetPack tolvo::shell::packs::<name>(). The pack is rebuilt when a
# file in a folder changes, appears or goes.
function(tolvo_shell_asset_pack)
  cmake_parse_arguments(P "" "TARGET;FUNCTION" "MOUNTS;DEPENDS" ${ARGN})
  set(inputs)
  foreach(mount IN LISTS P_MOUNTS)
    string(FIND "${mount}" "=" eq)
    math(EXPR after "${eq} + 1")
    string(SUBSTRING "${mount}" ${after} -1 folder)
    # A folder this build writes is followed through DEPENDS; watching it would re-run CMake after every
    # first build.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${folder}" NORMALIZE generated)
    if(NOT generated)
      # Globbing the parent keeps a folder that does not exist yet (pages not built) under watch.
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${folder}/*")
      list(APPEND inputs ${found})
    endif()
  endforeach()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${P_FUNCTION}_pack.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND tolvo_asset_pack_gen "${output}" ${P_FUNCTION} ${P_MOUNTS}
    DEPENDS tolvo_asset_pack_gen ${inputs} ${P_DEPENDS}
    COMMENT "Packing ${P_FUNCTION}"
    VERBATIM)
  add_library(${P_TARGET} STATIC "${output}")
  target_link_libraries(${P_TARGET} PUBLIC tolvo_base)
endfunction()
