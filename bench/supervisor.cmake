# The supervisor benchmark's program (bench/supervisor_bench.sh runs it).
# Needs only the desktop library. Included from bench/CMakeLists.txt, or by
# the script itself through CMAKE_PROJECT_INCLUDE when it configures a build
# of its own.
include_guard(GLOBAL)
add_executable(supervisor_bench ${CMAKE_CURRENT_LIST_DIR}/supervisor_bench.cpp)
target_compile_features(supervisor_bench PRIVATE cxx_std_20)
target_link_libraries(supervisor_bench PRIVATE quorble_settings quorble_app)
set_target_properties(supervisor_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
