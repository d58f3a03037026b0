#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the
# core and link tests again under AddressSanitizer+UBSan and, with the window tests, under
# ThreadSanitizer, then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
vth_ensure_packages xvfb xauth

jobs=$(nproc)
# A compiler cache keyed on paths relative to this tree, so any clone of it shares one.
cache=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
build() {  # dir, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${cache[@]}" "$@" >/dev/null
  if ! cmake --build "$dir" -- -j"$jobs" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"; return 1
  fi
  grep -iE 'warning:' "$dir/build.log" || true
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTH_BUILD_UI=ON
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

if [ "${VTH_SKIP_SANITIZERS:-0}" != 1 ]; then
  build build-asan -DCMAKE_BUILD_TYPE=Debug -DVTH_BUILD_UI=OFF -DVTH_SANITIZE=address
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -L 'core|integration' --output-on-failure -j"$jobs" --timeout 300
  # With the windows: the notifier and the tiles meet the link's threads there. The ui
  # tests bring QT_QPA_PLATFORM=offscreen with them.
  build build-tsan -DCMAKE_BUILD_TYPE=Debug -DVTH_BUILD_UI=ON -DVTH_SANITIZE=thread
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan -L 'core|integration|ui' --output-on-failure -j"$jobs" --timeout 300
fi

# The libFuzzer targets of fuzz/, built by clang, each run for a short while.
if [ "${VTH_SKIP_FUZZ:-0}" != 1 ]; then
  build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTH_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DVTH_FUZZ_SECONDS="${VTH_FUZZ_SECONDS:-20}"
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j"$jobs" --timeout 300
fi
