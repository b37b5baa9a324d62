if(TARGET serverlink_ldap_testkit)
  suite_bench(NAME ldap_paged_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/ldap_paged_read.cpp
              LIBS serverlink_ldap serverlink_ldap_testkit)
endif()
