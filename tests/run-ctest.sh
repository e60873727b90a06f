#!/usr/bin/env bash
# Runs every CTest test the way CI does: on a private X display (Xvfb), inside a private D-Bus
# session with an unlocked throw-away keyring, with HOME and the XDG directories in a temporary
# folder so no test touches the user's own data.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share XDG_CONFIG_HOME=$scratch/home/.config
export XDG_RUNTIME_DIR=$scratch/runtime NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

inner=(ctest --test-dir "$build" --output-on-failure -j 8)
if [ -x "$here/run-with-keyring.sh" ]; then
  inner=("$here/run-with-keyring.sh" "${inner[@]}")
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "${inner[@]}"
