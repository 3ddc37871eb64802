# quorble_embedded_assets(<target> DIST <dir> ROUTES <dir> [SYMBOL <name>] [DEPENDS <targets or files>...])
#
# Packs the web client's build in DIST, plus a key for every route module
# under ROUTES, into ${QUORBLE_GENERATED_DIR}/<target>.cpp and compiles it as
# the static library <target>, which defines
#   quorble::assets::AssetTable const& quorble::assets::<name>()
# with <name> "embedded_assets" unless SYMBOL says otherwise (a test table
# and the program's table can then be linked into one executable).
#
# Files present at configure time are watched, and the glob is re-checked on
# every build. When DIST is written by another build step, pass in DEPENDS a
# file that step writes on every run (its stamp): DIST is then tracked through
# it alone. A target alone only orders the steps and would not repack a new build.
function(quorble_embedded_assets target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIST;ROUTES;SYMBOL" "DEPENDS")
  if(NOT arg_DIST OR NOT arg_ROUTES)
    message(FATAL_ERROR "quorble_embedded_assets(${target}): DIST and ROUTES are required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorble_embedded_assets(${target}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SYMBOL)
    set(arg_SYMBOL embedded_assets)
  endif()

  set(out "${QUORBLE_GENERATED_DIR}/${target}.cpp")
  # A DIST written by the build is tracked through its stamp alone: its hashed
  # file names change with every client build, and a watched name that the
  # client build removed would stop make with "no rule to make target".
  if(arg_DEPENDS)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${arg_ROUTES}/*")
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${arg_DIST}/*" "${arg_ROUTES}/*")
  endif()

  add_custom_command(OUTPUT "${out}"
    COMMAND pack_assets --dist "${arg_DIST}" --routes "${arg_ROUTES}" --out "${out}" --symbol "${arg_SYMBOL}"
    DEPENDS pack_assets ${inputs} ${arg_DEPENDS}
    COMMENT "Packing web client assets into ${target}"
    VERBATIM)

  add_library(${target} STATIC "${out}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  # Blobs are string literals, which g++ compiles several times faster than
  # lists of numbers; they run far past the length ISO C++ promises, which
  # clang points out under -Wpedantic. Both compilers take any length.
  set_source_files_properties("${out}" PROPERTIES
    COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU,Clang>:-Wno-overlength-strings>")
endfunction()
