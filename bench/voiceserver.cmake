suite_bench(NAME voiceserver_scripts SOURCES ${CMAKE_CURRENT_LIST_DIR}/voiceserver_scripts.cpp
            LIBS voiceserver_engine platform_db_test_support)
