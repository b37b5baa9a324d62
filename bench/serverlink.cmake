# Frame throughput client -> server against a plain socket pair, memory per idle connection, and
# the cost of one small send beside a plain write.
if(TARGET serverlink)
  suite_bench(NAME serverlink_throughput SOURCES ${CMAKE_CURRENT_LIST_DIR}/serverlink_throughput.cpp LIBS serverlink)
  suite_bench(NAME serverlink_idle SOURCES ${CMAKE_CURRENT_LIST_DIR}/serverlink_idle.cpp LIBS serverlink)
  suite_bench(NAME serverlink_send_cost SOURCES ${CMAKE_CURRENT_LIST_DIR}/serverlink_send_cost.cpp LIBS serverlink)
endif()
