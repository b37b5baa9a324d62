suite_bench(NAME console_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_model_search_list.cpp LIBS common_keyed_list)
suite_bench(NAME console_call_events SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_model_call_events.cpp
            LIBS console_model_fakes)
suite_bench(NAME console_directory
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_model_directory.cpp ${CMAKE_CURRENT_LIST_DIR}/console_bench_main.cpp
            LIBS console_model bench_support)
if(TARGET cdssim_lib OR EXISTS ${CMAKE_SOURCE_DIR}/tools/cdssim/CMakeLists.txt)
  suite_bench(NAME console_download
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_model_download.cpp ${CMAKE_CURRENT_LIST_DIR}/console_bench_main.cpp
              LIBS console_model_fakes cdssim_lib bench_support)
endif()
