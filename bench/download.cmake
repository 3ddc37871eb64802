# The download benchmark's program (bench/download_bench.sh runs it). Included
# from bench/CMakeLists.txt, or by the script itself through
# CMAKE_PROJECT_INCLUDE when it configures a build of its own.
include_guard(GLOBAL)
add_executable(download_bench
  ${CMAKE_CURRENT_LIST_DIR}/download_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tests/core/support/loopback_http_server.cpp)
target_include_directories(download_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests/core)
target_compile_features(download_bench PRIVATE cxx_std_20)
target_link_libraries(download_bench PRIVATE quorble_settings quorble_app)
set_target_properties(download_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
