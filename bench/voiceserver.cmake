suite_bench(NAME voiceserver_scripts SOURCES ${CMAKE_CURRENT_LIST_DIR}/voiceserver_scripts.cpp
            LIBS voiceserver_engine platform_db_test_support)
suite_bench(NAME voiceserver_round_trip SOURCES ${CMAKE_CURRENT_LIST_DIR}/voiceserver_round_trip.cpp
            LIBS voiceserver platform_db_test_support)
if(TARGET bench_voiceserver_round_trip)
  add_dependencies(bench_voiceserver_round_trip voicehub vstapi2x tapisim)
  target_compile_definitions(
    bench_voiceserver_round_trip
    PRIVATE VOICEHUB_PROGRAM="$<TARGET_FILE:voicehub>" VOICE_BENCH_LIBDIR="${SUITE_LIBRARY_DIR}"
            VOICE_DATABASE_SCHEMA="${PROJECT_SOURCE_DIR}/voiceserver/data/sql/voice_database.sql")
endif()
