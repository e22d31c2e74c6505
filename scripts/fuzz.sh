#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a given time, starting from its seed corpus in tests/fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   targets: patch_reader legacy_reader host_state (default: all three)
#   VYM_JOBS=n limits the parallel build jobs (default: all cores).
#
# New inputs the fuzzer finds are kept in build/fuzz/corpus/<target> (the seed corpus is only read);
# a crash, hang or failed check leaves its input in build/fuzz/findings/<target> and fails the script.
# Installs clang and its libFuzzer runtime with apt-get when they are missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(patch_reader legacy_reader host_state)
fi

"$root/scripts/install-deps.sh"

# clang with libFuzzer: Debian's clang plus the compiler runtime that holds libFuzzer.
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long){return 0;}' \
     | clang++ -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1; then
  echo "fuzz.sh: installing clang and libclang-rt-14-dev"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVYM_FUZZ=ON -DVYM_BUILD_BENCH=OFF
cmake --build "$build" --parallel "${VYM_JOBS:-$(nproc)}" --target $(printf 'vym_fuzz_%s ' "${targets[@]}")

# The targets write settings files below their home folders: keep them in a folder of their own.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "=== $target: ${seconds} s"
  if ! "$build/tests/fuzz/vym_fuzz_$target" "$corpus" "$root/tests/fuzz/corpus/$target" \
         -max_total_time="$seconds" -timeout=10 -max_len=16384 -rss_limit_mb=4096 \
         -artifact_prefix="$findings/" -print_final_stats=1; then
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "=== findings in: ${failed[*]} (inputs in $build/findings)"
  exit 1
fi
echo "=== no findings"
