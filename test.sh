#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, then a normal build, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, and bounded runs of the fuzz targets.
# Environment: JOBS (parallel jobs), FUZZ_SECONDS (total fuzzing time, default 120),
# SKIP_ASAN=1 / SKIP_FUZZ=1 to leave a stage out while working.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
jobs=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export QT_QPA_PLATFORM=offscreen

stage() { printf '\n=== %s (%s)\n' "$1" "$(date +%T)"; }

build() { # dir, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() { # dir
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --no-tests=error
}

stage "normal build"
build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build/release

if [ "${SKIP_ASAN:-0}" != 1 ]; then
  stage "sanitizer build"
  build build/asan -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF
  run_tests build/asan
fi

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzz build"
  # Only the fuzz targets and what they link are built here.
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON \
    -DSUITE_GUI=OFF -DSUITE_BENCH=OFF >/dev/null
  mapfile -t fuzzers < <(ninja -C build/fuzz -t targets all | grep -o '^fuzz_[A-Za-z0-9_]*' | sort -u)
  [ ${#fuzzers[@]} -eq 0 ] || cmake --build build/fuzz -j "$jobs" --target "${fuzzers[@]}"
  tools/run-fuzzers build/fuzz/fuzzers "${FUZZ_SECONDS:-120}"
fi
stage "all tests passed"
