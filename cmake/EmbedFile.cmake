# quorble_embed_files(<target> <out.cpp> <namespace> <name> <file> [<name> <file> ...])
# Compiles binary files into a static library as `std::span<const unsigned char> <namespace>::<name>()`.
function(quorble_embed_files target out_cpp ns)
  set(pairs ${ARGN})
  set(files "")
  list(LENGTH pairs n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${j} f)
    list(APPEND files "${f}")
  endforeach()
  add_custom_command(OUTPUT "${out_cpp}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DNS=${ns} "-DPAIRS=${pairs}" -P "${CMAKE_SOURCE_DIR}/cmake/embed_files_script.cmake"
    DEPENDS ${files} "${CMAKE_SOURCE_DIR}/cmake/embed_files_script.cmake"
    VERBATIM)
  add_library(${target} STATIC "${out_cpp}")
endfunction()
