suite_bench(NAME ctdriver_call_states SOURCES ${CMAKE_CURRENT_LIST_DIR}/ctdriver_call_states.cpp
            LIBS vstapi2x_static tapisim platform_core)
if(TARGET bench_ctdriver_call_states)
  target_compile_definitions(bench_ctdriver_call_states PRIVATE "CTDRIVER_BENCH_LIBDIR=\"${SUITE_LIBRARY_DIR}\"")
  add_dependencies(bench_ctdriver_call_states vstapi2x tapisim)
endif()
suite_bench(NAME ctdriver_monitoring SOURCES ${CMAKE_CURRENT_LIST_DIR}/ctdriver_monitoring.cpp
            LIBS vstapi2x_static tapisim platform_core)
if(TARGET bench_ctdriver_monitoring)
  target_compile_definitions(bench_ctdriver_monitoring PRIVATE "CTDRIVER_BENCH_LIBDIR=\"${SUITE_LIBRARY_DIR}\"")
  add_dependencies(bench_ctdriver_monitoring vstapi2x tapisim)
endif()
