if(SUITE_GUI AND TARGET console_window_form AND EXISTS ${CMAKE_SOURCE_DIR}/tools/cdssim/CMakeLists.txt)
  suite_bench(NAME console_window_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_window_keys.cpp
              LIBS console_window_form cdssim_lib Qt6::Test)
  if(TARGET bench_console_window_keys)
    target_include_directories(bench_console_window_keys PRIVATE ${CMAKE_SOURCE_DIR}/console/window/tests)
  endif()
endif()
