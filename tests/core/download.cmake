# The loopback HTTP server the download tests run against.
target_sources(quorble_core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/loopback_http_server.cpp)
target_include_directories(quorble_core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
