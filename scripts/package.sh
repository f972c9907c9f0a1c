#!/usr/bin/env bash
# Builds the Debian packages into dist/ and checks them: they unpack into a scratch
# root, their libraries export only our names, the tools run from there, an
# application builds against the unpacked development files, and lintian reports
# no errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DWAVE_DEBIAN_DOCS=ON -DWAVE_BUILD_TESTS=OFF -DWAVE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
rm -rf "$build/cpack" dist
cpack --config "$build/CPackConfig.cmake" -B "$PWD/$build/cpack" >/dev/null
mkdir dist
cp "$build"/cpack/*.deb dist/

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in dist/*.deb; do
  dpkg-deb -x "$deb" "$root/usr-root"
  echo "$(dpkg-deb -f "$deb" Package): Depends: $(dpkg-deb -f "$deb" Depends)"
done
usr=$root/usr-root/usr
lib=$usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
export LD_LIBRARY_PATH=$lib

echo "== exported symbols, of the unpacked libraries and design packages"
mapfile -t shipped < <(find "$lib" -type f -name '*.so*' | sort)
bash scripts/check_exports.sh "${shipped[@]}"

echo "== the tools, from the unpacked packages"
"$usr/bin/wavetool" info "$build/example.wav"
out=$(printf 'palette\nquit\n' | "$usr/bin/formdesigner")
grep -q "Marrowlake: TWave" <<<"$out" || { echo "formdesigner found no design package: $out" >&2; exit 1; }
for page in wavetool formdesigner; do
  man -l "$usr/share/man/man1/$page.1.gz" >/dev/null
done

echo "== an application, against the unpacked development files"
app=$root/app
PKG_CONFIG_PATH=$lib/pkgconfig
export PKG_CONFIG_PATH
mkdir -p "$app"
# shellcheck disable=SC2046 # pkg-config's flags are meant to split
g++ -std=c++20 tests/package/consumer/main.cpp $(pkg-config --cflags --libs wave) -o "$app/pc-consumer"
"$app/pc-consumer" "$build/example.wav"
cmake -S tests/package/consumer -B "$app/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$usr" >/dev/null
cmake --build "$app/cmake" >/dev/null
"$app/cmake/consumer" "$build/example.wav"

echo "== lintian"
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs dist/*.deb
echo "packages in dist/: $(cd dist && echo *.deb)"
