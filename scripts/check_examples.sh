#!/usr/bin/env bash
# Installs the packages in dist/ (made by scripts/package.sh) on this machine, as root, and
# builds examples/ against them twice, through find_package(Wave) and through pkg-config;
# then runs each example once, the console one to the end of a sound, on an ALSA
# configuration of its own. The packages are removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
cleanup() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq libwave2 libwave-dev libwave-design-dev wave-tools \
    wave-designer >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
source scripts/private_state.sh
use_private_state "$scratch/state"

echo "== installing the packages"
debs=(dist/*.deb)
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${debs[@]/#/./}" >/dev/null
dpkg-query -W -f='${Package} ${Version} ${Status}\n' libwave2 libwave-dev wave-tools

# No sound card needed: the default device writes the frames to a file.
cat >"$scratch/asound.conf" <<CONF
pcm.!default { type file slave.pcm "null" file "$scratch/played.raw" format "raw" }
pcm.null { type null }
CONF
export ALSA_CONFIG_PATH=$scratch/asound.conf QT_QPA_PLATFORM=offscreen

for how in find_package pkg-config; do
  echo "== the examples, through $how"
  build=$scratch/build-$how
  pkg_config=OFF
  [ "$how" = pkg-config ] && pkg_config=ON
  cmake -S examples -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWAVE_EXAMPLES_PKG_CONFIG=$pkg_config \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
  cmake --build "$build" >/dev/null
  rm -f "$scratch/played.raw"
  "$build/console/play_form_sound" examples/sounds.dfm Chime
  # The chime is 0.6 s of 16-bit stereo at 22050 Hz: every frame reaches the device.
  [ "$(stat -c %s "$scratch/played.raw")" = 52920 ] ||
    { echo "the device got $(stat -c %s "$scratch/played.raw") bytes of the chime, not 52920" >&2; exit 1; }
  "$build/soundboard/soundboard" --play Blip --screenshot "$scratch/soundboard.png"
  [ -s "$scratch/soundboard.png" ] || { echo "soundboard drew nothing" >&2; exit 1; }
done
echo "== the examples build and play against the installed packages"
