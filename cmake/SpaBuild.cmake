# Runs the web client's production build into spa/dist when its sources change.
set(QUORBLE_SPA_DIR "${CMAKE_SOURCE_DIR}/spa")
set(QUORBLE_SPA_DIST "${QUORBLE_SPA_DIR}/dist")
file(GLOB_RECURSE QUORBLE_SPA_SOURCES CONFIGURE_DEPENDS
  "${QUORBLE_SPA_DIR}/routes/*" "${QUORBLE_SPA_DIR}/screens/*" "${QUORBLE_SPA_DIR}/lib/*"
  "${QUORBLE_SPA_DIR}/router/*" "${QUORBLE_SPA_DIR}/model/*" "${QUORBLE_SPA_DIR}/api/*"
  "${QUORBLE_SPA_DIR}/assets/*" "${QUORBLE_SPA_DIR}/public/*" "${QUORBLE_SPA_DIR}/src/*"
  "${QUORBLE_SPA_DIR}/locales/*")
list(APPEND QUORBLE_SPA_SOURCES "${QUORBLE_SPA_DIR}/index.html" "${QUORBLE_SPA_DIR}/package.json"
  "${QUORBLE_SPA_DIR}/vite.config.ts" "${QUORBLE_SPA_DIR}/main.tsx" "${QUORBLE_SPA_DIR}/styles.css")
# The client talks to the service the host was configured for (cmake/ServiceSettings.cmake);
# app_config.h changes whenever those settings do, and the client is built again.
set(QUORBLE_SPA_SERVICE_ENV "VITE_QUORBLE_SERVICE_ORIGIN=${QUORBLE_SERVICE_ORIGIN}"
  "VITE_QUORBLE_GOOGLE_AUTH_URL=${QUORBLE_GOOGLE_AUTH_ENDPOINT}")
list(APPEND QUORBLE_SPA_SOURCES "${QUORBLE_GENERATED_DIR}/app_config.h")
find_program(NPM_EXECUTABLE npm REQUIRED)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/spa-build.stamp"
  COMMAND ${CMAKE_COMMAND} -E env ${QUORBLE_SPA_SERVICE_ENV} ${NPM_EXECUTABLE} run build --silent
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/spa-build.stamp"
  WORKING_DIRECTORY "${QUORBLE_SPA_DIR}"
  DEPENDS ${QUORBLE_SPA_SOURCES}
  COMMENT "Building the web client"
  VERBATIM)
add_custom_target(spa_build DEPENDS "${CMAKE_BINARY_DIR}/spa-build.stamp")

# Tests only: the same client built a second time into spa/dist-testhub, its model downloads
# pointed at a model hub stand-in on a fixed loopback port. Ordered after the main build, whose
# type check it shares, so the two builds never run at once.
if(QUORBLE_BUILD_TESTS)
  set(QUORBLE_TESTHUB_ORIGIN "http://127.0.0.1:8788")
  set(QUORBLE_SPA_DIST_TESTHUB "${QUORBLE_SPA_DIR}/dist-testhub")
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/spa-build-testhub.stamp"
    COMMAND ${CMAKE_COMMAND} -E env ${QUORBLE_SPA_SERVICE_ENV} "VITE_QUORBLE_MODEL_HUB=${QUORBLE_TESTHUB_ORIGIN}"
      ${NPM_EXECUTABLE} exec --no -- vite build --logLevel warn --outDir "${QUORBLE_SPA_DIST_TESTHUB}"
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/spa-build-testhub.stamp"
    WORKING_DIRECTORY "${QUORBLE_SPA_DIR}"
    DEPENDS ${QUORBLE_SPA_SOURCES} "${CMAKE_BINARY_DIR}/spa-build.stamp"
    COMMENT "Building the web client for the loopback model hub"
    VERBATIM)
  add_custom_target(spa_build_testhub DEPENDS "${CMAKE_BINARY_DIR}/spa-build-testhub.stamp")
  add_dependencies(spa_build_testhub spa_build)
endif()
