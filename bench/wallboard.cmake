# Statistics broadcasts applied to the wallboard's window models, beside the client's decode alone.
if(TARGET wallboard_model)
  suite_bench(NAME wallboard_statistics SOURCES ${CMAKE_CURRENT_LIST_DIR}/wallboard_statistics.cpp
              LIBS wallboard_model)
endif()
