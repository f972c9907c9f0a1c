#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine; quiet when all is there.
set -euo pipefail
# libsndfile1-dev: decode_bench compares our decoders with it.
# time: the benchmarks read wavetool's peak memory through /usr/bin/time.
# libedit-dev: the designer's line editing (history, Tab completion) at a terminal.
# The sound and codec libraries are opened at run time; their -dev packages give the
# headers the build needs and the shared objects the tests play through.
packages=(cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev
          libasound2-dev libedit-dev libgsm1-dev libmpg123-dev libsndfile1-dev pkg-config time)
# scripts/package.sh: CPack's DEB generator (dpkg-dev, file), its checks (lintian, man-db);
# groff checks the man pages.
packages+=(dpkg-dev file lintian man-db groff-base)
# qt6-base-dev: the window designer (Qt 6 Widgets, and Qt Test for its tests).
# desktop-file-utils: desktop-file-validate checks the window designer's .desktop file.
# libfontconfig-dev: the window reads the font configuration while Qt starts.
packages+=(qt6-base-dev desktop-file-utils libfontconfig-dev)
# strace: a test checks the order in which a save syncs and renames.
packages+=(strace)
# The playback tests through a real sound server start a private PipeWire (pipewire,
# its tools, its session manager and a session bus), play through its ALSA plugin and
# compare with aplay (alsa-utils).
packages+=(pipewire pipewire-bin pipewire-alsa wireplumber dbus alsa-utils)
# One window test runs the designer under a virtual X server (xvfb) on a private AT-SPI
# bus (at-spi2-core, dbus) and reads it as a screen reader does (python3-gi with
# gir1.2-atspi-2.0).
packages+=(xvfb at-spi2-core python3-gi gir1.2-atspi-2.0)
# designer-qt6: Qt Designer, the peer window_start_bench times the window's start beside.
packages+=(designer-qt6)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
