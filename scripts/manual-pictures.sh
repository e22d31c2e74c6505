#!/usr/bin/env bash
# Draws the user manual's pictures again (docs/manual/images) with the editor itself: builds the
# drawing tool in build/release and runs it, on a virtual X server (xvfb-run) when there is no
# display. Commit what it writes, as for the panel pictures.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
images="$root/docs/manual/images"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target vym_make_manual_pictures

tool="$build/tools/vym_make_manual_pictures"
if [ -n "${DISPLAY:-}" ]; then
  "$tool" "$images"
else
  xvfb-run -a "$tool" "$images"
fi
