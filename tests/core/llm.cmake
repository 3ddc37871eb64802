# The stand-in child program the child-process and supervisor tests start.
add_executable(fake_child ${CMAKE_CURRENT_SOURCE_DIR}/../fake-child/fake_child.cpp)
add_dependencies(quorble_core_tests fake_child)
target_compile_definitions(quorble_core_tests PRIVATE QUORBLE_FAKE_CHILD="$<TARGET_FILE:fake_child>")
