if(TARGET serverlink_session OR EXISTS ${CMAKE_SOURCE_DIR}/serverlink/session/CMakeLists.txt)
  suite_bench(NAME session SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_download.cpp
              LIBS serverlink_session cdssim_lib)
endif()
