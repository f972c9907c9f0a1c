#!/usr/bin/env bash
# Fails when a shared library exports a symbol outside our names. Usage:
#   check_exports.sh LIBRARY...
# A library is a design package when it exports PackageInfo; a package may export its
# four entry points only. Any other library may export names in vcl::, winmm:: and
# Wave:: (their functions, data, type information and vtables) only. Prints how many
# symbols each library exports.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 LIBRARY..." >&2
  exit 2
fi
ours='(vcl|winmm|Wave)::'
library_allowed="^((typeinfo|typeinfo name|vtable|VTT|construction vtable|guard variable) for )?$ours|^[^(]*> $ours"
package_allowed='^(PackageInfo|Initialize|Register|Finalize)$'
status=0
for lib in "$@"; do
  # "address type name"; the demangled name may hold blanks.
  symbols=$(nm -D --defined-only -C "$lib" | cut -d' ' -f3-)
  if grep -qx 'PackageInfo' <<<"$symbols"; then
    allowed=$package_allowed
  else
    allowed=$library_allowed
  fi
  stray=$(grep -Ev "$allowed" <<<"$symbols" || true)
  echo "$(basename "$lib"): $(grep -c . <<<"$symbols") exported symbols"
  if [ -n "$stray" ]; then
    echo "$(basename "$lib") exports symbols outside its allowlist:" >&2
    sed 's/^/  /' <<<"$stray" >&2
    status=1
  fi
done
exit $status
