#!/bin/sh
# Runs a test program against a private, unlocked keyring: its own session bus, its own HOME,
# nothing of the user's. Fails loudly when the keyring cannot be started, so that a test of the
# keyring never passes by skipping.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: with-keyring.sh TEST-PROGRAM [ARGS...]" >&2
    exit 2
fi
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with-keyring.sh: $tool is missing; run scripts/setup" >&2
        exit 1
    fi
done

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 700 "$home/run"
export HOME="$home"
export XDG_RUNTIME_DIR="$home/run"
export XDG_CONFIG_HOME="$home/config"
export XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache"
export QUORVANT_PRIVATE_KEYRING=1

status=0
dbus-run-session -- sh -c '
    if ! printf %s quorvant-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    then
        echo "with-keyring.sh: gnome-keyring-daemon did not start" >&2
        exit 1
    fi
    # The daemon registers on the bus shortly after it has forked; allow it up to 5 s.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets |
            grep -q "boolean true"
    do
        tries=$((tries + 1))
        if [ "$tries" -ge 50 ]; then
            echo "with-keyring.sh: no secret service on the private bus" >&2
            exit 1
        fi
        sleep 0.1
    done
    "$@"
' with-keyring "$@" || status=$?
exit "$status"
