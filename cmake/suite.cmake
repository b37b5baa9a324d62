# Project-wide compiler settings and helpers for modules, tests, fuzz targets and benchmarks.

add_compile_options(-Wall -Wextra -Wshadow -Wconversion
                    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast> $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Checks the GUARDED_BY / REQUIRES annotations of platform/thread_safety.h. Clang's -Wconversion
  # also takes in sign changes, which gcc's leaves out for C++: the same set on both compilers.
  add_compile_options(-Wthread-safety -Wno-sign-conversion)
endif()
# The checked build (clang with the sanitizers, what test.sh runs) turns every warning into an
# error; third-party headers come in as SYSTEM includes (imported targets), so only our own code is
# held to it. gcc warns about more (a lambda's parameter named like a local outside it): there the
# warnings show, and SUITE_WERROR=ON makes them errors too.
# The ThreadSanitizer build (test.sh builds and runs the tests of the threaded units in it, in a
# build folder of its own): it cannot be combined with the address sanitizer.
option(SUITE_TSAN "Build with ThreadSanitizer (clang; not with SUITE_SANITIZE or SUITE_FUZZ)" OFF)
if(SUITE_TSAN AND (SUITE_SANITIZE OR SUITE_FUZZ))
  message(FATAL_ERROR "SUITE_TSAN cannot be combined with SUITE_SANITIZE or SUITE_FUZZ")
endif()
if((SUITE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang") OR SUITE_WERROR)
  add_compile_options(-Werror)
endif()

# Unity builds: each target's sources compiled a few at a time as one unit, so the headers they share
# are read and the inline code they use is generated once per batch instead of once per source. On
# in the checked build; the gcc build keeps one unit per source, which shows a source that leaves
# out an include it needs.
if(SUITE_SANITIZE OR SUITE_TSAN)
  set(suite_unity_default ON)
else()
  set(suite_unity_default OFF)
endif()
option(SUITE_UNITY "Compile the sources of each target in batches" ${suite_unity_default})
if(SUITE_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
endif()

# suite_compile_alone(source ...): sources whose file-local names (helpers, constants) are also used by
# other sources of their target are left out of the batches and compiled one unit each.
function(suite_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# lld links the checked build's hundred programs and libraries in about a third of the time of
# the default linker.
find_program(SUITE_LLD ld.lld)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND SUITE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Thread checks (EventLoop::assertLoopThread) are compiled into the Debug and sanitizer builds.
if(SUITE_SANITIZE OR SUITE_FUZZ OR SUITE_TSAN OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(SUITE_THREAD_CHECKS=1)
endif()

# Line tables are enough for stack traces of the optimised builds, and much cheaper to build.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)

# Sanitizers stop at their first report (no recovery), in tests and in fuzz runs alike. Under
# clang, UBSan's "undefined" group includes the check for calls through a wrong function type.
# UBSan's null, alignment and dynamic-type (vptr) checks instrument every access through a pointer
# or reference and every member call, and cost three tenths of a sanitized unit's compile time:
# they are left to the code that reads bytes from peers and files, which the fuzz targets cover
# (SUITE_FUZZ_CHECKS, below); elsewhere a null access still ends in AddressSanitizer's report.
set(SUITE_FUZZ_CHECKS)
if(SUITE_SANITIZE OR SUITE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=null,alignment,vptr -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  set(SUITE_FUZZ_CHECKS -fsanitize=null,alignment,vptr)
  # By default every function gets code that can move its locals to a heap frame for the check of
  # a use after return, which neither the tests nor the fuzz runs turn on (ASAN_OPTIONS'
  # detect_stack_use_after_return is off by default): without it a sanitized unit builds in a
  # sixth less time, and every other check stays.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-address-use-after-return=never)
  endif()
endif()

# The tests' own code (test programs, their precompiled headers and test helpers) is built without
# line tables: a test's own failures name their file and line anyway.
set(SUITE_TEST_CODE_OPTIONS)
if(SUITE_SANITIZE)
  set(SUITE_TEST_CODE_OPTIONS -g0)
endif()

if(SUITE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(SUITE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SUITE_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
endif()

# Libraries that programs load at run time (CT drivers, the simulated line API) and the
# shared platform units whose process-wide state (loop, clock, devices) they share with the host.
set(SUITE_LIBRARY_DIR ${CMAKE_BINARY_DIR}/lib)

# Shared data for tests: where fixtures live and where the programs are built.
set(SUITE_TEST_ENV
    "TZ=UTC"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
    "SUITE_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "CALLPLEXA_LIBDIR=${SUITE_LIBRARY_DIR}"
    "SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# Precompiled headers, each compiled once and reused by every target of its kind: parsing the same
# standard, test-framework and Qt headers again in every source was most of the build's time.
# A holder is an executable or a library like its users, so both are compiled with the same
# position-independence (Qt compiles all its users position-independent, as libraries are).
function(suite_pch_holder name kind)
  if(TARGET ${name})
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "int main() { return 0; }\n")
  endif()
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} EXCLUDE_FROM_ALL ${stub})
  else() # never linked: the stub's main does no harm
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${stub})
  endif()
  cmake_parse_arguments(H "" "" "LIBS;HEADERS" ${ARGN})
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
  if(name MATCHES "_test_pch$")
    target_compile_options(${name} PRIVATE ${SUITE_TEST_CODE_OPTIONS})
  endif()
endfunction()

set(SUITE_STD_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio>
    <cstring> <deque> <functional> <map> <memory> <mutex> <optional> <set> <string> <string_view>
    <thread> <unordered_map> <utility> <vector>)
set(SUITE_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# suite_qt_target(target [TEST]): a target of Qt code reuses the one precompiled Qt header; TEST
# adds the test frameworks' headers (a test program or a test helper library).
function(suite_qt_target target)
  if("TEST" IN_LIST ARGN)
    suite_pch_holder(suite_qt_test_pch LIBRARY LIBS Qt6::Widgets GTest::gtest GTest::gmock
                     HEADERS <QtWidgets> ${SUITE_TEST_PCH_HEADERS} ${SUITE_STD_PCH_HEADERS})
    target_precompile_headers(${target} REUSE_FROM suite_qt_test_pch)
    target_compile_options(${target} PRIVATE ${SUITE_TEST_CODE_OPTIONS})
  else()
    suite_pch_holder(suite_qt_pch LIBRARY LIBS Qt6::Widgets HEADERS <QtWidgets> ${SUITE_STD_PCH_HEADERS})
    target_precompile_headers(${target} REUSE_FROM suite_qt_pch)
  endif()
endfunction()

# suite_test_headers(lib HEADERS ...): the test programs that link lib (directly or through their
# libraries) take these headers of its into their precompiled header as well: the fixtures of a
# large module read the same few heavy headers in every test source.
function(suite_test_headers lib)
  cmake_parse_arguments(H "" "" "HEADERS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY SUITE_TEST_HEADER_LIBS ${lib})
  set_property(GLOBAL PROPERTY SUITE_TEST_HEADERS_${lib} ${H_HEADERS})
endfunction()

# suite_reaches(out lib target...): whether linking the targets links lib.
function(suite_reaches out lib)
  set(stack ${ARGN})
  set(seen)
  while(stack)
    list(POP_FRONT stack t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t STREQUAL lib)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l ${libs} ${ilibs})
      if(l)
        list(APPEND stack ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# suite_test(NAME name SOURCES ... LIBS ... [QT] [EACH_ALONE] [LABELS ...] [ENV ...] [TIMEOUT seconds])
# One GoogleTest executable, registered with CTest suite by suite (EACH_ALONE: test by test, for a
# program whose tests cannot share a process). QT marks a program of Qt code.
function(suite_test)
  cmake_parse_arguments(T "QT;EACH_ALONE" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_options(${T_NAME} PRIVATE ${SUITE_TEST_CODE_OPTIONS})
  set(c_sources ${T_SOURCES})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  set(module)
  get_property(header_libs GLOBAL PROPERTY SUITE_TEST_HEADER_LIBS)
  foreach(lib ${header_libs})
    suite_reaches(reaches ${lib} ${T_LIBS})
    if(reaches AND NOT c_sources)
      set(module ${lib})
      break()
    endif()
  endforeach()
  if(module)
    get_property(module_headers GLOBAL PROPERTY SUITE_TEST_HEADERS_${module})
    if(T_QT)
      suite_pch_holder(suite_${module}_qt_test_pch LIBRARY LIBS platform_ui GTest::gtest GTest::gmock ${module}
                       HEADERS <QtWidgets> ${SUITE_TEST_PCH_HEADERS} ${SUITE_STD_PCH_HEADERS} ${module_headers})
      target_precompile_headers(${T_NAME} REUSE_FROM suite_${module}_qt_test_pch)
    else()
      suite_pch_holder(suite_${module}_test_pch EXECUTABLE LIBS GTest::gtest GTest::gmock Threads::Threads ${module}
                       HEADERS ${SUITE_TEST_PCH_HEADERS} ${SUITE_STD_PCH_HEADERS} ${module_headers})
      target_precompile_headers(${T_NAME} REUSE_FROM suite_${module}_test_pch)
    endif()
  elseif(T_QT)
    suite_qt_target(${T_NAME} TEST)
  elseif(NOT c_sources) # a C source could not take the C++ header
    suite_pch_holder(suite_test_pch EXECUTABLE LIBS GTest::gtest GTest::gmock Threads::Threads
                     HEADERS ${SUITE_TEST_PCH_HEADERS} ${SUITE_STD_PCH_HEADERS})
    target_precompile_headers(${T_NAME} REUSE_FROM suite_test_pch)
  endif()
  # A suite's limit (CTest's TIMEOUT) is what it may take on two busy cores beside the other suites,
  # many times what it takes alone on an idle machine: it is there to stop a suite that hangs, and
  # every wait inside a test is bounded anyway.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # One CTest test per test suite, listed once the program is linked (cmake/suite_test_suites.cmake).
  # The environment goes in front of the command through env(1).
  set(settings "set(TEST_NAME [==[${T_NAME}]==])\nset(TEST_EXECUTOR")
  foreach(part /usr/bin/env ${SUITE_TEST_ENV} ${T_ENV})
    string(APPEND settings " [==[${part}]==]")
  endforeach()
  string(APPEND settings ")\nset(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
         "set(TEST_PROPERTIES [==[TIMEOUT ${T_TIMEOUT}")
  if(T_LABELS)
    string(APPEND settings " LABELS [=[${T_LABELS}]=]")
  endif()
  string(APPEND settings "]==])\nset(TEST_EACH_ALONE ${T_EACH_ALONE})\n")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME})
  # Written only when it changes; a change, or one of the listing script, relinks and lists again.
  file(GENERATE OUTPUT ${base}_settings.cmake CONTENT "${settings}")
  set_property(TARGET ${T_NAME} APPEND PROPERTY LINK_DEPENDS ${base}_settings.cmake
                                                            ${SUITE_CMAKE_DIR}/suite_test_suites.cmake)
  add_custom_command(TARGET ${T_NAME} POST_BUILD BYPRODUCTS ${base}_suites.cmake
                     COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${T_NAME}>
                             -D TEST_SETTINGS=${base}_settings.cmake -D CTEST_FILE=${base}_suites.cmake
                             -P ${SUITE_CMAKE_DIR}/suite_test_suites.cmake
                     VERBATIM)
  # A program that was not built (the ThreadSanitizer tree builds only some) shows as one test
  # named for it, which test.sh leaves out.
  file(WRITE ${base}_include.cmake "if(EXISTS [==[${base}_suites.cmake]==])\n"
       "  include([==[${base}_suites.cmake]==])\nelse()\n  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# suite_fuzz(NAME name SOURCES ... LIBS ...): a libFuzzer target, built only with SUITE_FUZZ.
# tools/run-fuzzers runs every fuzz_* binary for a bounded time.
function(suite_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_FUZZ)
    return()
  endif()
  add_executable(fuzz_${F_NAME} ${F_SOURCES})
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS} Threads::Threads)
  target_compile_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer-no-link ${SUITE_FUZZ_CHECKS})
  target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SUITE_FUZZ_TARGETS fuzz_${F_NAME})
  set_target_properties(fuzz_${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# suite_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program in bench/.
function(suite_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(bench_${B_NAME} ${B_SOURCES})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(bench_${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

set(SUITE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Coverage for the fuzzer is compiled into the fuzz targets and every library they link, and only
# there: the tests and the rest of the build do without its cost (a quarter of their compile time).
function(suite_coverage_closure target)
  get_property(seen GLOBAL PROPERTY SUITE_COVERAGE_TARGETS)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY SUITE_COVERAGE_TARGETS ${target})
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "^\\$<TARGET_OBJECTS:")
  foreach(lib ${libs} ${ilibs} ${sources})
    string(REGEX REPLACE "^\\$<(LINK_ONLY|TARGET_OBJECTS):(.*)>$" "\\2" lib "${lib}")
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(type ${lib} TYPE)
      if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        suite_coverage_closure(${lib})
      endif()
    endif()
  endforeach()
endfunction()

# suite_share_std_pch(dir): every C++ library below dir that has no precompiled header of its own
# reuses the one of the standard library. Called once, after every module has been added.
function(suite_share_std_pch dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    suite_share_std_pch(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(covered GLOBAL PROPERTY SUITE_COVERAGE_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" OR target MATCHES "^suite_.*_pch")
      continue()
    endif()
    set(coverage OFF)
    if(target IN_LIST covered AND NOT target MATCHES "^fuzz_")
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link ${SUITE_FUZZ_CHECKS})
      set(coverage ON)
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(own OR reused OR sources)
      continue()
    endif()
    # A header compiled for other visibility or coverage does not serve the library.
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
    set(holder suite_std_pch)
    if(visibility)
      string(APPEND holder _${visibility})
    endif()
    if(inlines)
      string(APPEND holder _inlines_hidden)
    endif()
    if(coverage)
      string(APPEND holder _coverage)
    endif()
    if(NOT TARGET ${holder})
      suite_pch_holder(${holder} LIBRARY HEADERS ${SUITE_STD_PCH_HEADERS})
      if(visibility)
        set_target_properties(${holder} PROPERTIES CXX_VISIBILITY_PRESET ${visibility})
      endif()
      if(inlines)
        set_target_properties(${holder} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
      endif()
      if(coverage)
        target_compile_options(${holder} PRIVATE -fsanitize=fuzzer-no-link ${SUITE_FUZZ_CHECKS})
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endforeach()
endfunction()

# suite_finish(): after every module has been added.
function(suite_finish)
  if(SUITE_FUZZ)
    get_property(fuzz_targets GLOBAL PROPERTY SUITE_FUZZ_TARGETS)
    foreach(target ${fuzz_targets})
      suite_coverage_closure(${target})
    endforeach()
  endif()
  suite_share_std_pch(${CMAKE_SOURCE_DIR})
endfunction()
