# shellcheck shell=bash
# Sourced by the scripts. use_private_state DIR: everything run from then on gets a private
# HOME and XDG directories inside DIR (which the caller removes), never the invoking user's.
use_private_state() {
  local dir
  for dir in home config data state cache runtime; do
    mkdir -p "$1/$dir"
  done
  chmod 700 "$1/runtime"
  export HOME=$1/home XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_STATE_HOME=$1/state \
    XDG_CACHE_HOME=$1/cache XDG_RUNTIME_DIR=$1/runtime
}
