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
if((SUITE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang") OR SUITE_WERROR)
  add_compile_options(-Werror)
endif()

# lld links the checked build's hundred programs and libraries in about a third of the time of
# the default linker.
find_program(SUITE_LLD ld.lld)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND SUITE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Thread checks (EventLoop::assertLoopThread) are compiled into the Debug and sanitizer builds.
if(SUITE_SANITIZE OR SUITE_FUZZ OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(SUITE_THREAD_CHECKS=1)
endif()

# Line tables are enough for stack traces of the optimised builds, and much cheaper to build.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)

# Sanitizers stop at their first report (no recovery), in tests and in fuzz runs alike. Under
# clang, UBSan's "undefined" group includes the check for calls through a wrong function type.
if(SUITE_SANITIZE OR SUITE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SUITE_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  # Instrument all code for coverage; only the fuzz targets link the fuzzer's main, so the
  # tests of the same build link and run as usual.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Libraries that programs load at run time (CT drivers, the simulated line API) and the
# shared platform units whose process-wide state (loop, clock, devices) they share with the host.
set(SUITE_LIBRARY_DIR ${CMAKE_BINARY_DIR}/lib)

# Shared data for tests: where fixtures live and where the programs are built.
set(SUITE_TEST_ENV
    "TZ=UTC"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "SUITE_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "CALLPLEXA_LIBDIR=${SUITE_LIBRARY_DIR}"
    "SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# The precompiled header of GoogleTest and GoogleMock that every test program reuses. Its holder
# is an executable like the tests, so that both are compiled with the same position-independence.
function(suite_test_pch)
  if(TARGET suite_test_pch)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/suite_test_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "int main() { return 0; }\n")
  endif()
  add_executable(suite_test_pch EXCLUDE_FROM_ALL ${stub})
  target_link_libraries(suite_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
  target_precompile_headers(suite_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# suite_test(NAME name SOURCES ... LIBS ... [LABELS ...] [ENV ...] [PCH header ...])
# One GoogleTest executable, registered test by test with CTest.
function(suite_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV;PCH" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # Parsing the test frameworks' headers was a third of the build: they are compiled once, for
  # every test program (see suite_test_pch). A program that names headers of its own in PCH gets a
  # precompiled header of its own with those and the frameworks': Qt's programs must, since Qt
  # compiles them position-independent as libraries are, not as executables.
  set(c_sources ${T_SOURCES})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  if(T_PCH)
    target_precompile_headers(${T_NAME} PRIVATE ${T_PCH} <gtest/gtest.h> <gmock/gmock.h>)
  elseif(NOT c_sources) # a C source could not take the C++ header
    suite_test_pch()
    target_precompile_headers(${T_NAME} REUSE_FROM suite_test_pch)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The environment goes in front of the command through env(1): test discovery splits a
  # list-valued ENVIRONMENT property into separate arguments, so only its first entry would arrive.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${SUITE_TEST_ENV};${T_ENV}")
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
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
  target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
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

include(GoogleTest)
