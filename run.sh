#!/usr/bin/env bash
# Builds the suite and runs its main job (see README).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "${JOBS:-$(nproc)}"
exec tools/main-job build/release "$@"
