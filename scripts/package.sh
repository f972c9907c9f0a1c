#!/usr/bin/env bash
# Builds the Debian packages into dist/ and checks them: two builds give identical
# packages; they unpack into a scratch root, their libraries export only our names, the
# tools run from there, an application builds against the unpacked development files,
# and lintian reports no warnings.
#
# --refresh-symbols rewrites the runtime package's symbols file (cmake/deb/libwave<soname>.symbols)
# from the libraries built, instead of failing when a symbol was removed: run it after a
# merge that adds or removes API, and commit the file.
set -euo pipefail
cd "$(dirname "$0")/.."
refresh_symbols=OFF
case ${1:-} in
  --refresh-symbols) refresh_symbols=ON ;;
  -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
  "") ;;
  *) echo "usage: $0 [--refresh-symbols]" >&2; exit 64 ;;
esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Every program run from here on gets a private HOME and XDG directories.
source scripts/private_state.sh
use_private_state "$scratch/state"
bash scripts/deps.sh

# Debian's build flags with every hardening feature (bindnow among them); CMake reads no
# CPPFLAGS, so they go in front of CXXFLAGS. The build type adds only NDEBUG to them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# Every timestamp in the packages is the last commit's or, in sources without their git
# history (a release tarball), the date of the changelog's newest entry.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l CHANGELOG -S Timestamp)
  fi
fi
# Only times later than that are brought back to it: files made before a date still to
# come would keep their own times and two builds would differ, so it is refused here.
if [ "$SOURCE_DATE_EPOCH" -gt "$(date +%s)" ]; then
  echo "$0: the packages' time, $(date -u -d "@$SOURCE_DATE_EPOCH"), is still to come (SOURCE_DATE_EPOCH," \
    "the last commit's date or the changelog's newest entry's); builds made before it would differ" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH

