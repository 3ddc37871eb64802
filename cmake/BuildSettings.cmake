# The settings one executable is built with: its version and where it looks
# for updates. quorble_build_settings(<name> [VERSION v] [UPDATE_HOST h]
# [UPDATE_PATH p] [UPDATE_PUBKEY k]) makes the object library <name>; anything
# not given takes the project's setting.
function(quorble_build_settings name)
  cmake_parse_arguments(ARG "" "VERSION;UPDATE_HOST;UPDATE_PATH;UPDATE_PUBKEY" "" ${ARGN})
  set(SETTINGS_NAME "${name}")
  set(SETTINGS_VERSION "${PROJECT_VERSION}")
  set(SETTINGS_UPDATE_HOST "${QUORBLE_UPDATE_HOST}")
  set(SETTINGS_UPDATE_PATH "${QUORBLE_UPDATE_PATH}")
  set(SETTINGS_UPDATE_PUBKEY "${QUORBLE_UPDATE_PUBKEY}")
  foreach(setting VERSION UPDATE_HOST UPDATE_PATH UPDATE_PUBKEY)
    if(DEFINED ARG_${setting})
      set(SETTINGS_${setting} "${ARG_${setting}}")
    endif()
  endforeach()
  set(source "${QUORBLE_GENERATED_DIR}/${name}.cpp")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.cpp.in" "${source}" @ONLY)
  add_library(${name} OBJECT "${source}")
  target_include_directories(${name} PRIVATE "${QUORBLE_GENERATED_DIR}")
endfunction()
