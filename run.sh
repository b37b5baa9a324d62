#!/usr/bin/env bash
# Builds the suite and runs its main job (see README).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# The compiler CI tests with (test.sh), not the system's default: the order in which a call's
# arguments are evaluated, among other things, differs between compilers.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/release -j "${JOBS:-$(nproc)}"
exec tools/main-job build/release "$@"
