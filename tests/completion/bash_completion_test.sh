#!/usr/bin/env bash
# wavetool's bash completion, run through bash-completion on command lines as a user
# types them: each case is the words up to the cursor and the candidates offered.
# Usage: bash_completion_test.sh COMPLETION_FILE WAVETOOL
set -uo pipefail
completion=$1 wavetool=$2

bash_completion=/usr/share/bash-completion/bash_completion
[[ -r $bash_completion ]] || { echo "bash-completion is not installed" >&2; exit 1; }
# shellcheck disable=SC1090
source "$bash_completion"
# shellcheck disable=SC1090
source "$completion"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
export HOME=$dir
# A tiny WAV file, a form of two TWave components made from it, a directory.
printf 'RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x04\0\0\0\x80\x80\x80\x80' >a.wav
"$wavetool" embed -o sounds.dfm Chime=a.wav a.wav || exit 1
cp sounds.dfm 'my sounds.dfm'
: >-x.wav
mkdir sub
# The program as the user names it: the real wavetool, with a device list of its own.
mkdir bin
cat >bin/wt <<END
#!/bin/sh
if [ "\$1" = devices ]; then
  printf 'default\n    Default ALSA Output\nnull\n    Discard all samples\ncapture_one\n    A file\n'
  exit 0
fi
exec "$wavetool" "\$@"
END
chmod +x bin/wt

failures=0
# check EXPECTED WORD...: completes the last word.
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_LINE=${COMP_LINE// = /=}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _wavetool "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$expected" ]]; then
    printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$COMP_LINE" "$expected" "$got"
    failures=$((failures + 1))
  fi
}

check '--help --version convert devices embed extract info play' bin/wt ''
check 'play' bin/wt pl
check '--help --version' bin/wt -
check '--field --help --json' bin/wt info --
check '--volume' bin/wt play --vo
check '--component --help -o' bin/wt extract -
check 'Duration' bin/wt info -f Du
check 'WaveLoadFile WaveSize WaveSizeHeld' bin/wt info --field = Wave
check 'capture_one default null' bin/wt play -D ''
check 'capture_one' bin/wt play --loop -D c
check 'default' bin/wt play --device = d
check 'Chime Wave1' bin/wt play sounds.dfm --component ''
check 'Chime' bin/wt extract -o x.wav sounds.dfm --component C
# The form's name as typed: escaped, quoted, under ~; never run.
check 'Chime Wave1' bin/wt play 'my\ sounds.dfm' --component ''
check 'Chime Wave1' bin/wt play '"my sounds.dfm"' --component ''
check 'Chime Wave1' bin/wt play "'my sounds.dfm'" --component ''
check 'Chime Wave1' bin/wt play '~/sounds.dfm' --component ''
check '' bin/wt play '$(touch ran)' --component ''
[[ -e ran ]] && { echo "FAIL: completing a line ran a command on it"; failures=$((failures + 1)); }
# After '--' a word starting with '-' is a file.
check '-x.wav' bin/wt play -- -
check '-x.wav' bin/wt info --json -- -x
check '-x.wav a.wav bin my sounds.dfm sounds.dfm sub' bin/wt info ''
check 'sounds.dfm sub' bin/wt play -q s
check '-x.wav a.wav bin my sounds.dfm sounds.dfm sub' bin/wt embed -o ''
check 'a.wav' bin/wt embed -o x.dfm Chime = a
check 'sounds.dfm' bin/wt embed so
check '' bin/wt devices ''
check '' bin/wt play --volume ''

if ((failures)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "all completion cases passed"
