# A client's keep-alive round trip through the simulated server, idle and beside hostile control clients.
if(TARGET cdssim_lib)
  suite_bench(NAME cdssim_control SOURCES ${CMAKE_CURRENT_LIST_DIR}/cdssim_control.cpp LIBS cdssim_lib)
endif()
