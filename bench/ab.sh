#!/usr/bin/env bash
# A/B benchmark: this tree against an older commit, on one pinned core.
#
#   bench/ab.sh <old-commit> [seconds of audio per run, default 10] [rounds, default 5] [core, default 2]
#
# Builds the older commit in a git worktree under build/ab/ (in its build/release,
# Release, the same flags as build/release) with this tree's benchmark harness
# (bench/, which replaces the commit's own), so both binaries play the same
# scenarios, and builds this tree's benchmark. Then, round
# after round, runs every scenario in both binaries one right after the other on
# the same core (the order alternating), and prints per scenario the median time
# per sample of each, the median of the rounds' ratios old / new (above 1: this
# tree is faster), the lowest and highest ratio of a single round, and the ratio
# of the fastest runs of each (the least disturbed by other load). Comparing the
# two within each round keeps the ratio steady while the machine's load changes.
set -euo pipefail

if [ $# -lt 1 ]; then
  sed -n '2,15p' "$0"
  exit 2
fi

old_commit=$1
seconds=${2:-10}
rounds=${3:-5}
core=${4:-2}

root=$(git rev-parse --show-toplevel)
old_hash=$(git -C "$root" rev-parse --short "$old_commit")
ab_dir="$root/build/ab"
old_src="$ab_dir/src-$old_hash"
# The older build lies where every tree keeps its build, so that a compiler cache finds what that
# commit's own builds compiled.
old_build="$old_src/build/release"
new_build="$root/build/release"
jobs=${VYM_BENCH_JOBS:-4}

mkdir -p "$ab_dir"

if [ ! -d "$old_src" ]; then
  git -C "$root" worktree add --detach "$old_src" "$old_hash" >/dev/null
fi

# The same harness on both sides; the engine is the commit's own.
cp "$root/bench/VymBench.cpp" "$root/bench/CMakeLists.txt" "$old_src/bench/"

configure_and_build () {
  local src=$1 build=$2
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  nice cmake --build "$build" -j"$jobs" --target vym_bench >/dev/null
}

echo "building $old_hash in $old_src ..." >&2
configure_and_build "$old_src" "$old_build"
echo "building this tree ..." >&2
configure_and_build "$root" "$new_build"

old_bin="$old_build/bench/vym_bench"
new_bin="$new_build/bench/vym_bench"
mapfile -t keys < <("$new_bin" --list)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One run: prints the scenario's time per sample in ns.
time_of () {
  taskset -c "$core" "$1" "$seconds" "$2" | sed -n 's/^[^ ]* *realtime factor *[0-9.]* *ns per sample *\([0-9.]*\).*/\1/p' | head -n 1
}

for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds ..." >&2
  index=0

  for key in "${keys[@]}"; do
    if [ $(( (round + index) % 2 )) -eq 0 ]; then
      old=$(time_of "$old_bin" "$key"); new=$(time_of "$new_bin" "$key")
    else
      new=$(time_of "$new_bin" "$key"); old=$(time_of "$old_bin" "$key")
    fi

    echo "$key $round $old $new" >>"$results"
    index=$((index + 1))
  done
done

echo
echo "A/B on core $core, $rounds rounds of $seconds s of audio: old $old_hash, new $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo '+changes')"
python3 - "$results" <<'EOF'
import statistics, sys
rows = {}
order = []
skipped = []
for line in open(sys.argv[1]):
    fields = line.split()
    # A scenario that reports no time per sample (the panic blocks' costs) has nothing to compare here.
    if len(fields) < 4:
        if fields[0] not in skipped:
            skipped.append(fields[0])
        continue
    key, _, old, new = fields
    if key not in rows:
        rows[key] = []
        order.append(key)
    rows[key].append((float(old), float(new)))
print(f"{'scenario':30} {'old ns':>9} {'new ns':>9} {'ratio':>7} {'lowest':>7} {'highest':>7} {'fastest':>8}")
for key in order:
    pairs = rows[key]
    old = statistics.median(p[0] for p in pairs)
    new = statistics.median(p[1] for p in pairs)
    ratios = [p[0] / p[1] for p in pairs if p[1] > 0]
    fastest = min(p[0] for p in pairs) / min(p[1] for p in pairs)
    print(f"{key:30} {old:9.1f} {new:9.1f} {statistics.median(ratios):7.2f} {min(ratios):7.2f} {max(ratios):7.2f} {fastest:8.2f}")
if skipped:
    print("no time per sample (run vym_bench on them alone): " + " ".join(skipped))
EOF