# build_packages DIR [SYMBOLS_REFRESH]: configures, builds and packages into DIR/cpack. The build directory's
# name leaves no trace in the packages: it is mapped away like the source directory's, and
# the libraries' build-tree run paths (blanked, not shrunk, when installed) are relative.
# The umask is dpkg-buildpackage's, whatever the caller's: CPack takes modes from the disk.
build_packages() (
  umask 022
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_BUILD_RPATH_USE_ORIGIN=ON -DCMAKE_STRIP="$PWD/scripts/debian_strip.sh" \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS -ffile-prefix-map=$PWD/$1=build" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS" \
    -DCMAKE_INSTALL_PREFIX=/usr -DWAVE_DEBIAN_DOCS=ON -DWAVE_BUILD_TESTS=OFF -DWAVE_BUILD_BENCH=OFF \
    -DWAVE_BUILD_WINDOW=ON -DWAVE_DEBIAN_SYMBOLS_REFRESH="${2:-OFF}" >/dev/null
  cmake --build "$1"
  rm -rf "$1/cpack"
  cpack --config "$1/CPackConfig.cmake" -B "$PWD/$1/cpack" >/dev/null
)
build="build-package"
build_packages "$build" "$refresh_symbols"
rm -rf dist
mkdir dist
cp "$build"/cpack/*.deb dist/

echo "== a second build, in another directory, time zone and umask, gives the same packages"
again="build-package-again"
(umask 0002 && TZ=Pacific/Kiritimati build_packages "$again")
for deb in "$again"/cpack/*.deb; do
  cmp "$deb" "dist/$(basename "$deb")" ||
    { echo "$(basename "$deb") differs between two builds (diffoscope shows where)" >&2; exit 1; }
done

echo "== the control files"
root=$scratch/root
synopses=()
for deb in dist/*.deb; do
  dpkg-deb -x "$deb" "$root"
  package=$(dpkg-deb -f "$deb" Package)
  echo "$package ($(dpkg-deb -f "$deb" Architecture)): $(dpkg-deb -f "$deb" Depends Recommends | tr "\n" " ")"
  synopses+=("$(dpkg-deb -f "$deb" Description | head -n 1)")
  case $package in
    libwave[0-9]*|libwave-dev) want_multiarch=same ;;
    *) want_multiarch="" ;;
  esac
  multiarch_field=$(dpkg-deb -I "$deb" control | sed -n 's/^Multi-Arch: //p')
  [ "$multiarch_field" = "$want_multiarch" ] ||
    { echo "$package: Multi-Arch is '$multiarch_field', not '$want_multiarch'" >&2; exit 1; }
  # Listed whole first: grep -q leaving a pipe early would fail tar, and pipefail with it.
  control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
  case $package in
    libwave[0-9]*)
      grep -qx '\./symbols' <<<"$control_files" || { echo "$package has no symbols file" >&2; exit 1; } ;;
  esac
  # ldconfig runs from the trigger alone, never from a maintainer script.
  grep -qE '^\./(postinst|postrm)$' <<<"$control_files" &&
    { echo "$package has a postinst or postrm" >&2; exit 1; }
done
if [ "$(printf '%s\n' "${synopses[@]}" | sort -u | wc -l)" != "${#synopses[@]}" ]; then
  printf 'packages share a synopsis:\n%s\n' "${synopses[@]}" >&2
  exit 1
fi
[ "$(dpkg-deb -f dist/libwave-design-dev_*.deb Architecture)" = all ]
usr=$root/usr
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=$usr/lib/$multiarch
export LD_LIBRARY_PATH=$lib

# The player opens its sound and codec libraries by name: each of those names is a string
# in libwave-winmm. The version the runtime package asks for must be the newest that the library's
# symbols file gives for any of them.
soversion=$(sed -n 's/^set(WAVE_SOVERSION \([0-9]*\))$/\1/p' CMakeLists.txt)
strings -n 4 "$lib/libwave-winmm.so.$soversion" | sort -u >"$scratch/bound-names"
for library in libasound2 libgsm1 libmpg123-0; do
  symbols=$(dpkg-query --control-path "$library:$(dpkg --print-architecture)" symbols)
  floor=$(awk 'NR == FNR { bound[$1]; next } /^ / { split($1, s, "@"); if (s[1] in bound) print $2 }' \
    "$scratch/bound-names" "$symbols" | sort -V | tail -n 1)
  [ -n "$floor" ] || { echo "libwave-winmm binds nothing of $library" >&2; exit 1; }
  relations=$(dpkg-deb -f "dist/libwave${soversion}"_*.deb Depends Recommends)
  grep -qF "$library (>= $floor)" <<<"$relations" ||
    { echo "libwave${soversion} should ask for $library (>= $floor): $relations" >&2; exit 1; }
done

echo "== exported symbols, of the unpacked libraries and design packages"
mapfile -t shipped < <(find "$lib" -type f -name '*.so*' | sort)
bash scripts/check_exports.sh "${shipped[@]}"

echo "== the tools, from the unpacked packages"
"$usr/bin/wavetool" info "$build/example.wav"
out=$(printf 'palette\nquit\n' | "$usr/bin/formdesigner")
grep -q "Marrowlake: TWave" <<<"$out" || { echo "formdesigner found no design package: $out" >&2; exit 1; }
for page in wavetool formdesigner formdesigner-gui; do
  man -l "$usr/share/man/man1/$page.1.gz" >/dev/null
done

echo "== the window designer, in a package of its own"
"$usr/bin/formdesigner-gui" --version
desktop-file-validate "$usr/share/applications/formdesigner-gui.desktop"
[ -f "$usr/share/icons/hicolor/scalable/apps/formdesigner-gui.svg" ] || { echo "no icon" >&2; exit 1; }
# Only the window's package may pull in Qt.
for deb in dist/*.deb; do
  case $(dpkg-deb -f "$deb" Package) in wave-designer) continue ;; esac
  depends=$(dpkg-deb -f "$deb" Depends)
  if grep -qi qt <<<"$depends"; then
    echo "$deb depends on Qt: $depends" >&2
    exit 1
  fi
done

echo "== an application, against the unpacked development files"
app=$scratch/app
mkdir -p "$app"
# wave.pc names /usr, where the packages would be installed: the sysroot points pkg-config
# into the unpacked tree instead.
pc_flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$lib/pkgconfig PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 \
  pkg-config --cflags --libs wave)
# shellcheck disable=SC2086 # pkg-config's flags are meant to split
g++ tests/package/consumer/main.cpp $pc_flags -o "$app/pc-consumer"
"$app/pc-consumer" "$build/example.wav"
cmake -S tests/package/consumer -B "$app/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$usr" >/dev/null
cmake --build "$app/cmake" >/dev/null
"$app/cmake/consumer" "$build/example.wav"

echo "== lintian"
lintian --fail-on error,warning dist/*.deb
echo "packages in dist/: $(cd dist && echo *.deb)"
