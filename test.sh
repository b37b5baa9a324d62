#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, checks the layout of the code, then one
# clang build with AddressSanitizer and UndefinedBehaviorSanitizer, the thread checks and the
# thread-safety analysis, warnings as errors, in which every test runs and the fuzz targets are built
# (and clang-tidy's use-after-move check runs over its code); a
# ThreadSanitizer build of the threaded units' tests, whose run has bounded runs of the fuzz targets
# beside it, which stop at the first sanitizer report.
# Environment: JOBS (parallel jobs), FUZZ_SECONDS (total fuzzing time, default 120),
# SKIP_FUZZ=1 to leave the fuzz runs out while working.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
jobs=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Lets the compiler cache keep what is built with the tests' precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export QT_QPA_PLATFORM=offscreen

stage() { printf '\n=== %s (%s)\n' "$1" "$(date +%T)"; }
# The prefix of a command run beside the tests at a low priority (its first word: a niceness, 19 the
# lowest), in a session of its own so that a failing stage can stop all of it (kill -- -PID). Where
# the scheduler groups processes by session (Linux's autogroups,
# /proc/sys/kernel/sched_autogroup_enabled), a niceness weighs only against the other processes of
# its session, and each new session took as large a share of the CPU as the suites' whole session:
# on two cores the ThreadSanitizer build and the use-after-move check left the suites a third of
# them. The session is given the same niceness.
low=(setsid sh -c '{ echo "$0" >/proc/self/autogroup; } 2>/dev/null; exec nice -n "$0" "$@"')
# CTest starts the suites that took longest first when it knows their times, which it keeps in the
# build tree (Testing/Temporary/CTestCostData.txt); a fresh tree takes the times kept in
# tools/test-costs/, so that no long suite starts last and ends alone. To refresh them, copy that
# file of a passing run there (the lines above its "---").
seed_costs() { # build tree, kept times
  local data=$1/Testing/Temporary/CTestCostData.txt
  if [ ! -f "$data" ]; then
    mkdir -p "${data%/*}"
    cp "$2" "$data"
  fi
}

stage "format"
# The code is kept as clang-format lays it out (.clang-format); a difference fails the run.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 -n 40 -P "$jobs" clang-format --dry-run --Werror

stage "checked build (clang, sanitizers, fuzz targets)"
# Line tables are all the sanitizers' stack traces need, and much cheaper to build than full debug data.
CC=clang CXX=clang++ cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON \
  -DSUITE_FUZZ=ON -DSUITE_BENCH=OFF -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build build/ci -j "$jobs"

# The ThreadSanitizer tree holds the units with threads of their own, built once more (a build folder
# of its own: it cannot share the address sanitizer's objects); only their test programs are built
# (the record layouts, the voice server's data and common units and its management records start
# no thread, and are left out).
tsan_targets=(voiceserver_tests voiceserver_servers_tests voiceserver_voice_tests voiceserver_wave_tests
  serverlink_tests serverlink_session_tests console_model_tests console_call_model_tests
  console_directory_tests dirsync_tests dirsync_db_tests dirsync_ct_tests wallboard_model_tests wallboard_road_tests)
CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_TSAN=ON \
  -DSUITE_FUZZ=OFF -DSUITE_BENCH=OFF -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null

stage "tests, with the ThreadSanitizer build beside them"
# Most test suites wait on sockets, timers, database servers and child processes rather than
# compute, so four times as many run as there are jobs (a suite on PostgreSQL, whose server
# computes beside it, counts as two: cmake/suite_test_suites.cmake), and the ThreadSanitizer tree builds
# meanwhile on what CPU they leave (at a low priority, so the tests' own timing is not starved, yet
# above the use-after-move check's: the next stage waits for this build, while the check goes on
# beside the ThreadSanitizer tests).
# A session of its own, so that a failing test stage can stop the whole build.
"${low[@]}" 10 cmake --build build/tsan -j "$jobs" --target "${tsan_targets[@]}" >build/tsan-build.log 2>&1 &
tsan_build=$!
# Beside them too, as low: clang-tidy's use-after-move check over the checked build's units (a use
# after std::move, also one in the same call, whose order is the compiler's), which keeps the units
# it found clean in a cache and checks only what changed.
export CHECK_MOVES_CACHE=${CHECK_MOVES_CACHE:-$HOME/.cache/check-moves}
"${low[@]}" 19 tools/check-moves build/ci "$jobs" >build/check-moves.log 2>&1 &
check_moves=$!
trap 'kill -- "-$tsan_build" "-$check_moves" 2>/dev/null || true' EXIT
seed_costs build/ci tools/test-costs/checked.txt
ctest --test-dir build/ci -j "$((jobs * 4))" --output-on-failure --no-tests=error
stage "ThreadSanitizer tests (voice server, server link, console model, directory sync, wallboard model), the fuzz runs and the use-after-move check beside them"
if ! wait "$tsan_build"; then
  tail -n 80 build/tsan-build.log
  echo "the ThreadSanitizer build failed"
  exit 1
fi
# The fuzz runs (bounded in wall time, so a lower priority costs them executions, not time) and the
# rest of the check share, as equals, the CPU that the ThreadSanitizer tests leave them; their
# output is shown when they end.
fuzz=
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  "${low[@]}" 19 tools/run-fuzzers build/ci/fuzzers "${FUZZ_SECONDS:-120}" "$jobs" >build/fuzz.log 2>&1 &
  fuzz=$!
fi
trap 'kill -- "-$check_moves" ${fuzz:+"-$fuzz"} 2>/dev/null || true' EXIT
# The other programs' tests are not built here: CTest lists them as not built, and they are left out.
seed_costs build/tsan tools/test-costs/tsan.txt
ctest --test-dir build/tsan -j "$((jobs * 4))" --output-on-failure --no-tests=error -E '_NOT_BUILT$'

if [ -n "$fuzz" ]; then
  stage "fuzz runs"
  fuzz_status=0
  wait "$fuzz" || fuzz_status=$?
  cat build/fuzz.log
  [ "$fuzz_status" -eq 0 ] || exit 1
fi
stage "use-after-move check"
if ! wait "$check_moves"; then
  cat build/check-moves.log
  echo "clang-tidy's use-after-move check has findings"
  exit 1
fi
trap - EXIT
cat build/check-moves.log
stage "all tests passed"
