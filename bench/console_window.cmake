if(SUITE_GUI AND TARGET console_window_form AND EXISTS ${CMAKE_SOURCE_DIR}/tools/cdssim/CMakeLists.txt)
  suite_bench(NAME console_window_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_window_keys.cpp
              LIBS console_window_form cdssim_lib Qt6::Test)
endif()
