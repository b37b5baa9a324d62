# Helpers for the core tests: a tiny shared library to load and a child program to start.
if(TARGET platform_core_tests)
  add_library(core_fixture_lib SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/fixture_lib.c)
  set_target_properties(core_fixture_lib PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
  add_executable(core_fixture_child ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/fixture_child.c)
  set_target_properties(core_fixture_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
  add_dependencies(platform_core_tests core_fixture_lib core_fixture_child)
  target_compile_definitions(platform_core_tests PRIVATE
    CORE_FIXTURE_LIB="$<TARGET_FILE:core_fixture_lib>"
    CORE_FIXTURE_CHILD="$<TARGET_FILE:core_fixture_child>")
endif()
