# The Windows build (mingw-w64, see cmake/mingw-w64-posix.toolchain.cmake):
# the desktop library without its window shell, and its tests under wine.
#
# Left out, because Debian offers no mingw builds of OpenSSL, libcurl and
# Brotli: the embedded asset table and its packer (Brotli), self-update in
# src/update (libcurl, OpenSSL), and run() in src/lib/run.cpp, which wires
# both to a window shell. The Windows window shell (WebView2) is built on a
# Windows machine; docs/architecture.md lists what it must provide.

set(QUORBLE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${QUORBLE_GENERATED_DIR}")
include(cmake/ServiceSettings.cmake)
configure_file(src/lib/app_config.h.in "${QUORBLE_GENERATED_DIR}/app_config.h" @ONLY)

# nlohmann-json is header only; its include directory holds just a link to
# it, because adding /usr/include itself would bring Linux headers in.
set(QUORBLE_JSON_INCLUDE "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${QUORBLE_JSON_INCLUDE}")
file(CREATE_LINK /usr/include/nlohmann "${QUORBLE_JSON_INCLUDE}/nlohmann" SYMBOLIC)
add_library(quorble_json INTERFACE)
target_include_directories(quorble_json SYSTEM INTERFACE "${QUORBLE_JSON_INCLUDE}")

file(GLOB QUORBLE_LIB_SOURCES CONFIGURE_DEPENDS
  src/lib/*.cpp src/llm/*.cpp src/download/*.cpp src/tts/*.cpp src/platform/windows/*.cpp)
list(REMOVE_ITEM QUORBLE_LIB_SOURCES
  "${CMAKE_SOURCE_DIR}/src/lib/assets.cpp"
  "${CMAKE_SOURCE_DIR}/src/lib/run.cpp"
  # espeak-ng speaks on Linux; Windows speaks through PowerShell.
  "${CMAKE_SOURCE_DIR}/src/tts/espeak_speech.cpp")
add_library(quorble_desktop_lib STATIC ${QUORBLE_LIB_SOURCES})
target_include_directories(quorble_desktop_lib PUBLIC src "${QUORBLE_GENERATED_DIR}")
target_compile_options(quorble_desktop_lib PRIVATE -Wall -Wextra -Wpedantic)
target_link_libraries(quorble_desktop_lib PUBLIC quorble_json winhttp bcrypt ws2_32 shell32 ole32)

option(QUORBLE_BUILD_TESTS "Build the Windows library tests" ON)
if(QUORBLE_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
