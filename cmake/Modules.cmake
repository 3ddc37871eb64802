# The host's modules, one static library each. A module sees the headers of
# the modules it links and its own, nothing else: each gets an include root
# in the build directory that holds only a link to its own source folder, so
# a header of a module above it (or beside it) is not found and an upward
# include fails to build.
#
#   quorble_module(<name> DIR <folder under src> SOURCES <files...> [LINKS <targets...>])
#
# makes the target quorble_<name>.
set(QUORBLE_MODULE_INCLUDE_DIR "${CMAKE_BINARY_DIR}/module-include")

function(quorble_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "SOURCES;LINKS")
  if(NOT arg_DIR OR NOT arg_SOURCES)
    message(FATAL_ERROR "quorble_module(${name}): DIR and SOURCES are required")
  endif()
  set(root "${QUORBLE_MODULE_INCLUDE_DIR}/${name}")
  set(link "${root}/${arg_DIR}")
  cmake_path(GET link PARENT_PATH parent)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${arg_DIR}" "${link}" SYMBOLIC)
  add_library(quorble_${name} STATIC ${arg_SOURCES})
  target_include_directories(quorble_${name} PUBLIC "${root}")
  target_link_libraries(quorble_${name} PUBLIC ${arg_LINKS})
endfunction()
