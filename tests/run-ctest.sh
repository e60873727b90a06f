#!/usr/bin/env bash
# Runs every CTest test the way CI does: on a private X display (Xvfb), inside a private D-Bus
# session with an unlocked throw-away keyring and HOME and the XDG directories in a temporary
# folder (tests/run-with-keyring.sh), so no test touches the user's own data or desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
exec xvfb-run -a -s "-noreset -screen 0 1920x1080x24" \
  "$here/run-with-keyring.sh" ctest --test-dir "$build" --output-on-failure -j 8
