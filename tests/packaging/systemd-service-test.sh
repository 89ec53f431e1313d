#!/usr/bin/env bash
# The station under the machine's own systemd, as a transient unit with the service's type,
# watchdog and restart policy: ready once it logs, restarted when the monitor hangs (SIGSTOP)
# and when it is killed, each run continuing in a new numbered log. Skipped where no systemd
# runs the machine or the test is not root.
set -euo pipefail
cli="$1"
sim="$2"
if [ ! -d /run/systemd/system ]; then
  echo "no systemd runs this machine (PID 1 is $(cat /proc/1/comm)); the unit is not started" >&2
  exit 77
fi
if [ "$(id -u)" != 0 ]; then
  echo "not root: no system unit can be started" >&2
  exit 77
fi
work="$(mktemp -d)"
unit="quorvant-test-$$"
sim_pid=
clean_up() {
  systemctl stop "$unit" 2>/dev/null || true
  systemctl reset-failed "$unit" 2>/dev/null || true
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap clean_up EXIT
fail() { echo "FAIL: $*" >&2; journalctl -u "$unit" --no-pager -n 50 >&2 || true; exit 1; }
show() { systemctl show -p "$1" --value "$unit"; }
# Waits up to $2 seconds for the command $1 to succeed.
wait_until() {
  for _ in $(seq $(($2 * 5))); do
    eval "$1" && return 0
    sleep 0.2
  done
  return 1
}

port=$((20000 + $$ % 20000))
"$sim" --listen 127.0.0.1:$port --scenario street >"$work/sim.txt" 2>&1 &
sim_pid=$!
wait_until "grep -q ready '$work/sim.txt'" 10 || fail "kestrel-sim did not start"
printf 'device = 127.0.0.1:%s\nout = %s/station.leq\ninterval = 1\n' "$port" "$work" >"$work/station.conf"

systemd-run --unit="$unit" -p Type=notify -p NotifyAccess=main -p WatchdogSec=3 \
  -p Restart=on-failure -p RestartSec=1 -p RestartPreventExitStatus=1 \
  -p Environment="XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen" \
  "$cli" monitor --config "$work/station.conf" --quiet >/dev/null 2>&1 || fail "systemd-run"
wait_until '[ "$(show ActiveState)" = active ]' 30 || fail "not active: $(show ActiveState)"
first_pid="$(show MainPID)"

kill -STOP "$first_pid"
wait_until '[ "$(show NRestarts)" -ge 1 ] && [ "$(show ActiveState)" = active ]' 30 ||
  fail "a hung monitor was not restarted"
second_pid="$(show MainPID)"
[ "$second_pid" != "$first_pid" ] || fail "still the hung process"
sleep 2
kill -KILL "$second_pid"
wait_until '[ "$(show NRestarts)" -ge 2 ] && [ "$(show ActiveState)" = active ]' 30 ||
  fail "a killed monitor was not restarted"
sleep 2
systemctl stop "$unit"

for log in "station.leq" "station(1).leq" "station(2).leq"; do
  "$cli" info "$work/$log" >"$work/info.txt" 2>&1 || fail "$log: $(cat "$work/info.txt")"
done
echo "the unit was restarted after a hang and a kill, and continued its log each time"
