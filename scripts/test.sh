#!/usr/bin/env bash
# Builds VYM twice and runs every test in both builds:
#   build/release  Release build
#   build/asan     Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# Both include the host test, which loads the built VST3 and VST2 plug-ins.
# A failed configure or build stops at once; failed tests are reported after
# both builds have been tested. Exits non-zero on any failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

# Paths inside the tree are hashed relative to it, so a fresh clone anywhere reuses the
# compiler cache of earlier builds.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

"$root/scripts/install-deps.sh"

# Tests of the editor need a display: without one, run them on a virtual X server. It must not
# reset when its last client leaves (-noreset): each plug-in instance of the host tests connects
# and disconnects, and a reset drops any connection made just then and not yet set up (the next
# instance's, or another test's). Its process then fails to open the display, or dies of SIGPIPE
# when it sends the connection's setup.
run_tests=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  run_tests=(xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -noreset")
fi

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

failed=()

build_and_test() {
  local name="$1"
  local dir="$root/build/$name"
  shift
  echo "=== build/$name: configure"
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  echo "=== build/$name: build"
  cmake --build "$dir" --parallel "$jobs"
  echo "=== build/$name: test"
  if ! "${run_tests[@]}" ctest --test-dir "$dir" --output-on-failure --no-tests=error --parallel "$jobs"; then
    failed+=("$name")
  fi
}

start=$SECONDS
build_and_test release -DCMAKE_BUILD_TYPE=Release
build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DVYM_SANITIZE=ON

if [ ${#failed[@]} -ne 0 ]; then
  echo "=== tests failed in: ${failed[*]} ($((SECONDS - start)) s)"
  exit 1
fi
echo "=== all tests passed in both builds ($((SECONDS - start)) s)"
