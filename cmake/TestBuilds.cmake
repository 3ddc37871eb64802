# Builds of the program for the end-to-end tests. They differ from the shipped
# one only in their settings: the client downloads models from a loopback hub,
# and the host looks for updates on a loopback update host whose signing key
# is made here, in the build directory, so no secret key is ever committed.
#
#   quorble-desktop-testhub        the project's version
#   quorble-desktop-testhub-next   the next major version: the package a test update installs
#
# The tests read what they need from test-update/release.json.

set(QUORBLE_TEST_UPDATE_PORT 8790 CACHE STRING "Loopback port of the update host the test builds ask")
set(QUORBLE_TEST_UPDATE_DIR "${CMAKE_BINARY_DIR}/test-update")

quorble_embedded_assets(quorble_client_assets_testhub DIST "${QUORBLE_SPA_DIST_TESTHUB}"
  ROUTES "${QUORBLE_SPA_DIR}/routes" DEPENDS spa_build_testhub "${CMAKE_BINARY_DIR}/spa-build-testhub.stamp")

function(quorble_test_build name settings)
  add_executable(${name} src/main.cpp)
  target_link_libraries(${name} PRIVATE
    ${settings} quorble_program quorble_client_assets_testhub quorble_icons quorble_ground)
endfunction()

find_program(QUORBLE_MINISIGN minisign)
if(NOT QUORBLE_MINISIGN)
  message(STATUS "minisign not found: the test builds keep the shipped update settings, and the update tests skip")
  quorble_build_settings(quorble_settings_testhub)
  quorble_test_build(quorble-desktop-testhub quorble_settings_testhub)
  file(REMOVE "${QUORBLE_TEST_UPDATE_DIR}/release.json")
  return()
endif()

set(public_key "${QUORBLE_TEST_UPDATE_DIR}/update.pub")
set(secret_key "${QUORBLE_TEST_UPDATE_DIR}/update.key")
if(NOT EXISTS "${public_key}" OR NOT EXISTS "${secret_key}")
  file(MAKE_DIRECTORY "${QUORBLE_TEST_UPDATE_DIR}")
  execute_process(COMMAND "${QUORBLE_MINISIGN}" -G -W -f -p "${public_key}" -s "${secret_key}"
    RESULT_VARIABLE keygen_result OUTPUT_QUIET ERROR_VARIABLE keygen_error)
  if(NOT keygen_result EQUAL 0)
    message(FATAL_ERROR "minisign could not make the test update key: ${keygen_error}")
  endif()
endif()
execute_process(COMMAND base64 -w0 "${public_key}" OUTPUT_VARIABLE public_key_setting RESULT_VARIABLE encode_result)
if(NOT encode_result EQUAL 0)
  message(FATAL_ERROR "could not encode ${public_key}")
endif()

math(EXPR next_major "${PROJECT_VERSION_MAJOR} + 1")
set(next_version "${next_major}.0.0")
set(update_host "http://127.0.0.1:${QUORBLE_TEST_UPDATE_PORT}")

quorble_build_settings(quorble_settings_testhub UPDATE_HOST "${update_host}" UPDATE_PUBKEY "${public_key_setting}")
quorble_build_settings(quorble_settings_testhub_next
  VERSION "${next_version}" UPDATE_HOST "${update_host}" UPDATE_PUBKEY "${public_key_setting}")
quorble_test_build(quorble-desktop-testhub quorble_settings_testhub)
quorble_test_build(quorble-desktop-testhub-next quorble_settings_testhub_next)

file(WRITE "${QUORBLE_TEST_UPDATE_DIR}/release.json" "{
  \"port\": ${QUORBLE_TEST_UPDATE_PORT},
  \"secretKey\": \"${secret_key}\",
  \"currentVersion\": \"${PROJECT_VERSION}\",
  \"nextVersion\": \"${next_version}\",
  \"nextPackage\": \"${CMAKE_BINARY_DIR}/quorble-desktop-testhub-next\"
}
")
