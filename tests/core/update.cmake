# The update tests make their own key pairs and signatures with minisign
# (Debian package "minisign"), and run the stand-in update host with Node.
find_program(QUORBLE_MINISIGN minisign)
find_program(QUORBLE_NODE node)
target_compile_definitions(quorble_core_tests PRIVATE
  QUORBLE_MINISIGN="${QUORBLE_MINISIGN}"
  QUORBLE_NODE="${QUORBLE_NODE}"
  QUORBLE_UPDATE_HOST_TOOL="${CMAKE_SOURCE_DIR}/tools/update-host/update-host.mjs")
