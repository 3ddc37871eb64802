# The inference test runs the llama-server the build placed beside the
# executable, on the small model kept in the repository.
add_dependencies(quorble_core_tests llama_server)
cmake_path(SET _quorble_test_model NORMALIZE "${CMAKE_SOURCE_DIR}/tests/fixtures/models/stories260K.gguf")
target_compile_definitions(quorble_core_tests PRIVATE
  QUORBLE_SIDECAR_DIR="${CMAKE_BINARY_DIR}"
  QUORBLE_TEST_MODEL="${_quorble_test_model}")
