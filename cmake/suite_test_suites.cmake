# Run after a test program is linked: lists its tests and registers one CTest test per test suite
# (fixture), which runs that suite's tests in one process. A process per test cost more than most
# tests themselves (the sanitizers' and Qt's start-up); a fixture's tests are written to run one
# after another in one process, as they do when the program is run by hand.
# In: TEST_EXECUTABLE, TEST_SETTINGS (a file setting TEST_NAME, TEST_EXECUTOR, TEST_WORKING_DIR,
# TEST_PROPERTIES and TEST_EACH_ALONE), CTEST_FILE (written).
cmake_policy(VERSION 3.25)
include(${TEST_SETTINGS})
execute_process(COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()
# Groups in listing order: a suite, split by the parameter of value-parameterised tests (each
# database engine of a suite runs beside the other), or each test alone for programs whose tests
# share process-wide state (TEST_EACH_ALONE).
set(groups "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a dot; a comment may follow
  # (a typed suite's parameter). A test's line is indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    if(TEST_EACH_ALONE)
      set(filter "${suite}.${test}")
    elseif(test MATCHES "/([^/]+)$")
      set(filter "${suite}.*/${CMAKE_MATCH_1}")
    else()
      set(filter "${suite}.*")
    endif()
    if(NOT filter IN_LIST groups)
      list(APPEND groups "${filter}")
    endif()
  endif()
endforeach()
set(command "")
foreach(part IN LISTS TEST_EXECUTOR)
  string(APPEND command " [==[${part}]==]")
endforeach()
set(content "")
foreach(filter IN LISTS groups)
  set(name "${TEST_NAME}:${filter}")
  # A suite on PostgreSQL keeps a server of its own busy beside its test process: it counts as two
  # of `ctest -j`'s slots, so that fewer of them share the cores at once.
  set(processors "")
  if(filter MATCHES "/PostgreSQL$")
    set(processors " PROCESSORS 2")
  endif()
  string(APPEND content "add_test([==[${name}]==]${command} [==[${TEST_EXECUTABLE}]==]"
         " [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
         " ${TEST_PROPERTIES}${processors})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
