#!/usr/bin/env bash
# Builds VYM (Release, in build/release), installs the plug-ins for the current user
#   ~/.vst3/VYM.vst3   VST3 bundle
#   ~/.vst/VYM.so   VST2 library (named as the build names it)
#   ~/.local/share/Zandrel/VYM/Patches/Patches   factory patches (replaced on every run)
#   ~/.local/share/Zandrel/VYM/Manual   the user manual (replaced on every run)
# and starts the standalone instrument. Arguments are passed to the standalone application.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
artefacts="$build/plugin/VYM_artefacts/Release"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target VYM_VST3 VYM_VST VYM_Standalone

vst3_bundle="$artefacts/VST3/VYM.vst3"
vst2_library="$(find "$artefacts/VST" -maxdepth 1 -name '*.so' -print -quit 2>/dev/null || true)"
standalone="$artefacts/Standalone/VYM"

for artefact in "$vst3_bundle" "$vst2_library" "$standalone"; do
  if [ -z "$artefact" ] || [ ! -e "$artefact" ]; then
    echo "run.sh: the build did not produce every plug-in in $artefacts" >&2
    exit 1
  fi
done

mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/VYM.vst3"
cp -R "$vst3_bundle" "$HOME/.vst3/"
cp "$vst2_library" "$HOME/.vst/"
echo "Installed $HOME/.vst3/VYM.vst3 and $HOME/.vst/$(basename "$vst2_library")"

# The factory patches, in the user's data folder (user patches in Patches/User stay untouched).
data_home="$HOME/.local/share"
case "${XDG_DATA_HOME:-}" in /*) data_home="$XDG_DATA_HOME" ;; esac
data_root="$data_home/Zandrel/VYM"
mkdir -p "$data_root/Patches"
rm -rf "$data_root/Patches/Patches"
cp -R "$root/resources/factory/Patches/Patches" "$data_root/Patches/"
echo "Installed the factory patches in $data_root/Patches/Patches"

# The user manual beside them, where the info view's "User Manual" and "Website" buttons find it.
rm -rf "$data_root/Manual"
cp -R "$root/docs/manual" "$data_root/Manual"
echo "Installed the user manual in $data_root/Manual (start page index.html)"

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set): cannot start the standalone instrument" >&2
  exit 1
fi

exec "$standalone" "$@"
