#!/usr/bin/env bash
# Makes the README's two pictures again from a build (default build/):
#   docs/editor.png    the editor as a fresh instance draws it (the VST3 tool's editor command)
#   docs/response.png  the magnitude response at Slope 0, 25, 50, 75 and 100 %, LP at Quality
#                      Max, Clip Protection Off: an impulse rendered through the VST3 bundle,
#                      measured and drawn by ombrel-response-plot
# Run from the checkout, or as `cmake --build build --target readme-pictures`. A data folder
# of its own stands in for the user's, so a saved default preset does not change the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/hosts/ombrel-vst3-host"
plot="$build/hosts/ombrel-response-plot"
for program in "$tool" "$plot"; do
  [ -x "$program" ] || { echo "no $program: build first (cmake --build $build)"; exit 2; }
done
work=$(mktemp -d /tmp/readme-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"

"$tool" editor docs/editor.png --bundle "$build/OmbrelV2nogpu.vst3" >/dev/null

"$plot" impulse "$work/impulse.wav" 48000 65536
curves=()
for slope in 0 25 50 75 100; do
  "$tool" render "$work/impulse.wav" "$work/slope$slope.wav" --bundle "$build/OmbrelV2nogpu.vst3" \
    --set "Filter Mode=LP" --set Quality=Max --set "Clip Protection=Off" --set "Slope=$slope" >/dev/null
  tilt=$(awk -v s="$slope" 'BEGIN { t = -6 + 12 * s / 100; if (t == 0) print "0"; else printf "%+g", t }')
  curves+=("Slope $slope %: $tilt dB/oct=$work/slope$slope.wav")
done
"$plot" plot docs/response.png "$work/impulse.wav" \
  --title "Measured magnitude response: LP, Quality Max, Center Frequency 1000 Hz, 48 kHz" "${curves[@]}"
echo "wrote docs/editor.png and docs/response.png"
