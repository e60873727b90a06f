#!/bin/sh
# Runs a command inside a private D-Bus session with a fresh, unlocked gnome-keyring, so that the
# secret-store tests reach a real Secret Service without touching the user's own keyring:
#
#   tests/run-with-keyring.sh ctest --test-dir build --output-on-failure
#
# HOME, the XDG directories and the runtime directory point into a temporary directory that is
# removed afterwards; the keyring created there becomes the default collection. The command's exit
# status is returned. TERRACE_TEST_KEYRING=1 tells the integration tests that the keyring they see
# is a disposable one. The keyring daemon does not always leave with the bus, so it is stopped by
# its process id, asked of the private bus that only it serves.
set -eu

if [ "${1:-}" = "--inside-session" ]; then
    shift
    # The password only protects the throwaway keyring file in the temporary HOME.
    printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    # The daemon may claim its bus name a moment after the command above returns.
    tries=0
    until dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "$0: the keyring daemon did not appear on the session bus" >&2
            break
        fi
        sleep 0.05
    done
    keyring_pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '{ print $2 }') || keyring_pid=
    status=0
    "$@" || status=$?
    if [ -n "$keyring_pid" ]; then
        kill "$keyring_pid" 2>/dev/null || true
    fi
    exit "$status"
fi

if [ "$#" -eq 0 ]; then
    echo "usage: $0 command [argument ...]" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/terrace-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"

status=0
env HOME="$scratch/home" \
    XDG_DATA_HOME="$scratch/data" \
    XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    NO_AT_BRIDGE=1 \
    TERRACE_TEST_KEYRING=1 \
    dbus-run-session -- "$0" --inside-session "$@" || status=$?
exit "$status"
