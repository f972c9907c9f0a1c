#!/usr/bin/env bash
# The strip the package build installs with (CMAKE_STRIP): as Debian's dh_strip does, it
# also drops the compiler's version notes (.comment, .note), and from a shared library
# the symbols that no relocation needs.
set -euo pipefail
file=${!#}
options=(--remove-section=.comment --remove-section=.note)
case $(basename "$file") in
  *.so | *.so.*) options+=(--strip-unneeded) ;;
esac
exec strip "${options[@]}" "$@"
