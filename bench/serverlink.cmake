# Frame throughput client -> server against a plain socket pair, and memory per idle connection.
if(TARGET serverlink)
  suite_bench(NAME serverlink_throughput SOURCES ${CMAKE_CURRENT_LIST_DIR}/serverlink_throughput.cpp LIBS serverlink)
  suite_bench(NAME serverlink_idle SOURCES ${CMAKE_CURRENT_LIST_DIR}/serverlink_idle.cpp LIBS serverlink)
endif()
