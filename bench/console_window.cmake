if(SUITE_GUI AND TARGET console_window_form AND EXISTS ${CMAKE_SOURCE_DIR}/tools/cdssim/CMakeLists.txt)
  # Qt's targets are seen only where they were found: the benchmark drives the window with QTest.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  suite_bench(NAME console_window_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_window_keys.cpp
              LIBS console_window_form cdssim_lib bench_support Qt6::Test)
  if(TARGET bench_console_window_keys)
    target_include_directories(bench_console_window_keys PRIVATE ${CMAKE_SOURCE_DIR}/console/window/tests)
    target_compile_definitions(bench_console_window_keys
                               PRIVATE CDSSIM_FIXTURES="${CMAKE_SOURCE_DIR}/tools/cdssim/fixtures")
  endif()
  # The queued-calls list in the window's own list box.
  suite_bench(NAME console_call_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_model_call_lists.cpp
              LIBS console_window_call_lists console_model_fakes)
  suite_bench(NAME console_window_login SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_window_login.cpp
              LIBS console_window_form cdssim_lib bench_support Qt6::Test)
  if(TARGET bench_console_window_login)
    target_include_directories(bench_console_window_login PRIVATE ${CMAKE_SOURCE_DIR}/console/window/tests)
  endif()
endif()
