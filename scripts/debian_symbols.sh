#!/usr/bin/env bash
# debian_symbols.sh check|refresh TEMPLATE OUTPUT PACKAGE VERSION LIBRARY...
# Writes the runtime package's symbols file (OUTPUT, mangled names as dpkg wants them) for
# the built LIBRARY files, with dpkg-gensymbols, from the one kept in the sources
# (TEMPLATE, with C++ names as people read them).
#   check:   a symbol of TEMPLATE that the libraries no longer export fails; a new one is
#            listed, and goes into OUTPUT with VERSION.
#   refresh: rewrites TEMPLATE from the libraries: new symbols are added with VERSION,
#            removed ones dropped. For after a merge that adds API (and before a release).
set -euo pipefail
export LC_ALL=C
if [ $# -lt 6 ] || { [ "$1" != check ] && [ "$1" != refresh ]; }; then
  echo "usage: $0 check|refresh TEMPLATE OUTPUT PACKAGE VERSION LIBRARY..." >&2
  exit 64
fi
mode=$1 template=$2 output=$3 package=$4 version=$5
shift 5
libraries=()
for library in "$@"; do libraries+=("-e$library"); done
refresh_command="bash scripts/package.sh --refresh-symbols"

# dpkg-gensymbols names new symbols mangled: the kept file names them as C++ does.
demangle_new_symbols() {
  local line name
  while IFS= read -r line; do
    if [[ $line =~ ^\ (_Z[^@\ ]*)(@[^\ ]*)\ (.*)$ ]]; then
      name=$(c++filt <<<"${BASH_REMATCH[1]}")
      printf ' (c++)"%s%s" %s\n' "$name" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}"
    else
      printf '%s\n' "$line"
    fi
  done
}

# symbol_lines FILE: each symbol line of a symbols file, after its library's soname.
symbol_lines() {
  awk '/^[^ *#]/ { soname = $1; next } /^ / { print soname ":" $0 }' "$1" | sort
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-gensymbols keeps a C++ name that still matches and drops one that matches
# nothing without a word, so removed and new symbols are found by comparing the files.
# A new soname starts a new file: refresh makes it.
template_option=("-I$template")
if [ ! -f "$template" ]; then
  [ "$mode" = refresh ] || { echo "error: no $template; run: $refresh_command" >&2; exit 1; }
  template_option=()
  : >"$template"
fi
dpkg-gensymbols -q -c0 "-p$package" "-v$version" "${libraries[@]}" "${template_option[@]}" "-O$work/generated"
# Each library's entry names the package to build-depend on for its symbols.
demangle_new_symbols <"$work/generated" | grep -v '^#MISSING' |
  awk '{ print } /^[^ *#]/ { getline next_line; if (next_line !~ /^\* Build-Depends-Package:/) print "* Build-Depends-Package: libwave-dev"; print next_line }' \
  >"$work/symbols"
comm -23 <(symbol_lines "$template") <(symbol_lines "$work/symbols") >"$work/removed"
comm -13 <(symbol_lines "$template") <(symbol_lines "$work/symbols") >"$work/new"
case $mode in
  check)
    # The package's own file names the symbols as the libraries do, mangled.
    grep -v '^#MISSING' "$work/generated" >"$output"
    if [ -s "$work/removed" ]; then
      echo "error: the libraries no longer export these symbols of $template:" >&2
      sed 's/^/  /' "$work/removed" >&2
      echo "That breaks every program built against them. Put them back or, if the ABI is meant to" >&2
      echo "break, raise WAVE_SOVERSION in CMakeLists.txt; then run: $refresh_command" >&2
      exit 1
    fi
    if [ -s "$work/new" ]; then
      echo "new symbols, in the package with version $version (to keep them in $template, run: $refresh_command):"
      sed 's/^/  /' "$work/new"
    fi
    ;;
  refresh)
    cp "$work/symbols" "$template"
    grep -v '^#MISSING' "$work/generated" >"$output"
    echo "rewrote $template: $(wc -l <"$work/new") symbols added, $(wc -l <"$work/removed") removed"
    sed 's/^/  + /' "$work/new"
    sed 's/^/  - /' "$work/removed"
    ;;
esac
