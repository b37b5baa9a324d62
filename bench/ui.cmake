if(SUITE_GUI AND TARGET platform_ui)
  suite_bench(NAME ui_loop SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_loop.cpp LIBS platform_ui)
endif()
