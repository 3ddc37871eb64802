# The Windows build (mingw-w64, see cmake/mingw-w64-posix.toolchain.cmake):
# the desktop library without its window shell, and its tests under wine.
#
# Left out, because Debian offers no mingw builds of Brotli and the Windows
# side has no Ed25519 and BLAKE2b yet: the embedded asset table and its packer
# (Brotli), self-update in src/update (platform/signature.h), and the program
# module (src/program), which wires both to a window shell. The Windows
# window shell (WebView2) is built on a Windows machine;
# docs/architecture.md lists what it must provide.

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

# The same modules as on Linux (cmake/Modules.cmake), with the Windows backends.
include(cmake/Modules.cmake)
file(GLOB QUORBLE_GROUND_SOURCES CONFIGURE_DEPENDS src/lib/*.cpp)
list(REMOVE_ITEM QUORBLE_GROUND_SOURCES "${CMAKE_SOURCE_DIR}/src/lib/assets.cpp")
quorble_module(ground DIR lib SOURCES ${QUORBLE_GROUND_SOURCES} LINKS quorble_json)
target_include_directories(quorble_ground PUBLIC "${QUORBLE_GENERATED_DIR}")
file(GLOB QUORBLE_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp src/platform/windows/*.cpp)
quorble_module(platform DIR platform SOURCES ${QUORBLE_PLATFORM_SOURCES} LINKS quorble_ground)
target_link_libraries(quorble_platform PUBLIC winhttp bcrypt ws2_32 shell32 ole32)
foreach(module download files llm tts)
  file(GLOB sources CONFIGURE_DEPENDS src/${module}/*.cpp)
  # espeak-ng speaks on Linux; Windows speaks through PowerShell.
  list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/src/tts/espeak_speech.cpp")
  quorble_module(${module} DIR ${module} SOURCES ${sources} LINKS quorble_platform)
endforeach()
file(GLOB QUORBLE_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
quorble_module(app DIR app SOURCES ${QUORBLE_APP_SOURCES} LINKS quorble_download quorble_files quorble_llm quorble_tts)
foreach(module ground platform download files llm tts app)
  target_compile_options(quorble_${module} PRIVATE -Wall -Wextra -Wpedantic)
endforeach()

option(QUORBLE_BUILD_TESTS "Build the Windows library tests" ON)
if(QUORBLE_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
